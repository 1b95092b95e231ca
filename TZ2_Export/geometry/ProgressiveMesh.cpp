// ProgressiveMesh: insertion with welding, skin adjustment, the history build and its replay
// (see ProgressiveMesh.h). The collapse engine itself is in CollapseCost.cpp.
#include "TZ2_Export/geometry/ProgressiveMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Tolerance of AddVertex welding, per component.
constexpr float kWeldTolerance = 0.0001f;
// Weights below 2/255 are dropped from a new vertex.
constexpr float kSmallestWeight = 0.007843138f;
// Room the build reserves in its scratch arrays.
constexpr std::uint32_t kScratchReserve = 100;

// Strictly below the tolerance: 1.0 and 1.00005 weld, while values exactly 0.0001 apart do not.
bool Near(float a, float b) { return std::fabs(a - b) < kWeldTolerance; }

// A per-component box test, not a distance: points 0.00009 apart on each axis weld, though they
// are about 0.000156 apart.
bool NearPoint(const Point3& a, const Point3& b) {
  return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// The AddVertex match: position, normal and texture coordinates within the tolerance, same skin.
bool Welds(const PmVertex& a, const PmVertex& b) {
  if (!NearPoint(a.position, b.position) || !NearPoint(a.normal, b.normal)) return false;
  // The skin must match bit for bit, with no tolerance, unlike the other fields.
  if (!SameSkin(a, b)) return false;
  for (int c = 0; c < kPmUvChannels; ++c)
    if (!Near(a.uv[c].u, b.uv[c].u) || !Near(a.uv[c].v, b.uv[c].v)) return false;
  return true;
}

// Shifts every later entry down one place so the rest keep their order; the entry past the new
// count keeps its old value. Requires i < count.
void RemoveWeight(std::uint8_t* bones, float* weights, std::uint8_t& count, int i) {
  for (int j = i; j + 1 < count; ++j) {
    bones[j] = bones[j + 1];
    weights[j] = weights[j + 1];
  }
  --count;
}

// Makes the weights sum to 1: 0.5 and 0.3 become 0.625 and 0.375. With count 0 both loops are
// empty.
void DivideBySum(float* weights, std::uint8_t count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += weights[i];
  for (int i = 0; i < count; ++i) weights[i] /= sum;
}

}  // namespace

// p0 fixes the plane offset, so normal · p0 + planeOffset = 0. The area uses Heron's formula with
// s the half perimeter: sides 3, 4, 5 give s = 6 and sqrt(6·3·2·1) = 6. The max clamps a product
// that rounding leaves slightly negative for a nearly flat triangle.
void ComputeFaceGeometry(PmFace* f) {
  const Point3& p0 = f->corners[0]->position;
  const Point3& p1 = f->corners[1]->position;
  const Point3& p2 = f->corners[2]->position;
  f->normal = FaceNormal(p0, p1, p2);
  f->planeOffset = -(f->normal % p0);
  const float a = (p1 - p0).Length(), b = (p2 - p1).Length(), c = (p0 - p2).Length();
  const float s = (a + b + c) / 2.0f;
  f->area = std::sqrt(std::max(0.0f, s * (s - a) * (s - b) * (s - c)));
  f->uv = UvFrame::Of(p0, p1, p2);
}

bool SameSkin(const PmVertex& a, const PmVertex& b) {
  return SameSkin(a.weightCount, a.bones, a.weights, b.weightCount, b.bones, b.weights);
}

bool SameSkin(std::uint8_t countA, const std::uint8_t* bonesA, const float* weightsA, std::uint8_t countB,
              const std::uint8_t* bonesB, const float* weightsB) {
  // Counts are compared first; weights are compared by their bytes, so 0.0f and -0.0f differ and
  // two NaNs with the same bits match.
  if (countA != countB) return false;
  for (int i = 0; i < countA; ++i)
    if (bonesA[i] != bonesB[i] || std::memcmp(&weightsA[i], &weightsB[i], sizeof(float)) != 0) return false;
  return true;
}

void NormaliseNewWeights(std::uint8_t* bones, float* weights, std::uint8_t& count) {
  if (count == 0) return;
  // Each round drops light weights, runs one swap pass and divides by the sum. A round that
  // dropped something is followed by another, since dividing by a sum above 1 can push a kept
  // weight below the threshold.
  for (;;) {
    bool removed = false;
    for (int i = 0; i < count;) {
      if (weights[i] < kSmallestWeight) {
        RemoveWeight(bones, weights, count, i);
        removed = true;
        // After a removal the scan restarts at 0, because the entries have shifted.
        i = 0;
      } else {
        ++i;
      }
    }
    // Every weight was below the threshold: the skin ends empty and nothing is divided.
    if (count == 0) return;
    // A single bubble pass, not a full sort: bones {1, 2, 3} become {2, 3, 1}.
    for (int i = 0; i + 1 < count; ++i)
      if (bones[i] < bones[i + 1]) {
        std::swap(bones[i], bones[i + 1]);
        std::swap(weights[i], weights[i + 1]);
      }
    DivideBySum(weights, count);
    if (!removed) return;
  }
}

// Clear deletes every object before the pools free their blocks, as ObjectPool requires.
ProgressiveMesh::~ProgressiveMesh() { Clear(); }

PmVertex ProgressiveMesh::MakeVertex(const Point3& position, const Point3& normal,
                                     const UvPair* uv, const std::uint8_t* bones,
                                     const float* weights, std::uint8_t weightCount) {
  PmVertex v;
  v.owner = this;
  v.position = position;
  v.normal = normal;
  // With a null uv, v.uv keeps what PmVertex's default construction gives it.
  if (uv)
    for (int c = 0; c < kPmUvChannels; ++c) v.uv[c] = uv[c];
  InsertSkin(bones, weights, weightCount, v.bones, v.weights, v.weightCount);
  return v;
}

void InsertSkin(const std::uint8_t* bones, const float* weights, std::uint8_t count, std::uint8_t* outBones,
                float* outWeights, std::uint8_t& outCount) {
  // Only the first four entries are read. A null weights array gives every weight 0, which the
  // normalisation drops, so that skin ends with count 0.
  outCount = std::min<std::uint8_t>(count, kPmMaxWeights);
  for (int i = 0; i < outCount; ++i) {
    outBones[i] = bones ? bones[i] : 0;
    outWeights[i] = weights ? weights[i] : 0.0f;
  }
  NormaliseNewWeights(outBones, outWeights, outCount);
}

// The insertion index is the array position, the invariant the build relies on. The grid entry
// lets a later AddVertex find this vertex, and before the build every vertex is live.
std::uint32_t ProgressiveMesh::AppendVertex(PmVertex* v) {
  v->index = vertices_.Count();
  vertices_.Append(v);
  grid_.Insert(v->position, v->index);
  liveVertexCount_ = vertices_.Count();
  return v->index;
}

std::uint32_t ProgressiveMesh::AddVertexRaw(const Point3& position, const Point3& normal,
                                            const UvPair* uv, const std::uint8_t* bones,
                                            const float* weights, std::uint8_t weightCount) {
  if (built_) return kNoIndex;
  // Appends without searching but still enters the grid, so a later AddVertex can weld onto this
  // vertex.
  return AppendVertex(vertexPool_.New(MakeVertex(position, normal, uv, bones, weights, weightCount)));
}

std::uint32_t ProgressiveMesh::AddVertex(const Point3& position, const Point3& normal,
                                         const UvPair* uv, const std::uint8_t* bones,
                                         const float* weights, std::uint8_t weightCount) {
  if (built_) return kNoIndex;
  // The candidate is built first so that SameSkin compares its normalised skin, not the raw input.
  PmVertex v = MakeVertex(position, normal, uv, bones, weights, weightCount);
  std::uint32_t first = kNoIndex;
  // Whatever order the grid visits candidates in, keeping the smallest matching index makes the
  // earliest-inserted match win; kNoIndex, the largest value, lets the first match in.
  grid_.ForEachNear(v.position, [&](std::uint32_t i) {
    if (i < first && Welds(*vertices_[i], v)) first = i;
  });
  // On a weld the candidate is discarded and no object is made.
  if (first != kNoIndex) return first;
  return AppendVertex(vertexPool_.New(std::move(v)));
}

// The caller supplies the index: AddFace passes the array position and ReLayArrays the saved
// insertion index, so a face keeps its insertion index across the re-layout.
PmFace* ProgressiveMesh::AppendFace(PmVertex* a, PmVertex* b, PmVertex* c,
                                    PmAttributes attributes, std::uint8_t flag,
                                    std::uint32_t index) {
  PmFace* f = facePool_.New();
  f->owner = this;
  f->corners[0] = a;
  f->corners[1] = b;
  f->corners[2] = c;
  for (int k = 0; k < 3; ++k) f->groups[k] = Rep(f->corners[k]);
  f->attributes = attributes;
  f->flag = flag;
  f->index = index;
  faces_.Append(f);
  return f;
}

void ProgressiveMesh::Reserve(std::uint32_t vertices, std::uint32_t faces) {
  vertices_.Reserve(vertices);
  faces_.Reserve(faces);
  grid_.Reserve(vertices);
}

PmFace* ProgressiveMesh::AddFace(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                 PmAttributes attributes, std::uint8_t flag) {
  const std::uint32_t n = vertices_.Count();
  // An index equal to the vertex count is out of range; nothing here rejects a repeated corner
  // index.
  if (built_ || i0 >= n || i1 >= n || i2 >= n) return nullptr;
  PmFace* f = AppendFace(vertices_[i0], vertices_[i1], vertices_[i2], attributes, flag,
                         faces_.Count());
  liveFaceCount_ = faces_.Count();
  return f;
}

// Counts the whole face array, not the live faces: 10 faces give 30 indices.
void ProgressiveMesh::FaceCounts(std::uint32_t& faces, std::uint32_t& indices) const {
  faces = faces_.Count();
  indices = 3 * faces;
}

std::uint32_t ProgressiveMesh::PositionOf(const PmVertex* v) const {
  // The stored index equals the array position before the build. After the re-layout it is the
  // insertion index, so the linear scan finds the slot instead. Returns kNoIndex when v is not in
  // this mesh.
  if (v->index < vertices_.Count() && vertices_[v->index] == v) return v->index;
  for (std::uint32_t i = 0; i < vertices_.Count(); ++i)
    if (vertices_[i] == v) return i;
  return kNoIndex;
}

void ProgressiveMesh::CopyFrom(const ProgressiveMesh& source) {
  // Without this guard, Clear would empty the source before it is read.
  if (&source == this) return;
  Clear();
  // AddVertexRaw keeps every source vertex, unwelded and in array order, so source array positions
  // become this mesh's indices; each skin goes through InsertSkin again.
  for (const PmVertex* v : source.vertices_)
    AddVertexRaw(v->position, v->normal, v->uv, v->bones, v->weights, v->weightCount);
  // Each face takes its source corners as they are now, so a source that was stepped forward gives
  // re-pointed faces.
  for (const PmFace* f : source.faces_)
    AddFace(source.PositionOf(f->corners[0]), source.PositionOf(f->corners[1]),
            source.PositionOf(f->corners[2]), f->attributes, f->flag);
}

void LimitSkin(std::uint8_t* bones, float* weights, std::uint8_t& count, std::uint8_t n) {
  // Drops the smallest weight (the first of equal ones) and renormalises after each drop. With n =
  // 2, the weights 0.5, 0.3, 0.15, 0.05 lose 0.05, then 0.158, leaving 0.625 and 0.375. Nothing
  // changes when count ≤ n.
  while (count > n) {
    int smallest = 0;
    for (int i = 1; i < count; ++i)
      if (weights[i] < weights[smallest]) smallest = i;
    RemoveWeight(bones, weights, count, smallest);
    DivideBySum(weights, count);
  }
}

void RemapSkin(std::uint8_t* bones, float* weights, std::uint8_t& count, const std::uint8_t* table) {
  constexpr std::uint8_t kTableSize = 255;
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    // Bone 255 is outside the table and is kept.
    if (bones[i] >= kTableSize) continue;
    const std::uint8_t b = table[bones[i]];
    changed |= b != bones[i];
    bones[i] = b;
  }
  // When no bone changed, the weights are left as they were, not renormalised.
  if (!changed) return;
  // Entries that now name the same bone merge into the first: bones {4, 7}, both mapped to 2, with
  // weights 0.6 and 0.4 become one bone 2 with 1.0.
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count;) {
      if (bones[j] == bones[i]) {
        weights[i] += weights[j];
        // j is not advanced, because the next entry has shifted into it.
        RemoveWeight(bones, weights, count, j);
      } else {
        ++j;
      }
    }
  DivideBySum(weights, count);
}

void ProgressiveMesh::LimitWeights(std::uint8_t n) {
  for (PmVertex* v : vertices_) LimitSkin(v->bones, v->weights, v->weightCount, n);
}

void ProgressiveMesh::RemapBones(const std::uint8_t* table) {
  for (PmVertex* v : vertices_) RemapSkin(v->bones, v->weights, v->weightCount, table);
}

// Null slots are those emptied during the build. The arrays keep their now dangling pointers, so
// callers clear or refill them right after.
void ProgressiveMesh::DeleteObjects() {
  for (PmFace* f : faces_)
    if (f) facePool_.Delete(f);
  for (PmVertex* v : vertices_)
    if (v) vertexPool_.Delete(v);
}

void ProgressiveMesh::Clear() {
  // Objects go back to the pools before Release, which requires every object to be deleted.
  DeleteObjects();
  facePool_.Release();
  vertexPool_.Release();
  faces_.Clear();
  vertices_.Clear();
  removedFaces_.Clear();
  removedVertices_.Clear();
  changes_.Clear();
  history_.Clear();
  dirtyVertices_.Clear();
  boundaryPlanes_.Clear();
  vertexMap_.clear();
  faceMap_.clear();
  levels_.clear();
  grid_.Clear();
  liveVertexCount_ = liveFaceCount_ = 0;
  historyPosition_ = changePosition_ = 0;
}

float ProgressiveMesh::SetFaceCount(std::uint32_t target, bool keepCollapsing) {
  const std::uint32_t total = faces_.Count();
  // A target above the face count is clamped: 120 on 100 faces means 100.
  if (target > total) target = total;
  // A built mesh is restored by stepping back instead: making the whole array live would keep
  // the corners re-pointed by the steps already taken.
  if (target == total && !keepCollapsing && !built_) {
    liveFaceCount_ = total;
    liveVertexCount_ = vertices_.Count();
    return 0.0f;
  }
  // The history is built once; later calls find built_ set and only replay. ReLayArrays leaves the
  // position at 0 with every face live.
  if (!built_) BuildHistory(target, keepCollapsing);
  // A step can remove several faces, so the result may end below the target: 60 asked of steps
  // removing two faces each from 101 stops at 59.
  float error = 0.0f;
  while (target > liveFaceCount_ && historyPosition_ > 0) error = StepBack();
  // Asking for no face at all runs the history to its end, which also removes the vertices
  // left without faces by the last steps: both live counts become 0.
  while ((target < liveFaceCount_ || (target == 0 && liveVertexCount_ > 0)) &&
         historyPosition_ < history_.Count() && history_[historyPosition_].error != kHistoryEnd)
    error = StepForward();
  return error;
}

void ProgressiveMesh::BuildHistory(std::uint32_t target, bool keepCollapsing) {
  if (built_) return;
  const std::uint32_t n = vertices_.Count(), faceTotal = faces_.Count();
  // The collapse destroys the objects, so everything ReLayArrays rebuilds from is copied here
  // first. A corner is saved as its vertex's insertion index, which still equals its array
  // position.
  std::vector<SavedVertex> saved(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const PmVertex& v = *vertices_[i];
    saved[i].position = v.position;
    saved[i].normal = v.normal;
    std::memcpy(saved[i].uv, v.uv, sizeof v.uv);
    std::memcpy(saved[i].bones, v.bones, sizeof v.bones);
    std::memcpy(saved[i].weights, v.weights, sizeof v.weights);
    saved[i].weightCount = v.weightCount;
    saved[i].index = i;
  }
  std::vector<SavedFace> savedFaces(faceTotal);
  std::vector<std::uint32_t> savedCorners(3 * std::size_t{faceTotal});
  for (std::uint32_t i = 0; i < faceTotal; ++i) {
    const PmFace& f = *faces_[i];
    savedFaces[i].attributes = f.attributes;
    savedFaces[i].flag = f.flag;
    savedFaces[i].index = f.index;
    for (int k = 0; k < 3; ++k) savedCorners[3 * std::size_t{i} + k] = f.corners[k]->index;
  }
  dirtyVertices_.Reserve(kScratchReserve);
  boundaryPlanes_.Reserve(kScratchReserve);
  // Set before the grouping so that AddVertex and AddFace refuse during the build.
  built_ = true;
  building_ = true;
  presentVertices_ = n;
  presentFaces_ = faceTotal;

  // GroupAndLink runs before the grid is cleared, and stale_ and bounded_ are sized by insertion
  // index before the first cost. The first RecordLevelsReached catches levels the starting state
  // already meets.
  GroupAndLink();
  grid_.Clear();  // positions are grouped; nothing is inserted any more
  CountUvChannels();
  stale_.assign(n, 0);
  bounded_.assign(n, 0);
  ComputeScale();
  RemoveDegenerateFaces();
  ComputeCostsAndQueue();
  RecordLevelsReached();

  float accumulated = 0.0f;
  std::uint32_t cursor = 0;  // first slot that may still hold a representative
  bool settled = false;      // every cost exact, for the tail
  while (presentVertices_ > 0) {
    PmVertex* v = nullptr;
    // Above the target, or with keepCollapsing, the cheapest vertex collapses onto its chosen
    // neighbour. At the target, after one SettleCosts, the tail removes every remaining
    // representative in array order with a null target.
    if (keepCollapsing || presentFaces_ > target) {
      if (queue_.Empty()) break;
      v = vertices_[CheapestExact()];
    } else {
      if (!settled) SettleCosts();
      settled = true;
      while (cursor < n && (!vertices_[cursor] || !vertices_[cursor]->representative)) ++cursor;
      if (cursor == n) break;
      v = vertices_[cursor];
      v->target = nullptr;
    }
    // The tail also adds each removed vertex's settled cost to the accumulated error.
    accumulated += v->cost;
    Collapse(v, v->target, accumulated);
    RecordLevelsReached();
  }
  // The end marker that StepForward and SetFaceCount stop on.
  history_.Append({kHistoryEnd, 0, 0, 0});
  building_ = false;
  queue_.Release();
  std::vector<std::uint32_t>().swap(stale_);
  std::vector<std::uint8_t>().swap(bounded_);
  // Whatever the loop left (nothing, for a consistent mesh) goes before the re-layout.
  DeleteObjects();
  // Rebuilds both arrays from the snapshot, in the recorded removal order.
  ReLayArrays(saved, savedCorners, savedFaces);
  dirtyVertices_.Destroy();
  boundaryPlanes_.Destroy();
}

void ProgressiveMesh::BuildHistory(const std::vector<std::uint32_t>& targets) {
  if (built_ || targets.empty()) return;
  const std::uint32_t total = faces_.Count();
  levels_.assign(targets.size(), LevelState{});
  for (std::size_t i = 0; i < targets.size(); ++i) {
    LevelState& level = levels_[i];
    level.target = targets[i];
    // No reduction: the whole mesh in insertion order, as SetFaceCount leaves an unbuilt mesh.
    if (level.target < total) continue;
    level.reached = true;
    for (std::uint32_t f = 0; f < total; ++f) level.faces.push_back(f);
  }
  // Only the smallest target decides the build; the larger ones are recorded as the build passes
  // them.
  BuildHistory(*std::min_element(targets.begin(), targets.end()), false);
}

// Called at every state of the build: the levels whose target the face count has reached are
// at their state now, which a history built for that target alone would end its cost-ordered
// part with.
void ProgressiveMesh::RecordLevelsReached() {
  for (LevelState& level : levels_) {
    // No face at all means the end of the history, as for SetFaceCount(0).
    if (level.reached || presentFaces_ > level.target || (level.target == 0 && presentVertices_ > 0)) continue;
    level.reached = true;
    // The record count so far is the history position whose replay reaches this state after the
    // re-layout.
    level.historyPosition = history_.Count();
    level.faces = TailOrder();
  }
}

// The faces present now, in the order the re-layout of a history that stops collapsing by cost
// here would give them: that history's tail removes the representatives in array order, each
// with its faces from the last of its list to the first, and the face removed last comes first.
std::vector<std::uint32_t> ProgressiveMesh::TailOrder() const {
  // A face sits in the list of each group it touches, and taken keeps only its first visit. The
  // reversal puts the face removed last first, as the re-layout does.
  std::vector<std::uint8_t> taken(faces_.Count(), 0);
  std::vector<std::uint32_t> order;
  order.reserve(presentFaces_);
  for (const PmVertex* v : vertices_) {
    if (!v || !v->representative) continue;
    for (std::uint32_t i = v->faces.Count(); i-- > 0;) {
      const std::uint32_t f = v->faces[i]->index;
      if (taken[f]) continue;
      taken[f] = 1;
      order.push_back(f);
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

std::vector<const PmFace*> ProgressiveMesh::ReduceToLevel(std::size_t level) {
  // Steps to the recorded position, forward or back; faceMap_ turns each saved insertion index
  // into its re-laid array slot.
  const LevelState& l = levels_[level];
  while (historyPosition_ < l.historyPosition) StepForward();
  while (historyPosition_ > l.historyPosition) StepBack();
  std::vector<const PmFace*> faces;
  faces.reserve(l.faces.size());
  for (std::uint32_t f : l.faces) faces.push_back(faces_[faceMap_[f]]);
  return faces;
}

std::vector<const PmFace*> ProgressiveMesh::LiveFaces() const {
  std::vector<const PmFace*> faces;
  faces.reserve(liveFaceCount_);
  // After the re-layout the live faces are exactly the first liveFaceCount_ slots; null slots
  // exist only during the build.
  for (std::uint32_t f = 0; f < liveFaceCount_; ++f)
    if (faces_[f] != nullptr) faces.push_back(faces_[f]);
  return faces;
}

void ProgressiveMesh::ComputeCostsAndQueue() {
  // Only representatives get a cost and a queue entry.
  queue_.Reset(vertices_.Count());
  for (PmVertex* v : vertices_)
    if (v && v->representative) RefreshCost(v);
}

void ProgressiveMesh::ReLayArrays(const std::vector<SavedVertex>& saved,
                                  const std::vector<std::uint32_t>& savedCorners,
                                  const std::vector<SavedFace>& savedFaces) {
  faces_.Clear();
  vertices_.Clear();
  const std::uint32_t n = static_cast<std::uint32_t>(saved.size());
  const std::uint32_t faceTotal = static_cast<std::uint32_t>(savedFaces.size());
  // Vertices and faces that were never removed get no new object and keep kNoIndex in the maps.
  vertexMap_.assign(n, kNoIndex);
  faceMap_.assign(faceTotal, kNoIndex);
  const std::uint32_t removedV = std::min(n, removedVertices_.Count());
  // The removal list is read backwards, so the vertex removed last takes slot 0: vertices removed
  // in order 5, 2, 9 land as 9, 2, 5, with vertexMap_[9] = 0. A forward step then shortens the
  // live prefix. v->index keeps the insertion index, not the slot.
  for (std::uint32_t k = 0; k < removedV; ++k) {
    const SavedVertex& s = saved[removedVertices_[removedV - 1 - k]];
    PmVertex* v = vertexPool_.New();
    v->owner = this;
    v->position = s.position;
    v->normal = s.normal;
    std::memcpy(v->uv, s.uv, sizeof v->uv);
    std::memcpy(v->bones, s.bones, sizeof v->bones);
    std::memcpy(v->weights, s.weights, sizeof v->weights);
    v->weightCount = s.weightCount;
    v->index = s.index;
    vertexMap_[s.index] = vertices_.Count();
    vertices_.Append(v);
  }
  const std::uint32_t removedF = std::min(faceTotal, removedFaces_.Count());
  for (std::uint32_t k = 0; k < removedF; ++k) {
    const std::uint32_t i = removedFaces_[removedF - 1 - k];
    const std::uint32_t* c = &savedCorners[3 * std::size_t{i}];
    faceMap_[i] = faces_.Count();
    // Corners come from the snapshot, so position 0 is the unreduced mesh and steps re-point them
    // from there.
    AppendFace(vertices_[vertexMap_[c[0]]], vertices_[vertexMap_[c[1]]],
               vertices_[vertexMap_[c[2]]], savedFaces[i].attributes, savedFaces[i].flag,
               savedFaces[i].index);
  }
  // Replay starts at the unreduced mesh with everything live.
  historyPosition_ = changePosition_ = 0;
  liveFaceCount_ = faces_.Count();
  liveVertexCount_ = vertices_.Count();
}

float ProgressiveMesh::StepForward() {
  // At the end nothing changes and kStepPastEnd is returned.
  if (historyPosition_ >= history_.Count() || history_[historyPosition_].error == kHistoryEnd)
    return kStepPastEnd;
  // One step can span several records linked by kStepContinues. Each record applies its face
  // count, then its corner changes in recorded order, then its vertex count.
  for (;;) {
    const CollapseRecord record = history_[historyPosition_];
    liveFaceCount_ -= record.faceDelta;
    for (std::uint32_t c = 0; c < record.changeCount; ++c) {
      const CornerChange change = changes_[changePosition_++];
      faces_[faceMap_[change.face]]->corners[change.corner] =
          vertices_[vertexMap_[change.newVertex]];
    }
    liveVertexCount_ -= record.vertexDelta;
    ++historyPosition_;
    if (record.error != kStepContinues) return record.error;
    // A chain that runs into the end marker returns kStepPastEnd, not an error.
    if (history_[historyPosition_].error == kHistoryEnd) return kStepPastEnd;
  }
}

// Undoes one whole step: records and corner changes run in reverse, each corner goes back to
// oldVertex, and the loop continues while the previous record says the step goes on. Returns the
// error of the step's last record, the value StepForward returned for it, or 0 at position 0.
float ProgressiveMesh::StepBack() {
  float first = 0.0f;
  bool taken = false;
  while (historyPosition_ > 0) {
    const CollapseRecord record = history_[--historyPosition_];
    liveVertexCount_ += record.vertexDelta;
    for (std::uint32_t c = 0; c < record.changeCount; ++c) {
      const CornerChange change = changes_[--changePosition_];
      faces_[faceMap_[change.face]]->corners[change.corner] =
          vertices_[vertexMap_[change.oldVertex]];
    }
    liveFaceCount_ += record.faceDelta;
    if (!taken) first = record.error;
    taken = true;
    if (historyPosition_ == 0 || history_[historyPosition_ - 1].error != kStepContinues) break;
  }
  return first;
}
