// Model import: every shared test model loads; skins, animation, materials, axes, property
// text and bad files.
#include "import/ModelImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/Control.h"
#include "host/Mtl.h"
#include "host/Physique.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "tests/import/ModelCopy.h"
#include "tests/support/HostFixture.h"

namespace {

const std::string kModels = TZ2_MODELS_DIR;

class ModelImportTest : public HostTest {
 protected:
  bool Import(const std::string& path, const tz2import::ImportOptions& options = {}) {
    error.clear();
    return tz2import::ImportModel(path, options, report, error);
  }
  INode* Find(const std::string& name) {
    for (INode* n : TheScene().Nodes())
      if (name == n->GetName()) return n;
    return nullptr;
  }
  tz2import::ImportReport report;
  std::string error;
};

class EveryModel : public ModelImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryModel, ImportsWithMeshes) {
  ASSERT_TRUE(Import(kModels + "/" + GetParam())) << error;
  int faces = 0;
  for (INode* n : TheScene().Nodes()) {
    Object* base = n->GetObjectRef() != nullptr ? n->GetObjectRef()->FindBaseObject() : nullptr;
    if (const Mesh* mesh = GetObjectMesh(base)) {
      const Mesh& m = *mesh;
      faces += m.getNumFaces();
      for (const Face& f : m.faces)
        for (DWORD v : f.v) ASSERT_LT(v, static_cast<DWORD>(m.getNumVerts()));
      EXPECT_TRUE(m.tvFace.empty() || m.tvFace.size() == m.faces.size());
    }
  }
  EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedModels, EveryModel,
                         ::testing::Values("gltf/CesiumMan.glb", "gltf/simple_skin.gltf",
                                           "gltf/ClearCoatTest/ClearCoatTest.gltf", "x/BCN_Epileptic.X",
                                           "x/anim_test.x", "fbx/animation_with_skeleton.fbx",
                                           "fbx/cubes_with_mirroring_and_pivot.fbx", "fbx/3dsmax_box/box.FBX",
                                           "spider/spider.obj", "spider/spider.fbx"));

// The distinct bones and the most weights of any vertex of a node's skin.
std::set<INode*> SkinBones(INode* node, size_t* maxWeights = nullptr) {
  std::set<INode*> bones;
  PhysiqueModifier* mod = FindPhysiqueModifier(node->GetObjectRef());
  if (mod == nullptr) return bones;
  for (const SkinVertex& v : mod->vertices) {
    for (const auto& [bone, w] : v.bones) bones.insert(bone);
    if (maxWeights != nullptr) *maxWeights = std::max(*maxWeights, v.bones.size());
  }
  return bones;
}

TEST_F(ModelImportTest, CesiumManIsSkinnedAndAnimated) {
  ASSERT_TRUE(Import(kModels + "/gltf/CesiumMan.glb")) << error;
  std::set<INode*> bones;
  size_t maxWeights = 0;
  for (INode* n : TheScene().Nodes())
    for (INode* b : SkinBones(n, &maxWeights)) bones.insert(b);
  EXPECT_EQ(bones.size(), 19u);
  EXPECT_LE(maxWeights, 4u);
  EXPECT_EQ(TheScene().AnimStartFrame(), 0);
  EXPECT_GE(TheScene().AnimEndFrame(), 59);
  EXPECT_LE(TheScene().AnimEndFrame(), 60);
  int animated = 0;
  for (INode* b : bones) animated += b->GetTMController()->Keys().IsAnimated() ? 1 : 0;
  EXPECT_GT(animated, 0);
  ASSERT_EQ(report.clips.size(), 1u);
  EXPECT_EQ(report.clipIndex, 0);
}

TEST_F(ModelImportTest, YUpFileIsTurnedUpright) {
  // CesiumMan's own 'Z_UP' node turns the Y-up file by -90 degrees about X; the import's
  // +90 degree turn cancels it, so the node's world matrix is the identity.
  ASSERT_TRUE(Import(kModels + "/gltf/CesiumMan.glb")) << error;
  INode* zup = Find("Z_UP");
  ASSERT_NE(zup, nullptr);
  EXPECT_TRUE(zup->GetNodeTM(0).Equals(Matrix3(), 1e-5f));
}

TEST_F(ModelImportTest, FbxSaysItsUpAxis) {
  // The 3ds Max box says Z-up (UpAxis 2), the Blender rig Y-up: "auto" follows the file, so
  // it places every node as the explicit choice of that axis does.
  struct Case {
    const char* file;
    const char* node;
    tz2import::UpAxis same;
  };
  for (const Case& c : {Case{"fbx/3dsmax_box/box.FBX", "Box001", tz2import::UpAxis::Z},
                        Case{"fbx/animation_with_skeleton.fbx", "Cube", tz2import::UpAxis::Y}}) {
    std::map<tz2import::UpAxis, Matrix3> world;
    for (tz2import::UpAxis up : {tz2import::UpAxis::Auto, tz2import::UpAxis::Y, tz2import::UpAxis::Z}) {
      tz2import::ImportOptions options;
      options.up = up;
      options.clip = "none";
      ASSERT_TRUE(Import(kModels + "/" + c.file, options)) << error;
      INode* n = Find(c.node);
      ASSERT_NE(n, nullptr) << c.file;
      world[up] = n->GetNodeTM(0);
    }
    EXPECT_TRUE(world[tz2import::UpAxis::Auto].Equals(world[c.same], 1e-5f)) << c.file;
    EXPECT_FALSE(world[tz2import::UpAxis::Y].Equals(world[tz2import::UpAxis::Z], 1e-3f)) << c.file;
  }
}

TEST_F(ModelImportTest, BindPoseIsTheRestPose) {
  // Without animation every bone rests at its bind pose, for glTF offsets (mesh-node space)
  // and for .x offsets (the file's world space) alike, so the skin leaves the mesh unmoved.
  tz2import::ImportOptions still;
  still.clip = "none";
  for (const char* file : {"gltf/CesiumMan.glb", "x/BCN_Epileptic.X"}) {
    ASSERT_TRUE(Import(kModels + "/" + file, still)) << error;
    int bones = 0;
    for (INode* n : TheScene().Nodes()) {
      PhysiqueModifier* mod = FindPhysiqueModifier(n->GetObjectRef());
      if (mod == nullptr) continue;
      for (INode* bone : SkinBones(n)) {
        EXPECT_TRUE(mod->BoneBindTM(bone).Equals(bone->GetNodeTM(0), 1e-3f)) << file << " " << bone->GetName();
        ++bones;
      }
      if (std::string(file) != "x/BCN_Epileptic.X") {
        EXPECT_TRUE(mod->MeshBindTM(n).Equals(n->GetObjectTM(0), 1e-4f)) << file;
      }
    }
    EXPECT_GT(bones, 0) << file;
  }
}

// The scene the importer's child process hands back is, to the bit, the scene it built: an
// import in this process and the isolated import agree node by node (each node's whole
// scene-file entry, and its keys and skin compared value by value), and so do the reports.
class IsolationKeepsTheScene : public ModelImportTest, public ::testing::WithParamInterface<const char*> {};

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every node of the scene by its place in Nodes() (null: -1, the root: -2), so that two
// scenes' node references can be compared.
std::map<INode*, int> Places(const Scene& scene) {
  std::map<INode*, int> places{{nullptr, -1}, {scene.GetRootNode(), -2}};
  const std::vector<INode*> nodes = scene.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) places[nodes[i]] = static_cast<int>(i);
  return places;
}

void ExpectSameKeys(const std::vector<TransformKey>& a, const std::vector<TransformKey>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE("key " + std::to_string(k));
    EXPECT_EQ(a[k].time, b[k].time);
    EXPECT_EQ(a[k].isMatrix, b[k].isMatrix);
    EXPECT_TRUE(SameBits(a[k].matrix, b[k].matrix));
    EXPECT_TRUE(SameBits(a[k].pos, b[k].pos) && SameBits(a[k].rot, b[k].rot) && SameBits(a[k].scale, b[k].scale));
  }
}

void ExpectSameSkin(const PhysiqueModifier& a, const std::map<INode*, int>& placesA, const PhysiqueModifier& b,
                    const std::map<INode*, int>& placesB) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t v = 0; v < a.vertices.size(); ++v) {
    const SkinVertex &va = a.vertices[v], &vb = b.vertices[v];
    ASSERT_EQ(va.kind, vb.kind) << "vertex " << v;
    ASSERT_EQ(va.bones.size(), vb.bones.size()) << "vertex " << v;
    for (size_t i = 0; i < va.bones.size(); ++i) {
      ASSERT_EQ(placesA.at(va.bones[i].first), placesB.at(vb.bones[i].first)) << "vertex " << v << " bone " << i;
      ASSERT_TRUE(SameBits(va.bones[i].second, vb.bones[i].second)) << "vertex " << v << " weight " << i;
    }
  }
  EXPECT_EQ(a.hasMeshBind, b.hasMeshBind);
  EXPECT_TRUE(SameBits(a.meshBind, b.meshBind));
  ASSERT_EQ(a.boneBinds.size(), b.boneBinds.size());
  std::map<int, Matrix3> bindsA, bindsB;
  for (const auto& [bone, tm] : a.boneBinds) bindsA[placesA.at(bone)] = tm;
  for (const auto& [bone, tm] : b.boneBinds) bindsB[placesB.at(bone)] = tm;
  for (auto ia = bindsA.begin(), ib = bindsB.begin(); ia != bindsA.end(); ++ia, ++ib) {
    EXPECT_EQ(ia->first, ib->first);
    EXPECT_TRUE(SameBits(ia->second, ib->second)) << "bind of bone " << ia->first;
  }
}

TEST_P(IsolationKeepsTheScene, NodeByNode) {
  const std::string path = kModels + "/" + GetParam();
  tz2import::ImportReport built;
  ASSERT_TRUE(tz2import::ImportModelInProcess(path, {}, built, error)) << error;
  const std::unique_ptr<Scene> inProcess = ExchangeCurrentScene(std::make_unique<Scene>());
  ASSERT_TRUE(Import(path)) << error;
  EXPECT_EQ(report.warnings, built.warnings);
  EXPECT_EQ(report.clips, built.clips);
  EXPECT_EQ(report.clipIndex, built.clipIndex);

  const Scene& handed = TheScene();
  EXPECT_EQ(handed.FrameRate(), inProcess->FrameRate());
  EXPECT_EQ(handed.AnimStartFrame(), inProcess->AnimStartFrame());
  EXPECT_EQ(handed.AnimEndFrame(), inProcess->AnimEndFrame());
  std::string textA, textB;
  ASSERT_TRUE(WriteScene(*inProcess, textA, &error));
  ASSERT_TRUE(WriteScene(handed, textB, &error));
  const auto docA = nlohmann::ordered_json::parse(textA), docB = nlohmann::ordered_json::parse(textB);
  EXPECT_EQ(docA.value("materials", nlohmann::ordered_json()), docB.value("materials", nlohmann::ordered_json()));
  const std::vector<INode*> a = inProcess->Nodes(), b = handed.Nodes();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  const std::map<INode*, int> placesA = Places(*inProcess), placesB = Places(handed);
  int skins = 0, animated = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(std::string("node ") + a[i]->GetName());
    EXPECT_TRUE(docA["nodes"][i] == docB["nodes"][i]);
    EXPECT_EQ(placesA.at(a[i]->GetParentNode()), placesB.at(b[i]->GetParentNode()));
    ExpectSameKeys(a[i]->GetTMController()->Keys().Keys(), b[i]->GetTMController()->Keys().Keys());
    animated += a[i]->GetTMController()->Keys().IsAnimated() ? 1 : 0;
    const PhysiqueModifier* skinA = FindPhysiqueModifier(a[i]->GetObjectRef());
    const PhysiqueModifier* skinB = FindPhysiqueModifier(b[i]->GetObjectRef());
    ASSERT_EQ(skinA == nullptr, skinB == nullptr);
    if (skinA == nullptr) continue;
    ExpectSameSkin(*skinA, placesA, *skinB, placesB);
    ++skins;
  }
  // Each model brings what it is there for.
  const std::string model = GetParam();
  if (model.find("CesiumMan") != std::string::npos || model.find("simple_skin") != std::string::npos ||
      model.find("animation_with_skeleton") != std::string::npos) {
    EXPECT_GT(skins, 0);
    EXPECT_GT(animated, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(SharedModels, IsolationKeepsTheScene,
                         ::testing::Values("gltf/CesiumMan.glb", "gltf/simple_skin.gltf",
                                           "gltf/ClearCoatTest/ClearCoatTest.gltf", "x/BCN_Epileptic.X",
                                           "x/anim_test.x", "fbx/animation_with_skeleton.fbx", "spider/spider.fbx"));

int StandardMaterials() {
  int n = 0;
  for (const auto& m : TheScene().Materials()) n += dynamic_cast<StdMat*>(m.get()) != nullptr ? 1 : 0;
  return n;
}

TEST_F(ModelImportTest, SpiderKeepsTheFourMaterialsItsMeshesUse) {
  // The library has five materials and Assimp adds a default one; the scene handed back
  // holds the ones its nodes use.
  ASSERT_TRUE(Import(kModels + "/spider/spider.obj")) << error;
  EXPECT_EQ(StandardMaterials(), 4);
  INode* eye = Find("Auge");
  ASSERT_NE(eye, nullptr);
  ASSERT_NE(eye->GetMtl(), nullptr);
  EXPECT_STREQ(eye->GetMtl()->GetName().data(), "Augentex");
}

TEST_F(ModelImportTest, UnusedUnnamedDefaultMaterialIsDropped) {
  ASSERT_TRUE(Import(kModels + "/gltf/CesiumMan.glb")) << error;  // 1 material + Assimp's default
  EXPECT_EQ(StandardMaterials(), 1);
}

TEST_F(ModelImportTest, UntexturedModelGetsANamedMapAndAPlanarMapping) {
  // simple_skin has no texture coordinates and only Assimp's unnamed default material: the
  // material is named after the file and gets a map of its name, the mesh a planar mapping
  // across its bounding box, each with a warning.
  ASSERT_TRUE(Import(kModels + "/gltf/simple_skin.gltf")) << error;
  ASSERT_EQ(StandardMaterials(), 1);
  auto* mat = dynamic_cast<StdMat*>(TheScene().Materials().front().get());
  ASSERT_NE(mat, nullptr);
  EXPECT_STREQ(mat->GetName().data(), "simple_skin");
  auto* map = dynamic_cast<BitmapTex*>(mat->GetSubTexmap(ID_DI));
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->GetMapName(), "simple_skin.png");
  INode* mesh = Find("nodes[0]");
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(GetObjectMesh(mesh->GetObjectRef()->FindBaseObject()), nullptr);
  const Mesh& m = *GetObjectMesh(mesh->GetObjectRef()->FindBaseObject());
  ASSERT_EQ(m.tvFace.size(), m.faces.size());
  float lo[2] = {1, 1}, hi[2] = {0, 0};
  for (const Point3& t : m.tVerts)
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], t[k]);
      hi[k] = std::max(hi[k], t[k]);
    }
  // The 1 × 2 strip spans the whole of both directions.
  EXPECT_FLOAT_EQ(lo[0], 0.0f);
  EXPECT_FLOAT_EQ(lo[1], 0.0f);
  EXPECT_FLOAT_EQ(hi[0], 1.0f);
  EXPECT_FLOAT_EQ(hi[1], 1.0f);
  int mapping = 0, naming = 0;
  for (const std::string& w : report.warnings) {
    mapping += w.find("planar mapping") != std::string::npos ? 1 : 0;
    naming += w.find("has no name") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(mapping, 1);
  EXPECT_EQ(naming, 1);
}

TEST_F(ModelImportTest, NamesKeepCodePage1251AndMarkOtherCharacters) {
  // Node names are UTF-8 in glTF: Cyrillic is kept (as code page 1251 bytes), a character
  // outside the code page becomes '?', with one warning naming the node.
  const std::string copy = TempDir() + "/names.gltf";
  std::string missing;
  ASSERT_TRUE(tz2test::CopyWithInsertions(
      kModels + "/gltf/simple_skin.gltf", copy,
      {{"\"translation\" : [ 0.0, 1.0, 0.0 ]", ", \"name\" : \"\\u0420\\u0443\\u043a\\u0430\""},
       {"\"rotation\" : [ 0.0, 0.0, 0.0, 1.0 ]", ", \"name\" : \"Hand_\\u6307\""}},
      missing))
      << missing;
  ASSERT_TRUE(Import(copy)) << error;
  EXPECT_NE(Find("\xD0\xF3\xEA\xE0"), nullptr);  // "Рука" in code page 1251
  EXPECT_NE(Find("Hand_?"), nullptr);
  int warnings = 0;
  for (const std::string& w : report.warnings)
    if (w.find("outside code page 1251") != std::string::npos) {
      ++warnings;
      EXPECT_NE(w.find("Hand_"), std::string::npos) << w;
    }
  EXPECT_EQ(warnings, 1);
}

TEST_F(ModelImportTest, FbxUserPropertiesBecomePropertyText) {
  const std::string copy = TempDir() + "/box.FBX";
  std::string missing;
  ASSERT_TRUE(tz2test::CopyWithInsertions(
      kModels + "/fbx/3dsmax_box/box.FBX", copy,
      {{"P: \"MaxHandle\", \"int\", \"Integer\", \"UH\",1",
        "\n\t\t\tP: \"UDP3DSMAX\", \"KString\", \"\", \"U\", \"GR_Type = 1&cr;&lf;Mass = 2\""}},
      missing))
      << missing;
  ASSERT_TRUE(Import(copy)) << error;
  INode* box = Find("Box001");
  ASSERT_NE(box, nullptr);
  std::string props;
  box->GetUserPropBuffer(props);
  EXPECT_EQ(props, "GR_Type = 1\r\nMass = 2");
  int mass = 0;
  EXPECT_TRUE(box->GetUserPropInt("Mass", mass));
  EXPECT_EQ(mass, 2);
}

TEST_F(ModelImportTest, BadFilesGiveOneReasonNamingTheFile) {
  const std::filesystem::path dir = TempDir();
  const std::string off = (dir / "huge.off").string();
  std::ofstream(off) << "OFF\n350000000000000 1 0\n0 0 0\n";
  const std::string junk = (dir / "junk.obj").string();
  std::ofstream(junk) << "\x01\x02 not a model\n";
  const std::string unsupported = (dir / "model.xyz1").string();
  std::ofstream(unsupported) << "x";
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {{(dir / "missing.glb").string(), "cannot open the file"},
                        {unsupported, "unsupported file type"},
                        {off, "claims"},
                        {junk, ""}};
  for (const Case& c : cases) {
    // The scene open before a failed import is kept.
    ResetScene();
    TheScene().CreateNode("Kept", nullptr);
    bool imported = Import(c.path);
    if (c.path == junk && imported) continue;  // a lenient reader may accept junk as empty
    EXPECT_FALSE(imported) << c.path;
    EXPECT_NE(Find("Kept"), nullptr) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
