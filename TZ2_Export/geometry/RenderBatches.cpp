// Render batches: extraction of a mesh's live faces into batches of one palette, welding,
// palettes, similarity and the texture scale class (see RenderBatches.h). The greedy merging
// of batches is in RenderBatchesMerge.cpp.
#include "TZ2_Export/geometry/RenderBatches.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "TZ2_Export/geometry/ProgressiveMesh.h"

namespace tz2 {

namespace {

// Tolerance for position, normal and both texture coordinates in a weld match; differences must be
// strictly below it.
constexpr float kWeldTolerance = 0.0001f;
// Weld tolerance for each of the four weights, looser than kWeldTolerance.
constexpr float kWeightTolerance = 0.01f;
// ShiftCoordinate moves a triangle's coordinate by whole units until its largest corner value lies
// no further than this from zero.
constexpr float kShiftLimit = 15.0f;
// Floor on a texture edge length, so that TriangleScaleClass never divides by zero for corners
// that share their uv0.
constexpr float kSmallestUvLength = 0.00001f;
constexpr float kScaleFactor = 6.25f;
// Bounds of scale classes 0 to 5: class i covers values strictly between entry i and entry i + 1.
constexpr float kScaleThresholds[7] = {0, 1150, 1800, 2950, 4600, 7200, 13000};
constexpr int kLargestScaleClass = 5;

// Strict comparison, so a difference exactly equal to the tolerance does not match.
bool Near(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

bool NearAll(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (!Near(a[i], b[i], kWeldTolerance)) return false;
  return true;
}

// Only the first `count` bytes are compared, so stale bytes past the palette do not matter.
bool SamePalette(const BatchHeader& a, const std::uint8_t* palette, std::uint8_t count) {
  return a.paletteCount == count && std::memcmp(a.palette, palette, count) == 0;
}

// Inserts a bone into an ascending list of distinct bytes.
void InsertAscending(std::uint8_t* list, std::uint8_t& count, std::uint8_t bone) {
  // Preconditions: `list` has room for count + 1 entries and is ascending. For example, inserting
  // 4 into {2,5} stops at i = 1, moves 5 to index 2 and gives {2,4,5}; inserting 5 again returns
  // at the duplicate check.
  std::uint8_t i = 0;
  while (i < count && list[i] < bone) ++i;
  if (i < count && list[i] == bone) return;
  for (std::uint8_t j = count; j > i; --j) list[j] = list[j - 1];
  list[i] = bone;
  ++count;
}

// Whether the vertex's bones and weights from slot `from` on are all 0 (weights bit for bit).
bool TailClear(const BatchVertex& v, int from) {
  // Compares the weights' bit patterns, so a negative zero weight counts as not clear.
  for (int k = from; k < 4; ++k)
    if (v.bones[k] != 0 || std::bit_cast<std::uint32_t>(v.weights[k]) != 0) return false;
  return true;
}

// Linear search; -1 means the bone is not in the first `count` entries.
int SlotOf(const std::uint8_t* palette, std::uint8_t count, std::uint8_t bone) {
  for (int i = 0; i < count; ++i)
    if (palette[i] == bone) return i;
  return -1;
}

// One coordinate of the three corners: the shift towards ±15 by whole units; whether the
// largest was beyond ±15.
bool ShiftCoordinate(float& x0, float& x1, float& x2) {
  // Example: corners 16.7, 17.2 and 18.9 give d = 18 − 15 = 3 and become 13.7, 14.2 and 15.9. Only
  // whole units are removed, so each fractional part is kept. A largest value of −20.5 gives d =
  // −20 + 15 = −5, and every corner rises by 5.
  bool beyond = false;
  float largest = std::max({x0, x1, x2});
  if (largest > kShiftLimit) {
    const float d = std::trunc(largest) - kShiftLimit;
    x0 -= d, x1 -= d, x2 -= d;
    beyond = true;
  }
  // Recomputed because the first shift may have moved the values.
  largest = std::max({x0, x1, x2});
  if (largest < -kShiftLimit) {
    const float d = std::trunc(largest) + kShiftLimit;
    x0 -= d, x1 -= d, x2 -= d;
    beyond = true;
  }
  return beyond;
}

float Distance(const float* a, const float* b, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

// Takes the largest ratio of position edge length to uv0 edge length over the three edges.
// Example: a ratio of 200 gives v = 1250, which lies between 1150 and 1800, so the class is 1.
int TriangleScaleClass(const MeshBatch& b, const BatchTriangle& t) {
  float largest = 0.0f;
  for (int e = 0; e < 3; ++e) {
    const BatchVertex& p = b.vertices[t.v[e]];
    const BatchVertex& q = b.vertices[t.v[(e + 1) % 3]];
    const float uv = std::max(Distance(p.uv0, q.uv0, 2), kSmallestUvLength);
    largest = std::max(largest, Distance(p.position, q.position, 3) / uv);
  }
  const float v = kScaleFactor * largest;
  for (int i = 0; i < 6; ++i)
    if (kScaleThresholds[i] < v && v < kScaleThresholds[i + 1]) return i;
  return kLargestScaleClass;
}

}  // namespace

LodModel::~LodModel() {
  // Each base batch frees its own chain of level entries through DestroyBatch.
  for (MeshBatch* b : batches) DestroyBatch(b);
}

void DestroyBatch(MeshBatch* b) {
  while (b != nullptr) {
    // The next link is read before the delete, because the batch's memory is gone afterwards.
    MeshBatch* next = b->next;
    delete b;
    b = next;
  }
}

int SkinClass(const MeshBatch& b) {
  // Out-of-range counts are clamped first. Example: weightsPerVertex 2 and channels 2 give (2 − 1)
  // × 2 + (2 − 1) = 3.
  const int w = std::clamp<int>(b.weightsPerVertex, 1, 3);
  const int c = std::clamp<int>(b.channels, 1, 2);
  return (w - 1) * 2 + (c - 1);
}

bool PartBound(const PartRecords& r, const MeshBatch& b) {
  if (!r.Present()) return false;
  for (int i = 0; i < b.header.paletteCount; ++i) {
    const std::uint8_t bone = b.header.palette[i];
    // A palette bone with no record makes the batch unbound, the same as a record with grh 0.
    if (bone >= r.count || r.records[bone].grh == 0) return false;
  }
  return true;
}

bool WeldMatch(const BatchVertex& a, const BatchVertex& b) {
  if (!NearAll(a.position, b.position, 3) || !NearAll(a.normal, b.normal, 3) ||
      !NearAll(a.uv0, b.uv0, 2) || !NearAll(a.uv1, b.uv1, 2))
    return false;
  // Bone slots must be equal byte for byte; only the floating values use tolerances.
  if (std::memcmp(a.bones, b.bones, 4) != 0) return false;
  for (int i = 0; i < 4; ++i)
    if (!Near(a.weights[i], b.weights[i], kWeightTolerance)) return false;
  return true;
}

std::uint32_t WeldVertex(MeshBatch& batch, const BatchVertex& v) {
  if (batch.weld != nullptr) {
    // A custom weld function may append vertices whose tails are unknown, so the clear-tail claim
    // is dropped.
    batch.clearFrom = 4;
    return batch.weld(batch, v);
  }
  const std::uint32_t found = batch.welds.FindFirst(batch.vertices, v);
  if (found != BatchWeldIndex::kNone) return found;
  // A new vertex with a non-zero bone or weight at or past clearFrom would break that field's
  // claim, so the claim falls back to 4, meaning not known.
  if (!TailClear(v, batch.clearFrom)) batch.clearFrom = 4;
  const std::uint32_t index = batch.vertices.Append(v);
  batch.welds.Appended(batch.vertices, index);
  // The batch's vertex count is stored in both 16-bit header fields after each append.
  batch.header.vertexRange = static_cast<std::uint16_t>(batch.vertices.Count());
  batch.header.vertexCount = static_cast<std::uint16_t>(batch.vertices.Count());
  return index;
}

bool ShiftTextureCoordinates(BatchVertex corners[3]) {
  bool beyond = false;
  for (int axis = 0; axis < 2; ++axis) beyond |= ShiftCoordinate(corners[0].uv0[axis], corners[1].uv0[axis], corners[2].uv0[axis]);
  for (int axis = 0; axis < 2; ++axis) beyond |= ShiftCoordinate(corners[0].uv1[axis], corners[1].uv1[axis], corners[2].uv1[axis]);
  return beyond;
}

void AddToBatch(MeshBatch& batch, BatchVertex corners[3], WeldMemo* memo, const std::uint32_t* sources) {
  const bool shifted = ShiftTextureCoordinates(corners);
  // The memo is bypassed for a shifted triangle, whose corner values no longer follow from the
  // source vertex alone. It is also bypassed when a custom weld function is set, so that the
  // function sees every corner.
  if (shifted || batch.weld != nullptr) memo = nullptr;
  BatchTriangle t;
  for (int k = 0; k < 3; ++k) {
    if (memo == nullptr) {
      t.v[k] = WeldVertex(batch, corners[k]);
      continue;
    }
    WeldMemo::Entry& e = memo->entries[sources[k]];
    // An entry holds only one batch at a time, so the first corner of a source vertex in another
    // batch replaces it.
    if (e.batch == &batch) {
      t.v[k] = e.vertex;
      continue;
    }
    t.v[k] = WeldVertex(batch, corners[k]);
    // A value is cached only if it matches itself; a NaN or an infinite component fails the
    // comparison, and such a corner is searched for every time.
    if (WeldMatch(corners[k], corners[k])) e = {&batch, t.v[k]};
  }
  batch.triangles.Append(t);
  batch.header.triangleCount = static_cast<std::uint16_t>(batch.triangles.Count());
}

void AddTriangle(LodModel& model, BatchVertex corners[3], std::uint16_t material,
                 std::uint16_t marker, const std::uint8_t weightCounts[3], std::uint8_t channels,
                 std::uint8_t flag, WeldMemo* memo, const std::uint32_t* sources) {
  std::uint8_t counts[3];
  // Weight counts above 4 are cut to the four stored slots. The batch's weightsPerVertex m is the
  // largest count clamped to 1 to 3; for example, counts {2,4,1} give m = 3.
  for (int k = 0; k < 3; ++k) counts[k] = std::min<std::uint8_t>(weightCounts[k], 4);
  const std::uint8_t m = std::clamp<std::uint8_t>(std::max({counts[0], counts[1], counts[2]}), 1, 3);
  std::uint8_t palette[kMaxPalette] = {};
  std::uint8_t paletteCount = 0;
  // The palette holds the distinct bones of the used slots in ascending order, at most 12 entries
  // from three corners of four slots.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < counts[k]; ++i) InsertAscending(palette, paletteCount, corners[k].bones[i]);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i) {
      // Slots past the weight count become 0 (written as a choice per slot, which compiles to a
      // few moves rather than calls to fill the tail).
      const bool kept = i < counts[k];
      // Each kept bone is in the palette because it was inserted above, so SlotOf finds it and the
      // value becomes a palette slot.
      corners[k].bones[i] = kept ? static_cast<std::uint8_t>(SlotOf(palette, paletteCount, corners[k].bones[i])) : 0;
      corners[k].weights[i] = kept ? corners[k].weights[i] : 0.0f;
    }
  // The first existing batch with the same material, marker, flag, weights per vertex, channels
  // and exact palette takes the triangle.
  for (MeshBatch* b : model.batches) {
    const BatchHeader& h = b->header;
    if (h.material == material && h.detailMarker == marker && h.flag == flag &&
        b->weightsPerVertex == m && b->channels == channels && SamePalette(h, palette, paletteCount)) {
      AddToBatch(*b, corners, memo, sources);
      return;
    }
  }
  // A new batch takes the three corners as vertices 0 to 2 directly, without welding them to each
  // other, and starts with the triangle {0,1,2}.
  auto* b = new MeshBatch;
  b->header.material = material;
  b->header.detailMarker = marker;
  b->header.flag = flag;
  b->header.vertexRange = 3;
  b->header.vertexCount = 3;
  b->header.triangleCount = 1;
  b->header.paletteCount = paletteCount;
  // The whole palette buffer is copied; it was zero-initialised, so bytes past paletteCount are 0.
  std::memcpy(b->header.palette, palette, kMaxPalette);
  b->channels = channels;
  b->weightsPerVertex = m;
  b->weld = model.weld;
  for (int k = 0; k < 3; ++k) b->vertices.Append(corners[k]);
  b->triangles.Append(BatchTriangle{{0, 1, 2}});
  model.batches.Append(b);
}

std::unique_ptr<LodModel> ExtractBatches(const ProgressiveMesh& mesh, WeldFn weld) {
  return ExtractBatches(mesh.LiveFaces(), weld);
}

std::unique_ptr<LodModel> ExtractBatches(const std::vector<const PmFace*>& faces, WeldFn weld) {
  auto model = std::make_unique<LodModel>();
  model->weld = weld;
  WeldMemo memo;
  // The memo is first sized to the largest source vertex index plus one, so that every later
  // entries[sources[k]] lookup is in range.
  for (const PmFace* face : faces)
    for (const PmVertex* v : face->corners)
      if (v->index >= memo.entries.size()) memo.entries.resize(std::size_t{v->index} + 1);
  for (const PmFace* face : faces) {
    BatchVertex corners[3];
    std::uint8_t counts[3];
    std::uint32_t sources[3];
    for (int k = 0; k < 3; ++k) {
      const PmVertex& v = *face->corners[k];
      sources[k] = v.index;
      BatchVertex& c = corners[k];
      c.position[0] = v.position.x, c.position[1] = v.position.y, c.position[2] = v.position.z;
      c.normal[0] = v.normal.x, c.normal[1] = v.normal.y, c.normal[2] = v.normal.z;
      c.uv0[0] = v.uv[0].u, c.uv0[1] = v.uv[0].v;
      c.uv1[0] = v.uv[1].u, c.uv1[1] = v.uv[1].v;
      for (int i = 0; i < 4; ++i) {
        // Bones past the weight count become 0 here. Weights are copied as they are, and
        // AddTriangle clears them.
        c.bones[i] = i < v.weightCount ? v.bones[i] : 0;
        c.weights[i] = v.weights[i];
      }
      counts[k] = v.weightCount;
    }
    const std::uint16_t marker = face->attributes.detailMarker;
    // Two channels when the face has a detail marker, otherwise one.
    AddTriangle(*model, corners, face->attributes.material, marker, counts, marker != kNoDetail ? 2 : 1,
                face->flag, &memo, sources);
  }
  return model;
}

float BatchSimilarity(const PartRecords& r, const MeshBatch& a, const MeshBatch& b) {
  const BatchHeader& ha = a.header;
  const BatchHeader& hb = b.header;
  if (ha.material != hb.material || ha.detailMarker != hb.detailMarker || a.channels != b.channels ||
      ha.flag != hb.flag)
    return 0.0f;
  if (r.Present() && (PartBound(r, a) || PartBound(r, b))) {
    // Every bone of a palette must lie in one part, the same for both palettes.
    int part = -1;
    for (const BatchHeader* h : {&ha, &hb})
      for (int i = 0; i < h->paletteCount; ++i) {
        const std::uint8_t bone = h->palette[i];
        const int p = bone < r.count ? r.records[bone].part : -2;
        if (part == -1) part = p;
        if (p != part) return 0.0f;
      }
  }
  int shared = 0;
  for (int i = 0; i < ha.paletteCount; ++i)
    if (SlotOf(hb.palette, hb.paletteCount, ha.palette[i]) >= 0) ++shared;
  // The size of the union is the sum of the two palettes less the shared bones; a union larger
  // than the palette limit makes the score 0.
  if (ha.paletteCount + hb.paletteCount - shared > kMaxPalette) return 0.0f;
  // Example: palettes {1,2,3} and {2,3,4,5} share 2 bones, so the score is (2 + 1) / (4 + 1) =
  // 0.6. Identical palettes score 1.
  return static_cast<float>(shared + 1) / static_cast<float>(std::max(ha.paletteCount, hb.paletteCount) + 1);
}

bool PaletteUnion(const BatchHeader& a, const BatchHeader& b, std::uint8_t* out, std::uint8_t& count) {
  // Twice the palette size, so that two full palettes fit before the size check.
  std::uint8_t merged[2 * kMaxPalette];
  std::uint8_t n = 0;
  for (const BatchHeader* h : {&a, &b})
    for (int i = 0; i < h->paletteCount; ++i) InsertAscending(merged, n, h->palette[i]);
  if (n > kMaxPalette) return false;
  std::memcpy(out, merged, n);
  count = n;
  return true;
}

void SetPalette(MeshBatch& batch, const std::uint8_t* palette, std::uint8_t count) {
  // Only a base batch rewrites vertices; a level entry has an owner and shares that owner's vertex
  // array.
  if (batch.owner == nullptr) {
    // Each old slot's new slot, worked out once: the slot of its bone in the new palette, or
    // the old slot itself when the bone is absent or the slot lies past the old palette. When
    // every slot stays and the vertices' tails are known to be clear, nothing changes.
    const BatchHeader& h = batch.header;
    // Covers every byte value, so slots[v.bones[k]] is in range for any stored slot. Example: old
    // {3,7,9} and new {1,3,7,9} map slots 0, 1 and 2 to 1, 2 and 3.
    std::uint8_t slots[256];
    bool same = true;
    for (int s = 0; s < 256; ++s) {
      const int slot = s < h.paletteCount ? SlotOf(palette, count, h.palette[s]) : -1;
      slots[s] = static_cast<std::uint8_t>(slot >= 0 ? slot : s);
      same = same && slots[s] == s;
    }
    const int w = std::min<int>(batch.weightsPerVertex, 4);
    // Vertices are rewritten only when a slot moves or when the tails past w are not known to be
    // clear.
    if (!same || batch.clearFrom > w) {
      bool changed = !same;
      for (BatchVertex& v : batch.vertices) {
        if (!same)
          for (int k = 0; k < w; ++k) v.bones[k] = slots[v.bones[k]];
        changed = changed || !TailClear(v, w);
        for (int k = w; k < 4; ++k) v.bones[k] = 0, v.weights[k] = 0.0f;
      }
      batch.clearFrom = static_cast<std::uint8_t>(w);
      // The weld index is told only when some vertex value actually changed.
      if (changed) batch.welds.ValuesChanged();
    }
  }
  std::uint8_t copy[kMaxPalette] = {};
  // Copies at most the palette size through a zeroed buffer, so the header bytes past `count` end
  // up 0.
  std::memcpy(copy, palette, std::min<int>(count, kMaxPalette));
  std::memcpy(batch.header.palette, copy, kMaxPalette);
  batch.header.paletteCount = count;
}

void TextureScaleClass(LodModel& model) {
  for (MeshBatch* b : model.batches) {
    int cls = 0;
    for (const BatchTriangle& t : b->triangles) {
      cls = std::max(cls, TriangleScaleClass(*b, t));
      // The top class cannot be exceeded, so the scan of the remaining triangles is skipped.
      if (cls == kLargestScaleClass) break;
    }
    b->header.scaleClass = static_cast<std::uint8_t>(cls);
  }
}

}  // namespace tz2
