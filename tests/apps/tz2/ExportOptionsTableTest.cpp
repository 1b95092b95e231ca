// The export options crossed with the scene features they act on, through `tz2 export` and the
// loaded plug-in module, each file read back: two-sided lighting on a two-sided and a one-sided
// material, levels and skeleton levels, animation on a skinned and a rigid mesh, hidden faces
// and a hidden node, selected objects only, and the scale. Unit tests set these up in fixtures;
// this is what a user runs.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "tests/apps/tz2/ExportRun.h"
#include "tests/support/SceneBuilder.h"

namespace {

// The scene: a skinned cloth (a 9 × 9 grid, 162 faces, two-sided material) on a two-bone
// skeleton whose upper bone moves and has BoneImportance 2; a rigid crate (12 faces, two of
// them hidden, one-sided material) off to the side and not selected; a hidden triangle. The
// skeleton, the cloth and the triangle are selected.
class ExportOptionsTable : public ExportRunTest {
 protected:
  void SetUp() override {
    ExportRunTest::SetUp();
    TheScene().SetAnimRangeFrames(0, 10);
    INode* root = build::Dummy("Bip01");
    INode* spine = build::Dummy("Bip01 Spine", root);
    build::PosKeys(spine, {{0, Point3(0, 0, 20)}, {10, Point3(0, 5, 20)}});
    spine->SetUserPropBuffer("BoneImportance = 2");
    StdMat* cloth = build::Material("Cloth", "cloth.tga");
    cloth->SetTwoSided(TRUE);
    StdMat* wood = build::Material("Wood", "wood.tga");
    INode* grid = build::MeshNode("Cloth", build::Grid(9));
    grid->SetMtl(cloth);
    std::vector<SkinVertex> skin;
    for (int v = 0; v < 100; ++v) skin.push_back(build::Rigid(v % 10 < 5 ? root : spine));
    build::Skin(grid, skin);
    Mesh box = TexturedBox();
    box.faces[0].SetHide(true);
    box.faces[1].SetHide(true);
    build::MeshNode("Crate", box, nullptr, Point3(200, 0, 0))->SetMtl(wood);
    INode* hidden = build::MeshNode("Hidden", build::Triangle(), nullptr, Point3(0, 200, 0));
    hidden->SetMtl(wood);
    hidden->Hide(TRUE);
    for (INode* n : {root, spine, grid, hidden}) TheScene().Select(n, false);
    SaveScene();
  }
};

struct Row {
  bool twoSided, lod, skeletonLod, animation, hidden, selectedOnly;
  float scale;
};

// The level count the levels' rule gives F faces: none below 170 faces or without levels; else
// levels of 80, 55, 30 and 10 % of the faces until one falls below 120 (raised to 120, the last),
// and a sixth of 120 faces.
int ExpectedLevels(std::uint32_t faces, bool lod) {
  if (!lod || faces < 170) return 1;
  const std::uint32_t percent[4] = {80, 55, 30, 10};
  for (int k = 0; k < 4; ++k)
    if (faces * percent[k] / 100 < 120) return k + 2;
  return 6;
}

std::vector<std::string> Flags(const Row& r) {
  char scale[32];
  std::snprintf(scale, sizeof scale, "%g", static_cast<double>(r.scale));
  return {r.twoSided ? "--two-sided" : "--one-sided",
          r.lod ? "--lod" : "--no-lod",
          r.skeletonLod ? "--skeleton-lod" : "--no-skeleton-lod",
          r.animation ? "--animation" : "--no-animation",
          r.hidden ? "--hidden" : "--no-hidden",
          r.selectedOnly ? "--selected-only" : "--all",
          "--scale", scale, "--no-preview", "--yes"};
}

int BoneIndex(const tz2::AnimationSection& a, const std::string& name) {
  for (std::size_t i = 0; i < a.bones.size(); ++i)
    if (a.bones[i].name == name) return static_cast<int>(i);
  return -1;
}

TEST_F(ExportOptionsTable, EachOptionActsOnTheFeaturesItConcerns) {
  const Row rows[] = {
      // two-sided, levels, skeleton levels, animation, hidden, selected only, scale
      {true, true, true, true, false, true, 100},
      {false, true, true, true, false, true, 100},
      {true, false, true, true, false, true, 100},
      {true, true, false, true, false, true, 100},
      {true, true, true, false, false, true, 100},
      {true, true, true, true, true, false, 100},
      {true, true, true, true, true, true, 100},
      {false, true, false, true, false, false, 100},
      {true, true, true, true, false, true, 50},
      {false, false, false, false, true, false, 250},
  };
  for (const Row& row : rows) {
    const std::vector<std::string> flags = Flags(row);
    std::string described;
    for (const std::string& f : flags) described += f + " ";
    SCOPED_TRACE(described);
    const Tz2Run r = Export(flags);
    ASSERT_EQ(r.status, 0) << r.err;
    const tz2::Tz2File f = Read();

    // Faces: the cloth's 162, twice with two-sided lighting; the crate's 10 visible faces unless
    // only selected objects go; the hidden triangle with hidden objects.
    const std::uint32_t faces = 162 * (row.twoSided ? 2 : 1) + (row.selectedOnly ? 0 : 10) + (row.hidden ? 1 : 0);
    EXPECT_EQ(BaseTriangles(f), faces);
    EXPECT_EQ(f.header.meshLevelCount, ExpectedLevels(faces, row.lod));
    EXPECT_EQ((f.header.flags & tz2::kFlagTwoSidedLighting) != 0, row.twoSided);
    EXPECT_EQ(f.header.frameCount, row.animation ? 11 : 0);
    EXPECT_EQ(f.materials.names.size(), row.selectedOnly && !row.hidden ? 1u : 2u);

    // The scale: the crate reaches x = 205 in the host, the cloth 90.
    const float reach = (row.selectedOnly ? 90.0f : 205.0f) * row.scale / 100.0f;
    EXPECT_NEAR(f.header.boundsMax[0], reach, 1e-3f * row.scale);
    float furthest = -1e9f;
    for (const tz2::MeshBaseBatch& b : f.meshes.batches)
      for (const tz2::MeshVertex& v : b.vertices) furthest = std::max(furthest, v.position[0]);
    EXPECT_NEAR(furthest, reach, 1e-3f * row.scale);

    // Skinning: with animation the cloth's vertices follow both bones; without it every
    // vertex has one weight on palette {0}.
    std::size_t twoBonePalettes = 0;
    for (const tz2::MeshBaseBatch& b : f.meshes.batches) {
      if (!row.animation) {
        EXPECT_LE(b.skinClass, 1);
        EXPECT_EQ(b.header.paletteCount, 1);
        EXPECT_EQ(b.header.palette[0], 0);
      }
      if (b.header.paletteCount >= 2) ++twoBonePalettes;
    }
    EXPECT_EQ(twoBonePalettes > 0, row.animation);

    // Skeleton levels: the spine (importance 2) follows its parent from row 2 on only with
    // skeleton levels; row 5 maps every bone to its root.
    ASSERT_EQ(f.animation.decoded, row.animation);
    if (row.animation) {
      const int root = BoneIndex(f.animation, "Bip01"), spine = BoneIndex(f.animation, "Bip01 Spine");
      ASSERT_GE(root, 0);
      ASSERT_GE(spine, 0);
      for (int level = 0; level < 6; ++level) {
        const int expected = level == 5 || (row.skeletonLod && level >= 2) ? root : spine;
        EXPECT_EQ(f.animation.maps[static_cast<std::size_t>(level)][static_cast<std::size_t>(spine)], expected)
            << "row " << level;
      }
    }
  }
}

}  // namespace
