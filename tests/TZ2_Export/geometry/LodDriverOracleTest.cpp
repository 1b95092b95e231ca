// The exporter's mesh section (the model checked before the file is created, then written)
// against the literal section (LodDriverOracle.h) on generated scenes: skinned grids and
// spheres, detail and degenerate faces, two-sided sheets with and without two-sided lighting,
// skeleton level maps, part records, scales, and material tables that keep or change the order
// of the materials. The bytes must be identical. (The 127000-index limit needs a base mesh too
// large for the plain cache order; LodMeshesTest checks it.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <array>

#include "TZ2_Export/geometry/LodMeshes.h"
#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "tests/TZ2_Export/geometry/LodDriverOracle.h"
#include "tests/TZ2_Export/geometry/MeshSectionFixtures.h"

namespace {

using namespace tz2;
using mesh_fixtures::GridChunk;
using mesh_fixtures::GridSpec;
using mesh_fixtures::MakeSurface;
using mesh_fixtures::SphereChunk;

struct Scene {
  std::string what;
  bool lod = true, animation = true, twoSidedLighting = false;
  float scale = 100.0f;
  std::vector<std::uint32_t> table{0, 1};
  bool parts = false, skeletonMaps = false;
  // Rows 1 to 5 of the skeleton level maps: bone b becomes b / divisor[row] (0: the state's own).
  std::array<int, 6> divisors{};
  std::vector<Surface> surfaces;
};

Scene Make(std::string what, bool lod, bool animation, bool twoSidedLighting = false) {
  Scene s;
  s.what = std::move(what);
  s.lod = lod;
  s.animation = animation;
  s.twoSidedLighting = twoSidedLighting;
  return s;
}

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  for (std::uint32_t k = 0; k < 3; ++k) {
    GridSpec g;
    g.nx = 10 + 3 * k, g.ny = 9 + 2 * k, g.bones = 4 + 3 * static_cast<int>(k), g.uvScale = 20.0f + static_cast<float>(k);
    Scene grid = Make("skinned grid", true, true);
    grid.surfaces = {MakeSurface(0, {GridChunk(g)})};
    grid.skeletonMaps = k == 1;
    if (k == 2) grid.table = {3, 7};  // the order kept, the indices changed
    scenes.push_back(grid);
    Scene sphere = Make("skinned sphere with a seam, parts", true, true);
    sphere.surfaces = {MakeSurface(0, {SphereChunk(14 + 2 * k, 9 + k, 3.0f, 5 + static_cast<int>(k))})};
    sphere.parts = true;
    sphere.scale = k == 2 ? 50.0f : 100.0f;
    scenes.push_back(sphere);
    GridSpec d = g;
    d.degenerate = 5 + k, d.detail = true, d.offset = 40.0f;
    Scene detail = Make("degenerate and detail faces, material order turned", true, k != 1);
    detail.surfaces = {MakeSurface(0, {GridChunk(g)}), MakeSurface(1, {GridChunk(d)})};
    detail.table = {1, 0};
    scenes.push_back(detail);
    GridSpec t = g;
    t.bones = 0;
    for (const bool lighting : {true, false}) {
      Scene sheets = Make(lighting ? "two-sided sheets with two-sided lighting" : "two-sided sheets, one-sided lighting", true,
                   k == 2, lighting);
      sheets.surfaces = {MakeSurface(0, {GridChunk(t)}), MakeSurface(1, {SphereChunk(10, 8, 2.0f, 3)})};
      sheets.scale = k == 0 ? -100.0f : 100.0f;
      scenes.push_back(sheets);
    }
  }
  // Levels whose copies agree share one history: rows 1 and 2 differ, rows 3 and 4 agree (and
  // levels 4 to 6 keep one weight), row 5 differs again; a static export makes every copy agree.
  for (const bool animation : {true, false}) {
    GridSpec g;
    g.nx = 26, g.ny = 22, g.bones = 9, g.uvScale = 3.0f;
    Scene rows = Make(animation ? "skeleton maps agreeing for some levels" : "static, every level alike", true, animation);
    rows.surfaces = {MakeSurface(0, {GridChunk(g), SphereChunk(16, 10, 2.5f, 6)})};
    rows.divisors = {0, 2, 3, 4, 4, 1};
    scenes.push_back(rows);
  }
  Scene flat = Make("levels off", false, true);
  GridSpec g;
  g.nx = 20, g.ny = 20, g.bones = 3;
  flat.surfaces = {MakeSurface(0, {GridChunk(g)})};
  scenes.push_back(flat);
  return scenes;
}

class LodDriverOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    ResetScene();
    dir_ = std::filesystem::temp_directory_path() /
           ("tz2_lod_driver_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    s_.Release();
  }

  void Prepare(const Scene& scene) {
    ExportOptions o;
    o.GenerateLOD = scene.lod;
    o.ExportAnimation = scene.animation;
    o.TwoSidedLighting = scene.twoSidedLighting;
    mesh_fixtures::ResetState(s_, o, 2, 0b01);
    s_.modelScale = scene.scale * 0.01f;
    s_.host = GetCOREInterface();
    if (scene.parts) {
      s_.bonePartRecords.resize(16);
      for (int b = 0; b < 16; ++b) s_.bonePartRecords[b] = {static_cast<std::uint8_t>(b / 4), static_cast<std::uint8_t>(b % 2)};
    }
    if (scene.skeletonMaps)
      for (int row = 1; row < 6; ++row)
        for (int b = 0; b < kMaxBones; ++b) s_.skeletonLodMap[row][b] = static_cast<std::uint8_t>(b / (row + 1));
    for (int row = 1; row < 6; ++row)
      if (scene.divisors[row] > 0)
        for (int b = 0; b < kMaxBones; ++b) s_.skeletonLodMap[row][b] = static_cast<std::uint8_t>(b / scene.divisors[row]);
    s_.surfaceList = scene.surfaces;
  }

  // What the exporter writes: the model checked before the file is made, then the section.
  std::vector<std::uint8_t> Exported(const std::vector<std::uint32_t>& table, std::uint8_t& levels) {
    const std::string target = (dir_ / "mesh.bin").string();
    EXPECT_TRUE(CheckMeshLimits(s_));
    OutputFile file;
    EXPECT_TRUE(file.Create(target));
    ModelHeader header;
    EXPECT_TRUE(WriteLodMeshes(file, s_, table, header));
    EXPECT_TRUE(file.Commit());
    levels = header.meshLevelCount;
    std::ifstream in(target, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ExportState s_;
  std::filesystem::path dir_;
};

TEST_F(LodDriverOracle, SectionsMatchTheLiteralSection) {
  int index = 0;
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.what + " #" + std::to_string(index++));
    Prepare(scene);
    const lod_oracle::Section literal = lod_oracle::WriteLodMeshes(s_, scene.table);
    Prepare(scene);
    ClearMessageBoxRecords();
    std::uint8_t levels = 0;
    const std::vector<std::uint8_t> fast = Exported(scene.table, levels);
    ASSERT_FALSE(literal.bytes.empty());
    EXPECT_EQ(levels, literal.levels);
    EXPECT_EQ(fast.size(), literal.bytes.size());
    EXPECT_TRUE(fast == literal.bytes);
    EXPECT_EQ(MessageBoxRecords().size(), literal.limitReached ? 1u : 0u);
  }
}

}  // namespace
