// The collapse engine of ProgressiveMesh::BuildHistory: position groups and adjacency, the
// model scale, degenerate faces, the collapse cost of a position group, one collapse with its
// records, and the destruction of faces and vertices that keeps the adjacency lists exact.
//
// The cost of collapsing a representative v onto a neighbour u sums, at u's position:
//   geometric: area-weighted squared distances from the planes of v's faces;
//   texture:   how far the texture coordinates interpolated at u lie from those of u's group;
//   boundary:  1000 × the area-weighted squared distances from the planes through v's open
//              edges and material seams;
//   flip:      100000 for each surviving face whose normal would turn by more than 60°.
// Every length-to-the-fourth term is multiplied by the model scale (1/size)^4. Sums are taken
// in list order so that the result is bit-for-bit reproducible.
// Invariants kept here: neighbour and face lists on representatives only; b is in a's
// neighbours exactly when some face has corners in both groups; no face has two corners in one
// group after RemoveDegenerateFaces.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "TZ2_Export/geometry/ProgressiveMesh.h"

namespace {

constexpr float kGroupTolerance = 0.0001f;
constexpr float kOppositeNormals = -0.98f;  // two-sided surfaces keep separate groups
constexpr float kSmallestModelSize = 0.0001f;
constexpr float kNoCost = 1e30f;
constexpr float kBoundaryWeight = 1000.0f;
constexpr float kFlipPenalty = 100000.0f;
constexpr float kFlipCosine = 0.5f;  // cos 60°
constexpr float kFlipCosineMargin = 0.51f * 0.51f;
constexpr float kFlipTestLow = 1e-30f, kFlipTestHigh = 1e30f;
constexpr float kUvWeight = 0.1f;
constexpr float kTinyPlaneNormal = 0.000001f;
constexpr std::uint32_t kRecordLimit = 255;

bool SamePosition(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) < kGroupTolerance && std::fabs(a.y - b.y) < kGroupTolerance &&
         std::fabs(a.z - b.z) < kGroupTolerance;
}

bool HasCornerInGroup(const PmFace* f, const PmVertex* group) {
  return f->groups[0] == group || f->groups[1] == group || f->groups[2] == group;
}

bool HasCorner(const PmFace* f, const PmVertex* x) {
  return f->corners[0] == x || f->corners[1] == x || f->corners[2] == x;
}

// The first corner representative that is neither v nor u, or null.
PmVertex* ThirdCorner(const PmFace* f, const PmVertex* v, const PmVertex* u) {
  for (PmVertex* r : f->groups)
    if (r != v && r != u) return r;
  return nullptr;
}

// Adds x to r's neighbours unless it is r itself (by index) or already there.
void AddNeighbour(PmVertex* r, PmVertex* x) {
  if (x->index != r->index && !r->neighbours.Contains(x)) r->neighbours.Append(x);
}

// Marks with 1 the faces of v that also belong to u's group: the faces of the edge (v, u).
void MarkEdgeFaces(PmVertex* v, PmVertex* u) {
  for (PmFace* f : v->faces) f->mark = 0;
  for (PmFace* f : u->faces) ++f->mark;
}

// The texture coordinates of face f interpolated at q, in the first `channels` channels;
// returns the number of channels that the distances compare. Channels left out are 0 in every
// vertex and would interpolate to ±0, unless the weights are not finite (a point or a face at
// an infinite or NaN place), where every channel is computed.
int InterpolateFaceUv(const PmFace* f, const Point3& q, int channels, UvPair* out) {
  const PmVertex* const* c = f->corners;
  float s = 0.0f, r = 0.0f;
  const bool solved = f->uv.Weights(q, s, r);
  if (solved && !(std::isfinite(s) && std::isfinite(r))) channels = kPmUvChannels;
  for (int ch = 0; ch < channels; ++ch)
    out[ch] = solved ? BlendUv(c[0]->uv[ch], c[1]->uv[ch], c[2]->uv[ch], s, r) : c[0]->uv[ch];
  return channels;
}

// The member of u's group (u first, then its twins) whose coordinates lie nearest uvq.
const PmVertex* NearestInGroup(const PmVertex* u, const UvPair* uvq, int channels, float& distance) {
  const PmVertex* best = u;
  distance = UvDistance(uvq, u->uv, channels);
  for (const PmVertex* t : u->twins) {
    const float d = UvDistance(uvq, t->uv, channels);
    if (d < distance) {
      best = t;
      distance = d;
    }
  }
  return best;
}

}  // namespace

void ProgressiveMesh::GroupAndLink() {
  std::vector<std::uint32_t> near;
  for (PmVertex* v : vertices_) {
    if (!v || !v->twins.Empty()) continue;
    v->representative = 1;
    near.clear();
    grid_.ForEachNear(v->position, [&](std::uint32_t i) {
      if (i > v->index) near.push_back(i);
    });
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (std::uint32_t i : near) {
      PmVertex* w = vertices_[i];
      if (!SamePosition(w->position, v->position) || !w->twins.Empty() || !SameSkin(*w, *v) ||
          !(w->normal % v->normal >= kOppositeNormals))
        continue;
      v->twins.Append(w);
      w->representative = 0;
      w->twins.Append(v);
    }
  }
  for (PmFace* f : faces_) {
    if (!f) continue;
    ComputeFaceGeometry(f);
    for (int i = 0; i < 3; ++i) f->groups[i] = Rep(f->corners[i]);
    for (int i = 0; i < 3; ++i) {
      PmVertex* r = f->groups[i];
      AddNeighbour(r, f->groups[(i + 1) % 3]);
      AddNeighbour(r, f->groups[(i + 2) % 3]);
      r->faces.AddUnique(f);
    }
  }
}

void ProgressiveMesh::ComputeScale() {
  Point3 lo, hi;
  bool first = true;
  for (const PmVertex* v : vertices_) {
    if (!v) continue;
    if (first) {
      lo = hi = v->position;
      first = false;
      continue;
    }
    for (int a = 0; a < 3; ++a) {
      if (v->position[a] < lo[a]) lo[a] = v->position[a];
      if (v->position[a] > hi[a]) hi[a] = v->position[a];
    }
  }
  float size = std::max(hi.x - lo.x, std::max(hi.y - lo.y, hi.z - lo.z));
  if (size < kSmallestModelSize) size = kSmallestModelSize;
  const float inverse = 1.0f / size;
  scale_ = inverse * inverse * inverse * inverse;
}

void ProgressiveMesh::RemoveDegenerateFaces() {
  std::uint32_t count = 0;
  for (std::uint32_t i = faces_.Count(); i-- > 0;) {
    PmFace* f = faces_[i];
    if (!f) continue;
    const PmVertex *r0 = f->groups[0], *r1 = f->groups[1], *r2 = f->groups[2];
    if (r0 != r1 && r1 != r2 && r0 != r2) continue;
    removedFaces_.Append(f->index);
    DestroyFace(f);
    ++count;
  }
  if (count > 0) AppendRecord(0.0f, 0, count, 0);
}

void ProgressiveMesh::BuildRing(PmVertex* v, std::vector<RingFace>& ring) {
  ring.clear();
  for (PmFace* f : v->faces) {
    RingFace r{f, {f->groups[0], f->groups[1], f->groups[2]}, -1, {nullptr, nullptr}, false};
    int others = 0;
    for (int k = 0; k < 3; ++k) {
      if (r.rep[k] == v) {
        if (r.slot < 0) r.slot = k;
      } else if (others == 0 || (others == 1 && r.other[0] != r.rep[k])) {
        r.other[others++] = r.rep[k];
      }
    }
    if (others == 2)
      for (const RingFace& e : ring)
        if ((e.other[0] == r.other[0] && e.other[1] == r.other[1]) ||
            (e.other[0] == r.other[1] && e.other[1] == r.other[0])) {
          r.pairBefore = true;
          break;
        }
    ring.push_back(r);
  }
}

// A plane for each neighbour u whose edge (v, u) is open (one face) or a material seam (faces
// of different attributes), through the edge and along the normal of its last counted face.
// A face whose two other representatives an earlier face of the ring has as well is not
// counted. The ring is walked once, each face updating the edges of its other representatives
// (found through their neighbour slot); an edge stops at its first seam face.
void ProgressiveMesh::AddBoundaryPlanes(PmVertex* v, const std::vector<RingFace>& ring) {
  edges_.assign(v->neighbours.Count(), EdgeFaces{});
  for (std::uint32_t j = 0; j < v->neighbours.Count(); ++j) v->neighbours[j]->slot = j;
  for (const RingFace& r : ring) {
    if (r.other[1] != nullptr && r.pairBefore) continue;
    for (const PmVertex* u : r.other) {
      if (u == nullptr) break;
      if (u->slot >= v->neighbours.Count() || v->neighbours[u->slot] != u) continue;
      EdgeFaces& e = edges_[u->slot];
      if (e.seam) continue;
      ++e.counted;
      e.last = r.face;
      if (e.counted == 1)
        e.first = r.face->attributes;
      else if (!(r.face->attributes == e.first))
        e.seam = true;
    }
  }
  for (std::uint32_t j = 0; j < v->neighbours.Count(); ++j) {
    const EdgeFaces& e = edges_[j];
    if (e.counted != 1 && !e.seam) continue;
    const PmVertex* u = v->neighbours[j];
    Point3 n = (u->position - v->position) ^ e.last->normal;
    const float length = n.Length();
    if (length > kTinyPlaneNormal) {
      n = n / length;
    } else {
      n.x = 0.0f;
      n.y = 0.0f;
    }
    boundaryPlanes_.Append({n, -(n % v->position), e.last->area});
  }
}

// The winner is the first neighbour (in list order) with the least cost below kNoCost. The
// cheap terms (geometric + boundary) of every candidate are a lower bound of its cost, so the
// candidates are taken in order of that bound and the costly terms (flip, texture) are added
// only while a candidate can still win: a candidate whose bound does not beat the best so far
// cannot win, and neither can any after it. The result is that of trying every candidate in
// list order, bit for bit.
void ProgressiveMesh::ComputeCost(PmVertex* v) {
  boundaryPlanes_.Clear();
  v->target = nullptr;
  if (v->neighbours.Empty()) {
    v->cost = 0.0f;
    return;
  }
  v->cost = kNoCost;
  BuildRing(v, ring_);
  AddBoundaryPlanes(v, ring_);
  OrderCandidates(v);
  std::uint32_t winner = 0;
  for (const Candidate& c : candidates_) {
    const Contest contest{v->cost, v->target != nullptr && c.neighbour < winner};
    if (!contest.Beaten(c.bound)) break;
    PmVertex* u = v->neighbours[c.neighbour];
    const float sum = CompleteCost(v, u, ring_, c, contest);
    if (contest.Beaten(sum)) {
      v->cost = sum;
      v->target = u;
      winner = c.neighbour;
    }
  }
}

float ProgressiveMesh::CandidateCost(PmVertex* v, PmVertex* u) {
  std::vector<RingFace> ring;
  BuildRing(v, ring);
  // A contest that every number beats: the full sum.
  return CompleteCost(v, u, ring, PlaneTerms(u, ring), {std::numeric_limits<float>::infinity(), true});
}

ProgressiveMesh::Candidate ProgressiveMesh::PlaneTerms(const PmVertex* u, const std::vector<RingFace>& ring) const {
  const Point3 q = u->position;
  float geometric = 0.0f;
  for (const RingFace& r : ring) {
    const float t = r.face->normal % q + r.face->planeOffset;
    geometric += t * t * r.face->area * scale_;
  }
  float boundary = 0.0f;
  for (const BoundaryPlane& b : boundaryPlanes_) {
    const float t = b.normal % q + b.offset;
    boundary += t * t * b.area * scale_ * kBoundaryWeight;
  }
  return {geometric, boundary, geometric + boundary, 0};
}

void ProgressiveMesh::GatherFacePlanes(const PmVertex* v) {
  facePlanes_.clear();
  for (const PmFace* f : v->faces) facePlanes_.push_back({f->normal.x, f->normal.y, f->normal.z, f->planeOffset, f->area});
}

void ProgressiveMesh::PlaneLanes(const PmVertex* v, std::uint32_t first, float* geometric, float* boundary) const {
  constexpr std::uint32_t kLanes = 4;
  const std::uint32_t last = v->neighbours.Count() - 1;
  float x[kLanes], y[kLanes], z[kLanes];
  for (std::uint32_t l = 0; l < kLanes; ++l) {
    const Point3& q = v->neighbours[std::min(first + l, last)]->position;
    x[l] = q.x, y[l] = q.y, z[l] = q.z;
  }
  float g[kLanes] = {};
  for (const FacePlane& p : facePlanes_)
    for (std::uint32_t l = 0; l < kLanes; ++l) {
      const float t = p.x * x[l] + p.y * y[l] + p.z * z[l] + p.offset;
      g[l] += t * t * p.area * scale_;
    }
  for (std::uint32_t l = 0; l < kLanes; ++l) geometric[l] = g[l];
  if (boundary == nullptr) return;
  float b[kLanes] = {};
  for (const BoundaryPlane& plane : boundaryPlanes_)
    for (std::uint32_t l = 0; l < kLanes; ++l) {
      const float t = plane.normal.x * x[l] + plane.normal.y * y[l] + plane.normal.z * z[l] + plane.offset;
      b[l] += t * t * plane.area * scale_ * kBoundaryWeight;
    }
  for (std::uint32_t l = 0; l < kLanes; ++l) boundary[l] = b[l];
}

// Every candidate's geometric and boundary terms, sorted by their sum (then list order); a
// candidate whose sum is not a number cannot win (its cost is not a number either) and is left
// out. The ring's faces are v's faces in list order, so the planes gathered from v's list are
// those PlaneTerms walks.
void ProgressiveMesh::OrderCandidates(const PmVertex* v) {
  const std::uint32_t n = v->neighbours.Count();
  GatherFacePlanes(v);
  candidates_.resize(n);
  std::uint32_t count = 0;
  for (std::uint32_t first = 0; first < n; first += 4) {
    float geometric[4], boundary[4];
    PlaneLanes(v, first, geometric, boundary);
    for (std::uint32_t l = 0; l < 4 && first + l < n; ++l) {
      const Candidate c{geometric[l], boundary[l], geometric[l] + boundary[l], first + l};
      if (std::isnan(c.bound)) continue;
      std::uint32_t at = count++;
      for (; at > 0 && c.bound < candidates_[at - 1].bound; --at) candidates_[at] = candidates_[at - 1];
      candidates_[at] = c;
    }
  }
  candidates_.resize(count);
}

float ProgressiveMesh::CostBound(const PmVertex* v) {
  // PlaneLanes' geometric terms, eight candidates at a time straight from the faces.
  constexpr std::uint32_t kLanes = 8;
  const std::uint32_t n = v->neighbours.Count();
  float bound = kNoCost;
  for (std::uint32_t first = 0; first < n; first += kLanes) {
    float x[kLanes], y[kLanes], z[kLanes];
    for (std::uint32_t l = 0; l < kLanes; ++l) {
      const Point3& q = v->neighbours[std::min(first + l, n - 1)]->position;
      x[l] = q.x, y[l] = q.y, z[l] = q.z;
    }
    float g[kLanes] = {};
    for (const PmFace* f : v->faces) {
      const float nx = f->normal.x, ny = f->normal.y, nz = f->normal.z, offset = f->planeOffset, area = f->area;
      for (std::uint32_t l = 0; l < kLanes; ++l) {
        const float t = nx * x[l] + ny * y[l] + nz * z[l] + offset;
        g[l] += t * t * area * scale_;
      }
    }
    for (std::uint32_t l = 0; l < kLanes && first + l < n; ++l)
      if (g[l] < bound) bound = g[l];  // a NaN term belongs to no winner
  }
  return bound;
}

std::uint32_t ProgressiveMesh::CheapestExact() {
  for (;;) {
    const std::uint32_t i = queue_.Top();
    if (!bounded_[i]) return i;
    PmVertex* v = vertices_[i];
    ComputeCost(v);
    bounded_[i] = 0;
    queue_.Set(i, v->cost);
  }
}

void ProgressiveMesh::SettleCosts() {
  for (PmVertex* v : vertices_) {
    if (!v || !v->representative || !bounded_[v->index]) continue;
    ComputeCost(v);
    bounded_[v->index] = 0;
    queue_.Set(v->index, v->cost);
  }
}

// The terms are summed as geometric + texture + boundary + flip. All are at least 0 and float
// addition is monotonic, so a sum with the costly terms left out (taken as 0), or with only
// some of their faces added, is a lower bound of the full sum: as soon as it cannot beat the
// contest, the rest is skipped (the returned value is then only that lower bound).
float ProgressiveMesh::CompleteCost(PmVertex* v, PmVertex* u, const std::vector<RingFace>& ring,
                                    const Candidate& c, const Contest& contest) const {
  const float withoutTexture = c.bound;
  float flip = 0.0f;
  for (const RingFace& r : ring) {
    if (r.Touches(u) || !FlipsAt(r, u->position)) continue;
    flip += kFlipPenalty;
    if (!contest.Beaten(withoutTexture + flip)) return withoutTexture + flip;
  }
  if (!contest.Beaten(withoutTexture + flip)) return withoutTexture + flip;
  PartialCost partial{c, flip, 0.0f, contest};
  float sum = 0.0f;
  if (!RingUvCost(v, u, ring, sum, &partial)) return partial.With(sum);
  float texture = sum;
  for (const PmVertex* t : v->twins) {
    partial.texture = texture;
    sum = 0.0f;
    if (!RingUvCost(t, u, ring, sum, &partial)) return partial.With(sum);
    texture += sum;
  }
  return c.geometric + texture + c.boundary + flip;
}

// While the history is built, the queue gets the cost's bound (the cost itself when there is
// no candidate, which is cheap); CheapestExact works the cost out when it matters. A cost does
// not change until a collapse changes the group's neighbourhood, which refreshes it again, so
// the cost worked out later is the one worked out now.
void ProgressiveMesh::RefreshCost(PmVertex* v) {
  if (!building_) {
    ComputeCost(v);
    return;
  }
  if (v->neighbours.Empty()) {
    ComputeCost(v);
    bounded_[v->index] = 0;
    queue_.Set(v->index, v->cost);
    return;
  }
  bounded_[v->index] = 1;
  queue_.Set(v->index, CostBound(v));
}

void ProgressiveMesh::RefreshIfChanged(PmVertex* v) {
  if (building_) {
    if (stale_[v->index] != collapses_) return;
    stale_[v->index] = 0;
  }
  RefreshCost(v);
}

void ProgressiveMesh::CountUvChannels() {
  uvChannels_ = 0;
  for (const PmVertex* v : vertices_) {
    if (!v) continue;
    for (int c = uvChannels_; c < kPmUvChannels; ++c)
      if (v->uv[c].u != 0.0f || v->uv[c].v != 0.0f) uvChannels_ = c + 1;
  }
}

float ProgressiveMesh::UvCost(const PmVertex* x, const PmVertex* u) {
  std::vector<RingFace> ring;
  BuildRing(Rep(const_cast<PmVertex*>(x)), ring);
  float sum = 0.0f;
  RingUvCost(x, u, ring, sum, nullptr);
  return sum;
}

bool ProgressiveMesh::RingUvCost(const PmVertex* x, const PmVertex* u, const std::vector<RingFace>& ring,
                                 float& sum, const PartialCost* partial) const {
  const float rootScale = std::sqrt(scale_);
  UvPair uvq[kPmUvChannels];
  for (const RingFace& r : ring) {
    if (!HasCorner(r.face, x) || r.Touches(u)) continue;
    const int channels = InterpolateFaceUv(r.face, u->position, uvChannels_, uvq);
    float dmin = 0.0f;
    NearestInGroup(u, uvq, channels, dmin);
    sum += rootScale * dmin * dmin * r.face->area * kUvWeight;
    if (partial != nullptr && !partial->contest.Beaten(partial->With(sum))) return false;
  }
  return true;
}

bool ProgressiveMesh::Flips(const PmFace* f, const PmVertex* v, const PmVertex* u) const {
  RingFace r{const_cast<PmFace*>(f), {Rep(f->corners[0]), Rep(f->corners[1]), Rep(f->corners[2])}, -1, {}, false};
  for (int k = 0; k < 3 && r.slot < 0; ++k)
    if (r.rep[k] == v) r.slot = k;
  return FlipsAt(r, u->position);
}

// The turned normal is c / |c|; the face turns too far when its cosine with the face's normal
// N is below 0.5. Where that cosine is clearly below 0 or clearly above 0.51, c · N and c · c
// tell without the root and the divisions: for |c|² in the normal float range the rounding
// errors of both ways stay below 1e-6 (|N| is about 1), far inside the margins. Near the
// threshold (and for tiny, huge or non-finite c) the cosine is computed as it always was.
bool ProgressiveMesh::FlipsAt(const RingFace& r, const Point3& q) {
  const PmFace* f = r.face;
  Point3 p[3] = {f->corners[0]->position, f->corners[1]->position, f->corners[2]->position};
  if (r.slot >= 0) p[r.slot] = q;
  const Point3 c = (p[1] - p[0]) ^ (p[2] - p[0]);
  const float squared = c % c;
  if (squared >= kFlipTestLow && squared <= kFlipTestHigh) {
    const float along = c % f->normal;
    if (along < 0.0f) return true;
    if (along * along > kFlipCosineMargin * squared) return false;
  }
  const float length = c.Length();
  const Point3 n = length == 0.0f ? Point3(0.0f, -1.0f, 0.0f) : c / length;
  return n % f->normal < kFlipCosine;
}

void ProgressiveMesh::Collapse(PmVertex* v, PmVertex* u, float accumulated) {
  dirtyVertices_.Clear();
  // A cost depends only on the group's faces (their corners), its neighbours and fixed vertex
  // data. The collapse changes them for v's neighbours and u alone (every repointed or
  // destroyed face has its corners in those groups), so only they are recomputed below, once
  // each; the other neighbours of u would get the very same cost again.
  ++collapses_;
  if (u && building_) {
    for (const PmVertex* r : v->neighbours) stale_[r->index] = collapses_;
    stale_[u->index] = collapses_;
  }
  std::uint32_t faceCount = 0;
  const std::uint32_t changesBefore = changes_.Count();
  if (u) {
    MarkEdgeFaces(v, u);
    for (std::uint32_t i = v->faces.Count(); i-- > 0;) {
      PmFace* f = v->faces[i];
      if (f->mark != 1) continue;
      if (PmVertex* w = ThirdCorner(f, v, u)) dirtyVertices_.Append(w);
      removedFaces_.Append(f->index);
      ++faceCount;
      DestroyFace(f);
    }
    for (std::uint32_t i = v->faces.Count(); i-- > 0;) RepointCorner(v->faces[i], v, u);
  } else {
    for (std::uint32_t i = v->faces.Count(); i-- > 0;) {
      PmFace* f = v->faces[i];
      removedFaces_.Append(f->index);
      ++faceCount;
      DestroyFace(f);
    }
  }
  const std::uint32_t changeCount = changes_.Count() - changesBefore;
  removedVertices_.Append(v->index);
  for (const PmVertex* t : v->twins) removedVertices_.Append(t->index);
  const std::uint32_t vertexDelta = 1 + v->twins.Count();
  for (PmVertex* t : v->twins) DestroyVertex(t);
  DestroyVertex(v);
  if (u) {
    for (PmVertex* w : dirtyVertices_) RefreshIfChanged(w);
    RefreshIfChanged(u);
    for (PmVertex* n : u->neighbours) RefreshIfChanged(n);
  }
  AppendRecord(accumulated / scale_, vertexDelta, faceCount, changeCount);
}

void ProgressiveMesh::RepointCorner(PmFace* f, PmVertex* v, PmVertex* u) {
  int changed = -1;
  for (int k = 0; k < 3; ++k) {
    PmVertex* c = f->corners[k];
    if (f->groups[k] != v) continue;
    UvPair uvq[kPmUvChannels];
    const int channels = InterpolateFaceUv(f, u->position, uvChannels_, uvq);
    float distance = 0.0f;
    PmVertex* best = const_cast<PmVertex*>(NearestInGroup(u, uvq, channels, distance));
    changes_.Append({f->index, static_cast<std::uint8_t>(k), c->index, best->index});
    f->corners[k] = best;
    f->groups[k] = Rep(best);
    changed = k;
    break;
  }
  ComputeFaceGeometry(f);
  u->faces.AddUnique(f);
  for (int j = 0; j < 3; ++j) {
    if (j == changed) continue;
    PmVertex* r = f->groups[j];
    AddNeighbour(r, u);
    AddNeighbour(u, r);
  }
}

void ProgressiveMesh::DropIfUnlinked(PmVertex* a, PmVertex* b) {
  for (const PmFace* f : a->faces)
    if (HasCornerInGroup(f, b)) return;
  a->neighbours.Remove(b);
}

void ProgressiveMesh::DestroyFace(PmFace* f) {
  PmVertex* r[3] = {f->groups[0], f->groups[1], f->groups[2]};
  r[0]->faces.Remove(f);
  if (r[1] != r[0]) r[1]->faces.Remove(f);
  if (r[2] != r[0] && r[2] != r[1]) r[2]->faces.Remove(f);
  for (int i = 0; i < 3; ++i) {
    DropIfUnlinked(r[i], r[(i + 1) % 3]);
    DropIfUnlinked(r[(i + 1) % 3], r[i]);
  }
  if (building_ && f->index < faces_.Count() && faces_[f->index] == f) {
    faces_[f->index] = nullptr;
    --presentFaces_;
  } else {
    faces_.Remove(f);
  }
  facePool_.Delete(f);
}

void ProgressiveMesh::DestroyVertex(PmVertex* x) {
  if (x->representative)
    for (PmVertex* n : x->neighbours) n->neighbours.Remove(x);
  if (building_ && x->index < vertices_.Count() && vertices_[x->index] == x) {
    vertices_[x->index] = nullptr;
    --presentVertices_;
    queue_.Erase(x->index);
  } else {
    vertices_.Remove(x);
  }
  vertexPool_.Delete(x);
}

void ProgressiveMesh::AppendRecord(float error, std::uint32_t vertexDelta,
                                   std::uint32_t faceDelta, std::uint32_t changeCount) {
  do {
    const std::uint32_t dv = std::min(kRecordLimit, vertexDelta);
    const std::uint32_t df = std::min(kRecordLimit, faceDelta);
    const std::uint32_t dc = std::min(kRecordLimit, changeCount);
    vertexDelta -= dv;
    faceDelta -= df;
    changeCount -= dc;
    const bool more = vertexDelta > 0 || faceDelta > 0 || changeCount > 0;
    history_.Append({more ? kStepContinues : error, static_cast<std::uint8_t>(dv),
                     static_cast<std::uint8_t>(df), static_cast<std::uint8_t>(dc)});
  } while (vertexDelta > 0 || faceDelta > 0 || changeCount > 0);
}
