// Chunks: each surface's triangles, in order, go to the first of the surface's chunks that
// accepts them (a new chunk when none does). A chunk holds at most 65535 triangles, stays
// below 65535 vertices, and its triangles either all carry detail texture coordinates or
// none does (the first triangle decides). A triangle carries them when a detail triangle of
// the pool matches its world corners (DetailMatching.h). Chunk vertices are reused when the
// source surface vertex, the packed weights and the detail coordinates are the same (the
// first such vertex; only the chunk vertices of the same source are compared). Chunked
// triangles mark their material used.
#include <algorithm>
#include <cmath>

#include "TZ2_Export/scene/DetailMatching.h"
#include "TZ2_Export/scene/Surfaces.h"
#include "host/INode.h"
#include "host/Time.h"

namespace tz2 {

namespace {

constexpr std::uint32_t kMaxChunkTriangles = 65535;
constexpr std::uint32_t kChunkVertexLimit = 65535;

// A chunk being filled, with its vertex reuse index: the chunk vertices of each source
// vertex of the surface, chained in the order they were added.
class ChunkFill {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  explicit ChunkFill(std::size_t sources) : first_(sources, kNone), last_(sources, kNone) {}

  // The first chunk vertex of `source` for which match(index) holds, or kNone.
  template <class Match>
  std::uint32_t FindFirst(std::uint32_t source, Match match) const {
    for (std::uint32_t i = first_[source]; i != kNone; i = next_[i])
      if (match(i)) return i;
    return kNone;
  }
  // Chains the next chunk vertex (the count so far) to `source`.
  void Add(std::uint32_t source) {
    const auto index = static_cast<std::uint32_t>(next_.size());
    next_.push_back(kNone);
    if (first_[source] == kNone)
      first_[source] = index;
    else
      next_[last_[source]] = index;
    last_[source] = index;
  }

 private:
  std::vector<std::uint32_t> first_, last_;
  std::vector<std::uint32_t> next_;
};

// What a triangle brings to a chunk: its three candidate vertices and its detail state.
struct TriangleCandidate {
  ChunkVertex corners[3];
  bool hasDetail = false;
};

ChunkVertex CandidateVertex(const Surface& surface, std::uint32_t source) {
  const SurfaceVertex& sv = surface.vertices[source];
  ChunkVertex cv;
  cv.source = source;
  for (int a = 0; a < 3; ++a) {
    cv.position[a] = sv.position[a];
    cv.normal[a] = sv.normal[a];
  }
  PackBonesAndWeights(sv.weights, cv.bones, cv.weights);
  cv.u = sv.u;
  cv.v = sv.v;
  return cv;
}

// The chunk vertex of each surface vertex, packed once.
std::vector<ChunkVertex> CandidateVertices(const Surface& surface) {
  std::vector<ChunkVertex> out(surface.vertices.size());
  for (std::uint32_t i = 0; i < out.size(); ++i) out[i] = CandidateVertex(surface, i);
  return out;
}

TriangleCandidate MakeCandidate(const std::vector<ChunkVertex>& candidates, const SurfaceTriangle& tri,
                                const Matrix3& tm, const DetailMatcher& detail) {
  TriangleCandidate c;
  for (int k = 0; k < 3; ++k) c.corners[k] = candidates[tri.corners[k]];
  const Point3 world[3] = {tri.objectPositions[0] * tm, tri.objectPositions[1] * tm, tri.objectPositions[2] * tm};
  float uv[3][2];
  if (detail.Match(world, uv)) {
    c.hasDetail = true;
    for (int k = 0; k < 3; ++k) {
      c.corners[k].detailU = uv[k][0];
      c.corners[k].detailV = uv[k][1];
    }
  }
  return c;
}

bool SameChunkVertex(const ChunkVertex& a, const ChunkVertex& b) {
  return a.source == b.source && a.weights == b.weights && a.detailU == b.detailU && a.detailV == b.detailV;
}

// Puts the triangle into the chunk when the chunk accepts it.
bool TryAddToChunk(SurfaceChunk& chunk, ChunkFill& fill, std::uint32_t triangleIndex, const TriangleCandidate& c) {
  if (chunk.TriangleCount() >= kMaxChunkTriangles) return false;
  if (chunk.sourceTriangles.empty())
    chunk.hasDetail = c.hasDetail ? 1 : 0;
  else if ((chunk.hasDetail != 0) != c.hasDetail)
    return false;
  if (chunk.VertexCount() + 3 >= kChunkVertexLimit) return false;

  chunk.sourceTriangles.push_back(triangleIndex);
  for (const ChunkVertex& candidate : c.corners) {
    std::uint32_t index =
        fill.FindFirst(candidate.source, [&](std::uint32_t i) { return SameChunkVertex(chunk.vertices[i], candidate); });
    if (index == ChunkFill::kNone) {
      index = chunk.VertexCount();
      chunk.vertices.push_back(candidate);
      fill.Add(candidate.source);
    }
    chunk.corners.push_back(index);
  }
  return true;
}

void ChunkSurface(ExportState& s, Surface& surface, const DetailMatcher& detail, TimeValue firstTime) {
  surface.chunks.clear();
  if (surface.triangles.empty()) return;
  INode* node = surface.meshIndex < s.meshList.Count() ? s.meshList[surface.meshIndex].node : nullptr;
  const Matrix3 tm = node != nullptr ? node->GetObjTMAfterWSM(firstTime) : Matrix3();
  std::vector<ChunkFill> fills;
  const std::vector<ChunkVertex> candidates = CandidateVertices(surface);
  for (std::uint32_t t = 0; t < surface.triangles.size(); ++t) {
    const TriangleCandidate c = MakeCandidate(candidates, surface.triangles[t], tm, detail);
    bool placed = false;
    for (std::size_t k = 0; k < surface.chunks.size() && !placed; ++k) placed = TryAddToChunk(surface.chunks[k], fills[k], t, c);
    if (!placed) {
      SurfaceChunk& chunk = surface.chunks.emplace_back();
      const std::size_t triangles = std::min<std::size_t>(surface.triangles.size() - t, kMaxChunkTriangles);
      chunk.sourceTriangles.reserve(triangles);
      chunk.corners.reserve(3 * triangles);
      chunk.vertices.reserve(std::min<std::size_t>(surface.vertices.size(), kChunkVertexLimit));
      fills.emplace_back(surface.vertices.size());
      TryAddToChunk(surface.chunks.back(), fills.back(), t, c);
    }
    if (surface.materialIndex < s.materialList.size()) s.materialList[surface.materialIndex].used = 1;
  }
}

}  // namespace

void PackBonesAndWeights(const std::vector<WeightPair>& weights, std::uint32_t& bones, std::uint16_t& packed) {
  bones = 0;
  packed = 0;
  const std::size_t n = std::min<std::size_t>(weights.size(), 3);
  float sum = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    bones |= (weights[i].bone & 0xFFu) << (8 * i);
    sum += weights[i].weight;
  }
  if (!(sum > 0.0f)) return;
  auto relative = [&](std::size_t i) -> std::uint16_t {
    if (i >= n) return 0;
    const float w = weights[i].weight / sum * 255.0f;
    if (!(w > 0.0f)) return 0;
    return static_cast<std::uint16_t>(w >= 255.0f ? 255 : static_cast<int>(w));
  };
  packed = static_cast<std::uint16_t>(relative(1) | (relative(2) << 8));
}

void BuildChunks(ExportState& s) {
  const DetailMatcher detail(s.trianglePool);
  const TimeValue firstTime = s.firstFrame * GetTicksPerFrame();
  for (Surface& surface : s.surfaceList) ChunkSurface(s, surface, detail, firstTime);
}

}  // namespace tz2
