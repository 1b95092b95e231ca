// BatchWeldIndex: finds, for a vertex about to join a batch, the first vertex of the batch's
// array (in array order) that it welds onto (WeldMatch: positions, normals and texture
// coordinates within 0.0001, equal bones, weights within 0.01), without scanning the array.
//
// Two parts:
//   - a position grid (WeldGrid) over every vertex of the array, filled lazily up to the
//     array's end before each search, which yields the candidates within the welding reach;
//   - a table of exact values: each vertex value that a search answered with a vertex of
//     exactly that value (its own slot when it was appended), so the next search for the same
//     bytes (a corner that several triangles share, or a level's copy of a base vertex) is one
//     hash probe. The answer stays right while the array only grows: a vertex appended later
//     never comes before the first match. It holds only values that weld onto themselves (no
//     NaN or infinite number, which matches nothing).
// When the vertex values change (palette slots re-indexed) the table is emptied and the grid
// kept (positions do not change); when the array is permuted both are emptied.
#pragma once

#include <cstdint>
#include <vector>

#include "TZ2_Export/geometry/WeldGrid.h"
#include "collect/GrowArray.h"

namespace tz2 {

struct BatchVertex;

class BatchWeldIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The first vertex of `vertices` that v welds onto, or kNone.
  std::uint32_t FindFirst(const GrowArray<BatchVertex>& vertices, const BatchVertex& v);
  // The vertex of the last FindFirst, which found nothing, was appended at `index`.
  void Appended(const GrowArray<BatchVertex>& vertices, std::uint32_t index);
  // The values of the vertices changed, their positions did not.
  void ValuesChanged();
  // The array was permuted or emptied.
  void Clear();

 private:
  void Remember(const GrowArray<BatchVertex>& vertices, std::uint32_t index, std::uint32_t hash);
  std::uint32_t Exact(const GrowArray<BatchVertex>& vertices, const BatchVertex& v, std::uint32_t hash) const;

  WeldGrid grid_;
  std::uint32_t gridCount_ = 0;  // vertices [0, gridCount_) are in the grid
  // Open addressing: slot = index + 1, 0 empty; power-of-two size, at most half full.
  std::vector<std::uint32_t> exact_;
  std::uint32_t exactCount_ = 0;
  std::uint32_t lastHash_ = 0;  // of the last FindFirst's vertex
};

}  // namespace tz2
