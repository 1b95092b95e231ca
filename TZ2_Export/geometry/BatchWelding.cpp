// The welding index of a batch (see BatchWelding.h).
#include "TZ2_Export/geometry/BatchWelding.h"

#include <cstring>

#include "TZ2_Export/geometry/RenderBatches.h"

namespace tz2 {

namespace {

constexpr std::size_t kFirstTableSize = 64;

// A hash of the fields that tell vertices of one batch apart best (position, texture
// coordinates, one normal component); the table compares the whole value.
std::uint32_t HashOf(const BatchVertex& v) {
  std::uint32_t words[6];
  std::memcpy(words, v.position, 12);
  std::memcpy(words + 3, v.uv0, 8);
  std::memcpy(words + 5, v.normal, 4);
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::uint32_t w : words) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool SameBytes(const BatchVertex& a, const BatchVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Linear probing from hash & mask; slots hold index + 1, so 0 means empty. The loop always stops
// because the table is kept at most half full.
std::uint32_t BatchWeldIndex::Exact(const GrowArray<BatchVertex>& vertices, const BatchVertex& v,
                                    std::uint32_t hash) const {
  if (exact_.empty()) return kNone;
  const std::size_t mask = exact_.size() - 1;
  for (std::size_t slot = hash & mask; exact_[slot] != 0; slot = (slot + 1) & mask)
    if (SameBytes(vertices[exact_[slot] - 1], v)) return exact_[slot] - 1;
  return kNone;
}

void BatchWeldIndex::Remember(const GrowArray<BatchVertex>& vertices, std::uint32_t index, std::uint32_t hash) {
  // WeldMatch of a vertex with itself fails only for NaN or infinite values, so such vertices
  // never enter the table.
  if (!WeldMatch(vertices[index], vertices[index])) return;  // a NaN or an infinity matches nothing
  // The table grows before it would pass half full: with 32 entries in 64 slots, 2 × 33 = 66 > 64
  // doubles it to 128. Old entries are rehashed from their stored vertices.
  if (2 * (exactCount_ + 1) > exact_.size()) {
    std::vector<std::uint32_t> old(exact_.empty() ? kFirstTableSize : 2 * exact_.size(), 0);
    old.swap(exact_);
    const std::size_t mask = exact_.size() - 1;
    for (std::uint32_t e : old) {
      if (e == 0) continue;
      std::size_t slot = HashOf(vertices[e - 1]) & mask;
      while (exact_[slot] != 0) slot = (slot + 1) & mask;
      exact_[slot] = e;
    }
  }
  const std::size_t mask = exact_.size() - 1;
  std::size_t slot = hash & mask;
  while (exact_[slot] != 0) slot = (slot + 1) & mask;
  exact_[slot] = index + 1;
  ++exactCount_;
}

std::uint32_t BatchWeldIndex::FindFirst(const GrowArray<BatchVertex>& vertices, const BatchVertex& v) {
  const std::uint32_t hash = HashOf(v);
  lastHash_ = hash;
  const std::uint32_t known = Exact(vertices, v, hash);
  if (known != kNone) return known;
  // Vertices appended since the last search join the grid lazily here, so every array member is a
  // candidate.
  for (; gridCount_ < vertices.Count(); ++gridCount_) {
    const float* p = vertices[gridCount_].position;
    grid_.Insert(Point3(p[0], p[1], p[2]), gridCount_);
  }
  std::uint32_t found = kNone;
  // found starts at kNone, the largest value, so the first match sets it. A smaller index replaces
  // it, giving the first match in array order.
  grid_.ForEachNear(Point3(v.position[0], v.position[1], v.position[2]), [&](std::uint32_t i) {
    if (i < found && WeldMatch(vertices[i], v)) found = i;
  });
  // Only a byte-identical match is remembered, so an exact-table hit returns the same vertex this
  // grid search would.
  if (found != kNone && SameBytes(vertices[found], v)) Remember(vertices, found, hash);
  return found;
}

void BatchWeldIndex::Appended(const GrowArray<BatchVertex>& vertices, std::uint32_t index) {
  const float* p = vertices[index].position;
  // The grid takes the vertex now only if it already holds everything before it; otherwise the
  // next FindFirst's fill adds it.
  if (gridCount_ == index) {
    grid_.Insert(Point3(p[0], p[1], p[2]), index);
    gridCount_ = index + 1;
  }
  // lastHash_ is right only when this call follows the FindFirst for the same vertex.
  Remember(vertices, index, lastHash_);
}

void BatchWeldIndex::ValuesChanged() {
  std::vector<std::uint32_t>().swap(exact_);
  exactCount_ = 0;
}

void BatchWeldIndex::Clear() {
  ValuesChanged();
  grid_.Clear();
  gridCount_ = 0;
}

}  // namespace tz2
