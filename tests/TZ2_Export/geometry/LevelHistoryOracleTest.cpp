// Levels read off one history, against the literal reducer.
//
// The proof the shared history rests on: the literal reducer, run to a small target and then
// replayed from the whole mesh to a larger target, holds exactly the faces (with their corners)
// and the live vertex count that a literal reducer run to that larger target ends with; only
// the order of the faces in the array differs. And the production mesh, asked for several
// targets at once, lists for each target the very faces, corners and order of a literal
// reducer of its own. Meshes: the generated grids, spheres, seams, skins, two-sided sheets,
// degenerate faces and non-manifold soups of the reducer tests, at the level shares of the mesh
// section and at odd targets; and the base meshes of the shared models that get levels, which
// the staged tz2 imports into scene files and which are gathered as the export gathers them.
// For those models the whole mesh section (levels off shared histories) is also compared with
// the literal section, which reduces a copy of its own for every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TZ2_Export/geometry/LodMeshes.h"
#include "TZ2_Export/scene/NodeClassification.h"
#include "TZ2_Export/scene/Parts.h"
#include "TZ2_Export/scene/Surfaces.h"
#include "TZ2_Export/skeleton/Animation.h"
#include "TZ2_Export/skeleton/Bones.h"
#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "platform/Desktop.h"
#include "tests/TZ2_Export/geometry/LodDriverOracle.h"
#include "tests/TZ2_Export/geometry/ReducerMeshes.h"
#include "tests/TZ2_Export/geometry/ReducerOracle.h"
#include "tests/support/PrivateHost.h"

namespace {

using namespace reducer_meshes;

// A live face: insertion index and the insertion indices of its corners.
using FaceRow = std::array<std::uint32_t, 4>;

std::vector<FaceRow> LiveRows(const ReducerOracle& m) {
  std::vector<FaceRow> rows;
  for (std::uint32_t i = 0; i < m.liveFaces; ++i) {
    const OracleFace* f = m.faces[i];
    rows.push_back({f->index, f->corners[0]->index, f->corners[1]->index, f->corners[2]->index});
  }
  return rows;
}

std::vector<FaceRow> Rows(const std::vector<const PmFace*>& faces) {
  std::vector<FaceRow> rows;
  for (const PmFace* f : faces)
    rows.push_back({f->index, f->corners[0]->index, f->corners[1]->index, f->corners[2]->index});
  return rows;
}

std::vector<FaceRow> Sorted(std::vector<FaceRow> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

struct Case {
  const char* name;
  GeneratedMesh mesh;
  bool weld;
};

// The targets of the mesh section's levels (80, 55, 30 and 10 % and 120 faces, the level below
// 120 faces raised to it and last), or fractions for meshes too small for them.
std::vector<std::uint32_t> Targets(std::uint32_t total) {
  std::vector<std::uint32_t> targets;
  if (total >= 170) {
    for (const double share : {0.8, 0.55, 0.3, 0.1}) {
      const auto t = static_cast<std::uint32_t>(total * share);
      targets.push_back(std::max<std::uint32_t>(t, 120));
      if (t < 120) return targets;
    }
    targets.push_back(120);
    return targets;
  }
  for (const double share : {0.9, 0.6, 0.33, 0.05}) targets.push_back(static_cast<std::uint32_t>(total * share));
  return targets;
}

void ExpectLevelsOffOneHistory(const Case& c, std::vector<std::uint32_t> targets) {
  SCOPED_TRACE(c.name);
  ReducerOracle small;
  Feed(c.mesh, small, c.weld);
  const auto total = static_cast<std::uint32_t>(small.faces.size());
  small.SetFaceCount(*std::min_element(targets.begin(), targets.end()), false);

  ProgressiveMesh shared;
  Feed(c.mesh, shared, c.weld);
  // Any order of the targets; ask for the levels from the largest target down and back up.
  std::vector<std::size_t> order(targets.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return targets[a] > targets[b]; });
  shared.BuildHistory(targets);
  ASSERT_EQ(shared.LevelCount(), targets.size());

  std::vector<std::vector<FaceRow>> own(targets.size());
  for (const std::size_t i : order) {
    SCOPED_TRACE("target " + std::to_string(targets[i]) + " of " + std::to_string(total));
    ReducerOracle separate;
    Feed(c.mesh, separate, c.weld);
    separate.SetFaceCount(targets[i], false);
    own[i] = LiveRows(separate);

    small.SetFaceCount(total, false);  // back to the whole mesh, then forward
    small.SetFaceCount(targets[i], false);
    EXPECT_EQ(small.liveFaces, separate.liveFaces);
    EXPECT_EQ(small.liveVertices, separate.liveVertices);
    EXPECT_EQ(Sorted(LiveRows(small)), Sorted(own[i])) << "the literal history passes through another state";

    EXPECT_EQ(Rows(shared.ReduceToLevel(i)), own[i]);
    EXPECT_EQ(shared.LiveFaceCount(), separate.liveFaces);
    EXPECT_EQ(shared.LiveVertexCount(), separate.liveVertices);
  }
  // Moving between the levels in any direction gives the same lists.
  for (auto it = order.rbegin(); it != order.rend(); ++it) EXPECT_EQ(Rows(shared.ReduceToLevel(*it)), own[*it]);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"flat grid, many equal costs", Grid(14, 10, 0.0f, 1), true});
  cases.push_back({"jittered grid", Grid(22, 19, 0.4f, 2, true), true});
  cases.push_back({"grid inserted raw", Grid(12, 12, 0.2f, 4), false});
  cases.push_back({"sphere with texture seams", CubeSphere(9, 0.05f, 5), true});
  cases.push_back({"flat-shaded cube", CubeSphere(6, 0.0f, 7, true), true});
  cases.push_back({"two-sided sheet", TwoSided(Grid(11, 9, 0.3f, 8)), true});
  cases.push_back({"skinned sphere", Skinned(CubeSphere(8, 0.03f, 11), 4), true});
  cases.push_back({"material seams", Materials(Grid(16, 15, 0.25f, 12), 6.0f), true});
  cases.push_back({"everything", Materials(Skinned(TwoSided(WithDegenerates(Grid(12, 10, 0.5f, 16))), 2), 4.0f), true});
  cases.push_back({"non-manifold soup", Soup(70, 400, 17), true});
  cases.push_back({"NaN and far positions", WithOddPositions(Grid(10, 10, 0.2f, 19)), true});
  return cases;
}

TEST(LevelHistoryOracle, LevelsOfTheMeshSectionComeOffOneHistory) {
  for (const Case& c : Cases()) {
    ReducerOracle count;
    Feed(c.mesh, count, c.weld);
    ExpectLevelsOffOneHistory(c, Targets(static_cast<std::uint32_t>(count.faces.size())));
  }
}

TEST(LevelHistoryOracle, AnyTargetsComeOffOneHistory) {
  // Targets in no order, a repeated one, one above the face count, the empty mesh and one face.
  const Case grid{"jittered grid", Grid(15, 13, 0.3f, 21), true};
  ExpectLevelsOffOneHistory(grid, {200, 17, 390, 1000, 200, 0, 1, 389});
  const Case sphere{"sphere with texture seams", CubeSphere(7, 0.08f, 22), true};
  ExpectLevelsOffOneHistory(sphere, {500, 3});
}

TEST(LevelHistoryOracle, LargerMeshesComeOffOneHistory) {
  ExpectLevelsOffOneHistory({"grid of 3000 faces", Grid(39, 38, 0.3f, 23), true}, Targets(2 * 39 * 38));
  ExpectLevelsOffOneHistory({"skinned sphere of 2400 faces", Skinned(CubeSphere(20, 0.05f, 24), 5), true},
                            Targets(6 * 2 * 20 * 20));
}

// The export's gathering steps, in the driver's order, up to the chunks and the material table.
void Gather(tz2::ExportState& s, bool animation, const std::string& scratch, std::vector<std::uint32_t>& table) {
  tz2::ExportOptions o;
  o.Scale = 100;
  o.ExportAnimation = animation;
  o.GenerateLOD = true;
  o.GenerateSkeletonLOD = true;
  o.AnimationQuality = 3;
  s.Reset(o);
  s.host = GetCOREInterface();
  tz2::GatherScene(s);
  tz2::CollectMaterials(s);
  ASSERT_TRUE(tz2::ReadFrameRange(s));
  tz2::BuildBoneList(s);
  tz2::ModelHeader header;
  tz2::BuildSurfaces(s, header);
  tz2::PruneBones(s);
  tz2::OrderBones(s);
  tz2::BuildParts(s);
  tz2::BuildBonePartRecords(s);
  tz2::BuildSkeletonLodMaps(s);
  tz2::BuildChunks(s);
  tz2::OutputFile file;
  ASSERT_TRUE(file.Create(scratch));
  tz2::WriteMaterialSection(file, s, table);
  file.Abandon();
}

// The section the exporter writes (the model checked first, then written).
std::vector<std::uint8_t> ExportedSection(tz2::ExportState& s, const std::vector<std::uint32_t>& table,
                                          const std::string& path) {
  EXPECT_TRUE(tz2::CheckMeshLimits(s));
  tz2::OutputFile file;
  EXPECT_TRUE(file.Create(path));
  tz2::ModelHeader header;
  EXPECT_TRUE(tz2::WriteLodMeshes(file, s, table, header));
  EXPECT_TRUE(file.Commit());
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mesh's vertices (as stored, inserted raw again) and faces.
GeneratedMesh Plain(const ProgressiveMesh& m) {
  GeneratedMesh g;
  for (std::uint32_t i = 0; i < m.VertexCount(); ++i) {
    const PmVertex& v = *m.Vertex(i);
    GenVertex x;
    x.position = v.position;
    x.normal = v.normal;
    std::copy(std::begin(v.uv), std::end(v.uv), x.uv);
    std::copy(std::begin(v.bones), std::end(v.bones), x.bones);
    std::copy(std::begin(v.weights), std::end(v.weights), x.weights);
    x.weightCount = v.weightCount;
    g.vertices.push_back(x);
  }
  for (std::uint32_t i = 0; i < m.FaceCount(); ++i) {
    const PmFace& f = *m.Face(i);
    g.faces.push_back({{f.corners[0]->index, f.corners[1]->index, f.corners[2]->index}, f.attributes, f.flag});
  }
  return g;
}

class SharedModelLevels : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ResetPlatform();
    ResetScene();
  }
  void TearDown() override {
    s_.Release();
    ResetScene();
  }
  PrivateHost host_;
  tz2::ExportState s_;
};

TEST_P(SharedModelLevels, ComeOffOneHistoryLikeTheLiteralReducer) {
  const std::string model = std::string(TZ2_MODELS_DIR) + "/" + GetParam();
  const Tz2Run r = host_.Tz2({"import", model, "-o", host_.Path("model.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string error;
  ASSERT_TRUE(LoadSceneFile(host_.Path("model.scene.json"), &error)) << error;

  for (const bool animation : {false, true}) {
    SCOPED_TRACE(animation ? "with animation and skeleton levels" : "static");
    std::vector<std::uint32_t> table;
    Gather(s_, animation, host_.Path("scratch.tz2"), table);
    const lod_oracle::Section literal = lod_oracle::WriteLodMeshes(s_, table);
    ASSERT_GT(literal.levels, 1) << "a model with levels";

    Gather(s_, animation, host_.Path("scratch.tz2"), table);
    ProgressiveMesh base;
    lod_oracle::FillBaseMesh(s_, table, base);
    const GeneratedMesh plain = Plain(base);
    ExpectLevelsOffOneHistory({GetParam(), plain, false}, Targets(base.FaceCount()));

    Gather(s_, animation, host_.Path("scratch.tz2"), table);
    EXPECT_TRUE(ExportedSection(s_, table, host_.Path("section.bin")) == literal.bytes);
  }
}

// The shared models that get levels (the large static one gets the base level alone).
INSTANTIATE_TEST_SUITE_P(Models, SharedModelLevels,
                         ::testing::Values("gltf/CesiumMan.glb", "fbx/animation_with_skeleton.fbx",
                                           "fbx/cubes_with_mirroring_and_pivot.fbx", "spider/spider.fbx",
                                           "spider/spider.obj", "x/BCN_Epileptic.X", "x/anim_test.x"));

}  // namespace
