// The position hash: every kept position within the welding reach of a query is visited, on
// dense lattices finer and coarser than a cell, across cell borders, at negative and far
// coordinates; NaN and infinite positions are never kept or visited.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "TZ2_Export/geometry/WeldGrid.h"
#include "tests/TZ2_Export/geometry/ReducerMeshes.h"

namespace {

bool Within(const Point3& a, const Point3& b, float d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

TEST(WeldGrid, VisitsEveryPositionWithinReach) {
  struct Lattice {
    float step, origin;
  };
  // Steps below, near and above the tolerance and the cell; origins that put points on borders.
  for (const Lattice l : {Lattice{0.00004f, 0.0f}, Lattice{0.0001f, -0.001f}, Lattice{0.00097f, 3.0f},
                          Lattice{0.002f, -7.999f}, Lattice{0.013f, 1000.0f}}) {
    SCOPED_TRACE(l.step);
    reducer_meshes::Lcg rng(5);
    std::vector<Point3> points;
    WeldGrid grid;
    for (std::uint32_t i = 0; i < 3000; ++i) {
      const Point3 p(l.origin + l.step * std::floor(rng.Next() * 12), l.origin - l.step * std::floor(rng.Next() * 12),
                     l.step * std::floor(rng.Next() * 6));
      points.push_back(p);
      grid.Insert(p, i);
    }
    for (std::uint32_t q = 0; q < points.size(); q += 7) {
      std::set<std::uint32_t> seen;
      grid.ForEachNear(points[q], [&](std::uint32_t i) { seen.insert(i); });
      for (std::uint32_t i = 0; i < points.size(); ++i) {
        if (Within(points[i], points[q], 0.0001f)) {
          ASSERT_TRUE(seen.count(i)) << "point " << i << " near " << q;
        }
      }
    }
  }
}

TEST(WeldGrid, FarAndNonFinitePositions) {
  WeldGrid grid;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  grid.Insert(Point3(3e9f, 1, 1), 0);
  grid.Insert(Point3(nan, 0, 0), 1);
  grid.Insert(Point3(0, inf, 0), 2);
  grid.Insert(Point3(0, 0, 0), 3);
  grid.Insert(Point3(-2e9f, 0, 0), 4);
  std::set<std::uint32_t> far, near, none;
  grid.ForEachNear(Point3(3e9f, 1, 1), [&](std::uint32_t i) { far.insert(i); });
  grid.ForEachNear(Point3(0.00005f, 0, -0.00005f), [&](std::uint32_t i) { near.insert(i); });
  grid.ForEachNear(Point3(nan, 0, 0), [&](std::uint32_t i) { none.insert(i); });
  EXPECT_EQ(far, (std::set<std::uint32_t>{0, 4}));
  EXPECT_EQ(near, (std::set<std::uint32_t>{3}));
  EXPECT_TRUE(none.empty());
  grid.Clear();
  near.clear();
  grid.ForEachNear(Point3(0, 0, 0), [&](std::uint32_t i) { near.insert(i); });
  EXPECT_TRUE(near.empty());
}

}  // namespace
