// The meaning rules on decoded files built in memory, for what one damaged field of a real
// file cannot show: a level with more triangles than the one before it (triangle counts are
// layout, so the bytes would no longer read), and the cap on lines per rule.
#include <gtest/gtest.h>

#include "TZ2_Export/format/ModelCheck.h"

namespace tz2 {
namespace {

// One batch of `vertices` vertices inside the unit box; the base level draws `base`
// triangles, LOD 1 draws `lod1`.
Tz2File TwoLevels(std::size_t vertices, std::size_t base, std::size_t lod1) {
  Tz2File f;
  f.header.meshLevelCount = 2;
  for (int a = 0; a < 3; ++a) f.header.boundsMin[a] = 0, f.header.boundsMax[a] = 1;
  f.meshes.decoded = true;
  f.meshes.levelsAfterBase = 1;
  MeshBaseBatch b;
  b.header.paletteCount = 1;
  b.header.vertexRange = static_cast<std::uint16_t>(vertices);
  b.vertices.resize(vertices);
  for (MeshVertex& v : b.vertices) v.weights[0] = 1;
  b.indices.assign(3 * base, 0);
  MeshEntry e;
  e.header.vertexRange = 1;
  e.indices.assign(3 * lod1, 0);
  b.levels.push_back(e);
  f.meshes.batches.push_back(b);
  return f;
}

TEST(ModelCheck, LevelsNeverGainTriangles) {
  EXPECT_TRUE(CheckModel(TwoLevels(3, 2, 2)).empty());
  EXPECT_EQ(CheckModel(TwoLevels(3, 1, 2)), std::vector<std::string>{"meshes: LOD 1: 2 triangles, more than LOD 0's 1"});
}

TEST(ModelCheck, ARuleReportsItsFirstLinesAndCountsTheRest) {
  Tz2File f = TwoLevels(kMaxLinesPerRule + 7, 1, 1);
  for (MeshVertex& v : f.meshes.batches[0].vertices) v.position[0] = 5;  // all outside the box
  const std::vector<std::string> lines = CheckModel(f);
  ASSERT_EQ(lines.size(), kMaxLinesPerRule + 1);
  EXPECT_EQ(lines[0].rfind("meshes: batch 0, vertex 0: position (5, 0, 0) lies outside the bounding box", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines.back(), "meshes: 7 more problem(s) of this kind");
}

}  // namespace
}  // namespace tz2
