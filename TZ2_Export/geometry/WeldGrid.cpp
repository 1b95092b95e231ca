// Position hash for welding and position grouping (see WeldGrid.h).
#include "TZ2_Export/geometry/WeldGrid.h"

namespace {

// Beyond this magnitude a coordinate is not put into a cell (its cell number would overflow).
constexpr double kFarCoordinate = 1e9;
// The table's first size, a power of two, so that a slot is found by masking the hash with size −
// 1.
constexpr std::size_t kFirstTableSize = 64;

}  // namespace

// Swapping with empty vectors releases their capacity, which clear() alone would keep.
void WeldGrid::Clear() {
  std::vector<Cell>().swap(cells_);
  std::vector<Entry>().swap(entries_);
  std::vector<std::uint32_t>().swap(far_);
  cellCount_ = 0;
}

// Grows the table to the smallest power of two from 64 upward that is at least twice the
// positions, e.g. 100 positions: 64 and 128 are below 200, so 256 slots; it never shrinks the
// table.
void WeldGrid::Reserve(std::uint32_t positions) {
  entries_.reserve(positions);
  std::size_t size = kFirstTableSize;
  while (size < 2 * static_cast<std::size_t>(positions)) size *= 2;
  if (size > cells_.size()) Rehash(size);
}

void WeldGrid::Rehash(std::size_t size) {
  // The new empty table is swapped in and each occupied old cell is reinserted by linear probing;
  // entry chains survive because cells carry their own newest index.
  std::vector<Cell> old(size);
  old.swap(cells_);
  const std::size_t mask = size - 1;
  for (const Cell& c : old) {
    if (c.newest == kNoEntry) continue;
    std::size_t slot = Hash(c.x, c.y, c.z) & mask;
    while (cells_[slot].newest != kNoEntry) slot = (slot + 1) & mask;
    cells_[slot] = c;
  }
}

// Non-finite values are checked first so a NaN never lands in the far list, and the far check
// comes before CellOf so the cast to a cell number cannot overflow.
WeldGrid::Kind WeldGrid::Classify(const Point3& p, std::int64_t* lo, std::int64_t* hi, double reach) {
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(p[a])) return Kind::kNone;
  for (int a = 0; a < 3; ++a)
    if (std::fabs(static_cast<double>(p[a])) > kFarCoordinate) return Kind::kFar;
  for (int a = 0; a < 3; ++a) {
    const double x = static_cast<double>(p[a]);
    lo[a] = CellOf(x - reach);
    hi[a] = CellOf(x + reach);
  }
  return Kind::kCell;
}

// floor(x / kCell) for |x| up to about 1e9, by a multiplication (monotonic, which is all the
// cells need: a point inside the query box lies in a cell between the box's corner cells).
std::int64_t WeldGrid::CellOf(double x) {
  const double c = x * (1.0 / kCell);
  const auto i = static_cast<std::int64_t>(c);
  // The cast truncates toward zero, so a negative non-integer quotient is one too high: x = −0.001
  // gives c = −0.5, i = 0, result −1.
  return c < static_cast<double>(i) ? i - 1 : i;
}

std::uint64_t WeldGrid::Hash(std::int64_t x, std::int64_t y, std::int64_t z) {
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull;
  // The high bits are folded into the low ones because only the low bits survive the mask.
  return h ^ (h >> 29);
}

const WeldGrid::Cell* WeldGrid::Find(std::int64_t x, std::int64_t y, std::int64_t z) const {
  // The probe ends only at an empty slot, so the table must be non-empty and never full;
  // ForEachNear returns early when no cell exists.
  const std::size_t mask = cells_.size() - 1;
  for (std::size_t slot = Hash(x, y, z) & mask;; slot = (slot + 1) & mask) {
    const Cell& c = cells_[slot];
    if (c.newest == kNoEntry) return nullptr;
    if (c.x == x && c.y == y && c.z == z) return &c;
  }
}

void WeldGrid::Insert(const Point3& p, std::uint32_t index) {
  std::int64_t c[3], unused[3];
  // A reach of zero makes the low corner the point's own cell.
  switch (Classify(p, c, unused, 0.0)) {
    case Kind::kNone:
      return;
    case Kind::kFar:
      far_.push_back(index);
      return;
    case Kind::kCell:
      break;
  }
  // Grows before inserting, counting a possibly new cell: 32 cells in 64 slots gives 2 × 33 = 66 >
  // 64, so the table doubles to 128.
  if (2 * (static_cast<std::size_t>(cellCount_) + 1) > cells_.size()) Rehash(cells_.empty() ? kFirstTableSize : 2 * cells_.size());
  const std::size_t mask = cells_.size() - 1;
  std::size_t slot = Hash(c[0], c[1], c[2]) & mask;
  while (cells_[slot].newest != kNoEntry && !(cells_[slot].x == c[0] && cells_[slot].y == c[1] && cells_[slot].z == c[2]))
    slot = (slot + 1) & mask;
  Cell& cell = cells_[slot];
  if (cell.newest == kNoEntry) {
    cell.x = c[0], cell.y = c[1], cell.z = c[2];
    ++cellCount_;
  }
  // The new entry links to the cell's previous newest, so ForEachNear visits a cell's positions
  // newest first.
  entries_.push_back({index, cell.newest});
  cell.newest = static_cast<std::uint32_t>(entries_.size() - 1);
}
