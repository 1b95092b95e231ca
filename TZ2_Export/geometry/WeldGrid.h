// WeldGrid: a hash of vertex positions into cubic cells, so that the vertices within a small
// tolerance of a point are found without scanning the whole vertex array.
//
// ForEachNear(p) visits at least every kept position q with |q − p| ≤ kReach on each axis
// (kReach is twice the welding tolerance of 0.0001, so rounding never matters): the cells that
// the box [p − kReach, p + kReach] overlaps, one to eight of them. The visitor may see
// candidates that are farther away; callers test every candidate exactly and pick by index, so
// the result never depends on the visiting order. Positions with a coordinate beyond ±1e9 are
// kept in one list that only such queries visit; positions with a NaN or infinite coordinate
// are not kept (they can never lie within a tolerance of anything).
//
// Storage: an open-addressing table of cells (cell coordinates and the newest entry), and one
// entry per inserted position chained to the previous entry of its cell; no allocation per
// cell or per position beyond the arrays' growth.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/Point3.h"

class WeldGrid {
 public:
  static constexpr double kCell = 0.002;
  static constexpr double kReach = 0.0002;

  // Forgets every position and frees the storage.
  void Clear();
  // Makes room for this many positions.
  void Reserve(std::uint32_t positions);
  void Insert(const Point3& p, std::uint32_t index);

  template <typename Visit>
  void ForEachNear(const Point3& p, Visit&& visit) const {
    std::int64_t lo[3], hi[3];
    switch (Classify(p, lo, hi)) {
      case Kind::kNone:
        return;
      case Kind::kFar:
        for (std::uint32_t i : far_) visit(i);
        return;
      case Kind::kCell:
        break;
    }
    if (cellCount_ == 0) return;
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
      for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
        for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
          const Cell* cell = Find(x, y, z);
          if (cell == nullptr) continue;
          for (std::uint32_t e = cell->newest; e != kNoEntry; e = entries_[e].previous) visit(entries_[e].index);
        }
  }

 private:
  enum class Kind { kNone, kFar, kCell };
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
  struct Cell {
    std::int64_t x, y, z;
    std::uint32_t newest = kNoEntry;  // kNoEntry: an empty slot
  };
  struct Entry {
    std::uint32_t index;
    std::uint32_t previous;  // the cell's entry inserted before this one
  };
  // The cells of the query box (lo to hi per axis), or of the point itself when lo == hi.
  static Kind Classify(const Point3& p, std::int64_t* lo, std::int64_t* hi, double reach = kReach);
  static std::int64_t CellOf(double x);
  static std::uint64_t Hash(std::int64_t x, std::int64_t y, std::int64_t z);
  const Cell* Find(std::int64_t x, std::int64_t y, std::int64_t z) const;
  void Rehash(std::size_t size);

  std::vector<Cell> cells_;  // power-of-two size, at most half full
  std::uint32_t cellCount_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> far_;
};
