// The fast level chains, cache order, palette harmonisation and batch order against their
// literal references (LevelChainsOracle.h, BatchOracle.h) on generated models: random base
// models of every skin class, levels with palettes that fit, new materials that fit no base
// batch, and part records. Every batch and entry must be identical after every step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TZ2_Export/geometry/LevelChains.h"
#include "TZ2_Export/geometry/VertexCacheOrder.h"
#include "tests/TZ2_Export/geometry/BatchTestSupport.h"
#include "tests/TZ2_Export/geometry/LevelChainsOracle.h"

namespace {

using namespace tz2;
using batch_support::Dump;
using batch_support::Lcg;

// A random model with triangles of one to three weights and, now and then, a second texture
// channel (the detail batches of skin classes 1, 3 and 5).
std::unique_ptr<LodModel> Model(std::uint32_t seed, std::uint32_t triangles, std::uint32_t bones, std::uint32_t materials) {
  std::unique_ptr<LodModel> m = batch_support::RandomModel(seed, triangles, bones, materials, nullptr);
  Lcg r(seed + 1000);
  for (std::uint32_t t = 0; t < triangles / 5; ++t) {
    BatchVertex c[3];
    std::uint8_t counts[3];
    const std::uint32_t w = 1 + r.Next(3);
    for (int k = 0; k < 3; ++k) {
      c[k] = batch_support::Vertex(static_cast<float>(r.Next(5)), static_cast<float>(r.Next(5)), 1, 0.5f * r.Next(2), 0);
      c[k].uv1[0] = 0.25f * static_cast<float>(r.Next(4));
      counts[k] = static_cast<std::uint8_t>(w);
      for (std::uint32_t i = 0; i < w; ++i) {
        c[k].bones[i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(c[k].position[0]) + i) % bones);
        c[k].weights[i] = 1.0f / static_cast<float>(w);
      }
    }
    AddTriangle(*m, c, static_cast<std::uint16_t>(r.Next(materials)), 0, counts, 2, 255);
  }
  TextureScaleClass(*m);
  return m;
}

PartRecords Records(const std::vector<BonePartRecord>& records) { return PartRecords::Of(records); }

TEST(LevelChainsOracle, LevelsCacheOrderPalettesAndOrderMatchTheLiteralSteps) {
  int steps = 0;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lcg r(seed);
    const std::uint32_t bones = 4 + r.Next(30), materials = 1 + r.Next(3), triangles = 40 + r.Next(120);
    std::vector<BonePartRecord> records;
    if (seed % 3 == 0)
      for (std::uint32_t b = 0; b < bones; ++b) records.push_back({static_cast<std::uint8_t>(b / 5), static_cast<std::uint8_t>(b % 3 == 0)});
    const PartRecords parts = Records(records);
    std::unique_ptr<LodModel> fast = Model(seed, triangles, bones, materials);
    std::unique_ptr<LodModel> literal = Model(seed, triangles, bones, materials);
    MergeBatches(*fast, parts);
    MergeBatches(*literal, parts);
    ASSERT_EQ(Dump(*fast), Dump(*literal));
    const std::uint32_t levels = 1 + r.Next(5);
    for (std::uint32_t l = 1; l <= levels; ++l) {
      // Levels have fewer triangles, and sometimes a material no base batch has.
      const std::uint32_t levelSeed = seed * 100 + l, levelTriangles = triangles * (6 - l) / 6 + 1;
      const std::uint32_t levelMaterials = materials + (l % 2 == 0 ? 1 : 0);
      std::unique_ptr<LodModel> a = Model(levelSeed, levelTriangles, bones, levelMaterials);
      std::unique_ptr<LodModel> b = Model(levelSeed, levelTriangles, bones, levelMaterials);
      MergeLevel(*fast, *a, parts);
      chains_oracle::MergeLevel(*literal, *b, parts);
      ASSERT_EQ(Dump(*fast), Dump(*literal)) << "after level " << l + 1;
      ++steps;
    }
    for (MeshBatch* batch : fast->batches) VertexCacheOrder(*batch);
    for (MeshBatch* batch : literal->batches) oracle::CacheOrder(*batch);
    ASSERT_EQ(Dump(*fast), Dump(*literal)) << "after the cache order";
    HarmonisePalettes(*fast, parts);
    chains_oracle::HarmonisePalettes(*literal, parts);
    ASSERT_EQ(Dump(*fast), Dump(*literal)) << "after the palettes";
    SortBatches(*fast, parts);
    chains_oracle::SortBatches(*literal, parts);
    ASSERT_EQ(Dump(*fast), Dump(*literal)) << "after the order";
  }
  EXPECT_GT(steps, 24);
}

}  // namespace
