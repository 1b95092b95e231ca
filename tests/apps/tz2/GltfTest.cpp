// tz2 gltf end to end: files the staged tz2 exported and converted are valid glTF for the
// Khronos validator, show the host's scene turned Y-up (positions at sampled frames of a
// skinned animation, outward triangles), and give CesiumMan back after export and conversion.
#include <gtest/gtest.h>

#include <assimp/scene.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "TZ2_Export/format/Tz2Reader.h"
#include "host/Control.h"
#include "host/INode.h"
#include "host/Object.h"
#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "tests/apps/tz2/PosedModel.h"
#include "tests/apps/tz2/SceneExport.h"
#include "tests/support/PrivateHost.h"
#include "tests/support/SceneBuilder.h"

namespace {

namespace fs = std::filesystem;

// Runs the Khronos glTF validator (tools/gltf-validator, installed by scripts/deps.sh).
void ExpectValidGltf(const std::string& file) {
  const fs::path validator = TZ2_GLTF_VALIDATOR;
  ASSERT_TRUE(fs::exists(validator.parent_path() / "node_modules" / "gltf-validator"))
      << "the glTF validator is not installed in " << validator.parent_path() << ": run scripts/deps.sh";
  const Tz2Run r = RunProgram(TZ2_NODE, {validator.string(), file});
  EXPECT_EQ(r.status, 0) << "node " << TZ2_NODE << ": " << r.out << r.err;
  EXPECT_NE(r.out.find(": 0 errors"), std::string::npos) << r.out << r.err;
}

using GltfTest = SceneExportTest;

// The node's mesh at t in world space, turned to glTF's Y-up frame: (x, y, z) -> (x, z, −y).
std::vector<Vec3f> HostWorldYUp(INode* node, int frame) {
  const TimeValue t = frame * GetTicksPerFrame();
  Mesh* mesh = GetObjectMesh(node->EvalWorldState(t).obj);
  const Matrix3 tm = node->GetObjTMAfterWSM(t);
  std::vector<Vec3f> out;
  for (const Point3& v : mesh->verts) {
    const Point3 w = v * tm;
    out.push_back({w.x, w.z, -w.y});
  }
  return out;
}

// The largest distance from a point of `a` to the nearest point of `b`.
float FarthestNearest(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
  const std::vector<std::size_t> nearest = NearestOf(a, b);
  float worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, Distance(a[i], b[nearest[i]]));
  return worst;
}

// Six times the signed volume the triangles enclose: positive when they face outward.
double SignedVolume(const std::vector<Vec3f>& p, const std::vector<std::array<std::size_t, 3>>& triangles) {
  double v = 0;
  for (const auto& t : triangles) {
    const Vec3f &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v;
}

TEST_F(GltfTest, SkinnedAnimationShowsTheHostSceneTurnedYUp) {
  const int frames = 10;
  TheScene().SetAnimRangeFrames(0, frames - 1);
  INode* hip = build::Dummy("Hip");
  INode* arm = build::Dummy("Arm", hip);
  Animate(hip, frames, [](int f) {
    return std::make_pair(Point3(f * 1.0f, f * 0.5f, 0.0f), Quat(RotateZMatrix(f * 0.1f)));
  });
  Animate(arm, frames, [](int f) { return std::make_pair(Point3(0, 0, 10), Quat(RotateYMatrix(f * 0.15f))); });
  INode* body = build::MeshNode("Body", TexturedBox(10), nullptr, Point3(0, 0, 10));
  body->SetMtl(build::Material("Skin", "skin.png"));
  std::vector<SkinVertex> skin;
  for (const Point3& v : GetObjectMesh(body->GetObjectRef())->verts)
    skin.push_back(v.z < 0 ? build::Rigid(hip) : build::Rigid(arm));
  build::Skin(body, skin);

  Export("body.tz2", {"--animation", "--quality", "5", "--no-lod"});
  Convert("body.tz2", "body.glb");
  ExpectValidGltf(Path("body.glb"));
  const PosedModel gltf(Path("body.glb"));
  ASSERT_TRUE(gltf.Ok()) << gltf.Error();

  const std::vector<Vec3f> first = gltf.At(0.0);
  const std::vector<Vec3f> hostFirst = HostWorldYUp(body, 0);
  ASSERT_FALSE(first.empty());
  const std::vector<std::size_t> match = NearestOf(first, hostFirst);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_LT(Distance(first[i], hostFirst[match[i]]), 0.001f) << i;
  // The box encloses 1000 cubic units with its triangles facing outward.
  EXPECT_NEAR(SignedVolume(first, gltf.Triangles()) / 6.0, 1000.0, 1.0);

  for (int f : {3, 6, 9}) {
    SCOPED_TRACE(f);
    const std::vector<Vec3f> posed = gltf.At(f / 30.0);
    const std::vector<Vec3f> host = HostWorldYUp(body, f);
    for (std::size_t i = 0; i < posed.size(); ++i) EXPECT_LT(Distance(posed[i], host[match[i]]), 0.02f) << i;
  }
}

// A grid of n × n quads over a gentle bump: enough faces for several levels of detail.
Mesh Grid(int n, float size) {
  Mesh m;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      const float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
      m.verts.push_back(Point3(u * size, v * size, std::sin(u * 3.1f) * std::sin(v * 3.1f) * size * 0.3f));
      m.tVerts.push_back(Point3(u, v, 0));
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const DWORD a = static_cast<DWORD>(y * (n + 1) + x), b = a + 1, c = a + static_cast<DWORD>(n) + 1, d = c + 1;
      for (const auto& f : {std::array<DWORD, 3>{a, b, d}, std::array<DWORD, 3>{d, c, a}}) {
        m.faces.emplace_back();
        m.faces.back().setVerts(f[0], f[1], f[2]);
        m.faces.back().smGroup = 1;
        m.tvFace.emplace_back();
        m.tvFace.back().setTVerts(f[0], f[1], f[2]);
      }
    }
  return m;
}

TEST_F(GltfTest, TwoSidedHitMeshesAndLevelsConvertToValidFiles) {
  TheScene().SetAnimRangeFrames(0, 4);
  INode* root = build::Dummy("Root");
  INode* cloth = build::MeshNode("Cloth", Grid(14, 100.0f));
  StdMat* material = build::Material("Cloth", "cloth.png");
  material->SetTwoSided(TRUE);
  cloth->SetMtl(material);
  build::Skin(cloth, std::vector<SkinVertex>(GetObjectMesh(cloth->GetObjectRef())->verts.size(), build::Rigid(root)));
  build::MeshNode("HIT_1", build::Box(20), root, Point3(50, 50, 10));
  Export("cloth.tz2", {"--animation", "--two-sided", "--lod"});
  Convert("cloth.tz2", "cloth.glb");
  Convert("cloth.tz2", "levels.gltf", {"--all-levels"});
  Convert("cloth.tz2", "lod2.glb", {"--level", "2", "--no-animation"});
  for (const char* name : {"cloth.glb", "levels.gltf", "lod2.glb"}) {
    SCOPED_TRACE(name);
    ExpectValidGltf(Path(name));
  }
  tz2::Tz2File file;
  std::string error;
  ASSERT_TRUE(tz2::ReadTz2File(Path("cloth.tz2"), file, error)) << error;
  ASSERT_GE(file.header.meshLevelCount, 3);
  EXPECT_EQ(file.header.flags & tz2::kFlagTwoSidedLighting, tz2::kFlagTwoSidedLighting);
  ASSERT_EQ(file.hitMeshes.size(), 1u);

  // Every level is a node of its own; LOD0 lists the others through MSFT_lod.
  const std::string json = host_.Read("levels.gltf");
  const std::string last = "\"LOD" + std::to_string(file.header.meshLevelCount - 1) + "\"";
  for (const std::string& name : {std::string("\"LOD0\""), last, std::string("\"MSFT_lod\""), std::string("\"lodDistance\"")})
    EXPECT_NE(json.find(name), std::string::npos) << name;
  const PosedModel lod2(Path("lod2.glb"));
  const PosedModel base(Path("cloth.glb"));
  ASSERT_TRUE(lod2.Ok() && base.Ok());
  EXPECT_LT(lod2.Triangles().size(), base.Triangles().size());
  bool named = false;
  for (unsigned i = 0; i < base.Scene()->mNumMaterials; ++i) named |= base.Scene()->mMaterials[i]->GetName() == aiString("CLOTH");
  EXPECT_TRUE(named);

  const Tz2Run missing = host_.Tz2({"gltf", Path("cloth.tz2"), "-o", Path("x.glb"), "--level", "7"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("LOD 7 does not exist"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(Path("x.glb")));
}

TEST_F(GltfTest, ExampleSceneConvertsToAValidFile) {
  const Tz2Run r = host_.Tz2({"export", TZ2_SOURCE_DIR "/examples/crate.scene.json", "-o", Path("crate.tz2"),
                               "--no-preview", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  Convert("crate.tz2", "crate.glb");
  ExpectValidGltf(Path("crate.glb"));
}

TEST_F(GltfTest, CesiumManComesBackAfterExportAndConversion) {
  const std::string model = TZ2_MODELS_DIR "/gltf/CesiumMan.glb";
  const Tz2Run r = host_.Tz2({"export", model, "-o", Path("cesium.tz2"), "--no-preview", "--all", "--animation",
                               "--lod", "--quality", "5", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  Convert("cesium.tz2", "cesium.glb");
  Convert("cesium.tz2", "cesium-levels.glb", {"--all-levels"});
  ExpectValidGltf(Path("cesium.glb"));
  ExpectValidGltf(Path("cesium-levels.glb"));

  const PosedModel original(model), converted(Path("cesium.glb"));
  ASSERT_TRUE(original.Ok()) << original.Error();
  ASSERT_TRUE(converted.Ok()) << converted.Error();
  // The two shapes at each frame, each point to the nearest point of the other (vertices are
  // welded and split differently, and parts of the figure touch, so there is no fixed pairing).
  // The figure is about 1.5 units tall; the export keeps three weights per vertex in steps
  // of 1/255 and compresses the tracks, which moves vertices by up to a few centimetres.
  for (int f : {0, 10, 25, 40, 59}) {
    SCOPED_TRACE(f);
    const std::vector<Vec3f> a = converted.At(f / 30.0), b = original.At(f / 30.0);
    ASSERT_FALSE(a.empty());
    EXPECT_LT(FarthestNearest(a, b), f == 0 ? 0.005f : 0.05f);
    EXPECT_LT(FarthestNearest(b, a), f == 0 ? 0.005f : 0.05f);
  }
}

}  // namespace
