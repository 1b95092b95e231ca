// Skin: the skin bones of Physique and plain meshes, raw weights, the deformable flag, the
// release of every Physique interface, and the host's rigid-deformation setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TZ2_Export/scene/Surfaces.h"
#include "TZ2_Export/shell/ExportDriver.h"
#include "TZ2_Export/skeleton/Skin.h"
#include "host/Physique.h"
#include "tests/TZ2_Export/scene/SceneFixture.h"
#include "tests/support/Cp1251Text.h"

namespace tz2 {
namespace {

using Strings = std::vector<std::string>;

class SkinTest : public SceneFixture {
 protected:
  // A mesh of n vertices (triangles over them) with texture coordinates.
  static Mesh Vertices(int n) {
    Mesh m;
    // The y coordinate i*i%7 keeps the vertices from lying on one line; for i = 3 it is 9 % 7 = 2.
    // Only full triples get a face, so Vertices(4) makes one face over 0..2 and leaves vertex 3
    // without one.
    for (int i = 0; i < n; ++i) m.verts.push_back(Point3(float(i), float(i * i % 7), 0));
    for (int i = 0; i + 2 < n; i += 3) {
      m.faces.emplace_back();
      m.faces.back().setVerts(DWORD(i), DWORD(i + 1), DWORD(i + 2));
    }
    return m;
  }
  static std::vector<std::pair<std::uint32_t, float>> Pairs(const std::vector<WeightPair>& w) {
    std::vector<std::pair<std::uint32_t, float>> out;
    // Turns each WeightPair into a std::pair so that EXPECT_EQ can compare whole lists and print
    // them when they differ.
    for (const WeightPair& p : w) out.emplace_back(p.bone, p.weight);
    return out;
  }
};

TEST_F(SkinTest, PhysiqueBonesComeInTheOrderTheVerticesFirstNameThem) {
  INode* a = build::Dummy("A");
  INode* b = build::Dummy("B");
  INode* c = build::Dummy("C");
  INode* mesh = build::MeshNode("Body", Vertices(6));
  // Bones are first named in the order B, A, then C through the blended fourth vertex, before the
  // rigid C vertex. So the expected skin order is B, A, C, and the repeated vertices add nothing.
  build::Skin(mesh, {build::Rigid(b), build::Rigid(a), build::Rigid(b), build::Blended({{c, 0.5f}, {a, 0.5f}}),
                     build::Rigid(c), build::Rigid(a)});
  ASSERT_NE(FindPhysique(mesh), nullptr);
  NodeList skin;
  // Clearing the log first leaves only AddSkinBones' own trace for the comparison below.
  ClearTraceLog();
  AddSkinBones(s, mesh, skin);
  EXPECT_EQ(Names(skin), (Strings{"B", "A", "C"}));
  // Each bone name is traced once, when it is first added: three names for six vertices.
  EXPECT_EQ(TraceText(), " Got physique modifier Got physique export interface Got physique context export interfaceB\nA\nC\n");
  EXPECT_FALSE(s.deformableVerticesFound);
  // Every Physique interface that AddSkinBones obtained must have been released again by the time
  // it returns.
  EXPECT_EQ(PhysiqueOpenInterfaces().Total(), 0);
}

TEST_F(SkinTest, BlendedVertexNamingABoneTwiceSumsItsWeights) {
  INode* a = build::Dummy("A");
  INode* b = build::Dummy("B");
  INode* mesh = build::MeshNode("Body", Vertices(3));
  // Vertex 0 names A twice at 0.25; vertex 2 is rigid to a null bone.
  build::Skin(mesh, {build::Blended({{a, 0.25f}, {b, 0.5f}, {a, 0.25f}}), build::Rigid(b), build::Rigid(nullptr)});
  NodeList bones;
  bones.Append(b);
  bones.Append(a);
  // Indices point into `bones`, so B is 0 and A is 1. A's 0.25 + 0.25 becomes 0.5 at index 1,
  // listed first because the vertex names A first.
  EXPECT_EQ(Pairs(RawWeights(mesh, 0, bones)), (std::vector<std::pair<std::uint32_t, float>>{{1, 0.5f}, {0, 0.5f}}));
  EXPECT_EQ(Pairs(RawWeights(mesh, 1, bones)), (std::vector<std::pair<std::uint32_t, float>>{{0, 1.0f}}));
  EXPECT_TRUE(RawWeights(mesh, 2, bones).empty());   // a missing bone gives no weight
  // Vertex 99 is past the three vertices of the mesh.
  EXPECT_TRUE(RawWeights(mesh, 99, bones).empty());  // nor does a vertex without interface
  EXPECT_EQ(PhysiqueOpenInterfaces().Total(), 0);
}

TEST_F(SkinTest, DeformableVerticesSetTheFlagAndMissingBonesAreTraced) {
  INode* a = build::Dummy("A");
  INode* mesh = build::MeshNode("Body", Vertices(3));
  // Vertex 0 is deformable, and the two null bones make the trace hold both error texts checked
  // below, while the skin keeps only A.
  build::Skin(mesh, {build::Deformable(a), build::Rigid(nullptr), build::Blended({{nullptr, 1.0f}})});
  NodeList skin;
  ClearTraceLog();
  AddSkinBones(s, mesh, skin);
  EXPECT_TRUE(s.deformableVerticesFound);
  EXPECT_EQ(Names(skin), (Strings{"A"}));
  EXPECT_NE(TraceText().find(" ERROR: ROOTBONE=NULL"), std::string::npos);
  EXPECT_NE(TraceText().find(" ERROR: BONE=NULL"), std::string::npos);
  // Deformable vertices are read as rigid ones.
  NodeList bones;
  bones.Append(a);
  EXPECT_EQ(Pairs(RawWeights(mesh, 0, bones)), (std::vector<std::pair<std::uint32_t, float>>{{0, 1.0f}}));
  EXPECT_EQ(PhysiqueOpenInterfaces().Total(), 0);
}

TEST_F(SkinTest, MeshWithoutPhysiqueIsItsOwnBone) {
  INode* top = build::MeshNode("Top", Vertices(3));
  INode* dummy = build::Dummy("Dummy");
  // Linked is a child of the dummy, while Top has no parent node of its own.
  INode* linked = build::MeshNode("Linked", Vertices(3), dummy);
  NodeList skin;
  AddSkinBones(s, top, skin);
  EXPECT_EQ(Names(skin), (Strings{"Top"}));
  AddSkinBones(s, linked, skin);
  // A mesh without Physique appends itself, then its parent, after whatever the list already
  // holds.
  EXPECT_EQ(Names(skin), (Strings{"Top", "Linked", "Dummy"}));

  NodeList bones;
  bones.Append(dummy);
  bones.Append(linked);
  // The mesh itself is at index 1, so the vertex takes its full weight there.
  EXPECT_EQ(Pairs(RawWeights(linked, 1, bones)), (std::vector<std::pair<std::uint32_t, float>>{{1, 1.0f}}));
  NodeList parentOnly;
  parentOnly.Append(build::Dummy("Other"));
  parentOnly.Append(dummy);
  // When the mesh is not in the list, its parent at index 1 takes the weight.
  EXPECT_EQ(Pairs(RawWeights(linked, 0, parentOnly)), (std::vector<std::pair<std::uint32_t, float>>{{1, 1.0f}}));
  // When neither Top nor a parent is in the list, the weight falls on index 0.
  EXPECT_EQ(Pairs(RawWeights(top, 0, parentOnly)), (std::vector<std::pair<std::uint32_t, float>>{{0, 1.0f}}));
}

TEST_F(SkinTest, AddWeightSumsPerBoneAndAppendsNewBones) {
  std::vector<WeightPair> w;
  AddWeight(w, 3, 0.25f);
  AddWeight(w, 1, 0.5f);
  AddWeight(w, 3, 0.125f);
  // Bone 3 keeps its first position with 0.25 + 0.125 = 0.375, and bone 1 is appended after it.
  EXPECT_EQ(Pairs(w), (std::vector<std::pair<std::uint32_t, float>>{{3, 0.375f}, {1, 0.5f}}));
}

TEST_F(SkinTest, FourBoneVertexKeepsThreeWeightsPackedRelativeToTheirSum) {
  std::vector<WeightPair> w{{7, 0.1f}, {4, 0.3f}, {5, 0.4f}, {6, 0.2f}};
  // CleanUpWeights sorts the pairs by falling weight: 0.4, 0.3, 0.2, 0.1.
  CleanUpWeights(w);
  EXPECT_EQ(Pairs(w), (std::vector<std::pair<std::uint32_t, float>>{{5, 0.4f}, {4, 0.3f}, {6, 0.2f}, {7, 0.1f}}));
  w.resize(3);  // the used-bone marking keeps the three heaviest
  std::uint32_t bones = 0;
  std::uint16_t packed = 0;
  // The three bones go one byte each, heaviest in the low byte, so 5, 4, 6 gives 0x00060405. The
  // second and third weights are scaled by the three weights' sum into the low and high bytes: 0.3
  // / 0.9 * 255 = 85, and 0.2 / 0.9 * 255 = 56.67, truncated to 56.
  PackBonesAndWeights(w, bones, packed);
  EXPECT_EQ(bones, 0x00060405u);
  const float sum = 0.4f + 0.3f + 0.2f;
  EXPECT_EQ(packed & 0xFF, int(0.3f / sum * 255.0f));
  EXPECT_EQ(packed >> 8, int(0.2f / sum * 255.0f));
  EXPECT_EQ(packed & 0xFF, 85);
  EXPECT_EQ(packed >> 8, 56);
}

// ---- The host's rigid-deformation setting ----

class RigidDeformationsTest : public SceneFixture {
 protected:
  std::string Ini() const { return TempDirPath() + "/plugcfg/physique.ini"; }
  // The const_cast is there because the fixture's TempDir is not const.
  std::string TempDirPath() const { return const_cast<RigidDeformationsTest*>(this)->TempDir(); }
  void InstallModule() {
    std::filesystem::create_directories(TempDirPath() + "/plugins");
    std::filesystem::create_directories(TempDirPath() + "/plugcfg");
    RegisterModule(TempDirPath() + "/plugins/TZ2_Export.dle");
  }
  std::string Value() const {
    char text[128];
    // The "<missing>" default tells an absent key apart from an empty value.
    GetPrivateProfileStringA("BulgeEditorState", "USE_2.2_RIGID_DEFORMATIONS", "<missing>", text, sizeof text, Ini().c_str());
    return text;
  }
  void SetValue(const char* v) { WritePrivateProfileStringA("BulgeEditorState", "USE_2.2_RIGID_DEFORMATIONS", v, Ini().c_str()); }
};

TEST_F(RigidDeformationsTest, IniPathDropsTheModuleAndItsFolder) {
  // The file name and its folder are dropped and plugcfg/physique.ini is added, keeping the path's
  // own separator style.
  EXPECT_EQ(PhysiqueIniPath("D:\\3dsmax6\\plugins\\TZ2_Export.dle"), "D:\\3dsmax6\\plugcfg\\physique.ini");
  EXPECT_EQ(PhysiqueIniPath("/opt/host/plugins/TZ2_Export.dle"), "/opt/host/plugcfg/physique.ini");
  // A module with no folder to drop gives an empty path.
  EXPECT_EQ(PhysiqueIniPath("C:\\TZ2_Export.dle"), "");
  EXPECT_EQ(PhysiqueIniPath("TZ2_Export.dle"), "");
}

TEST_F(RigidDeformationsTest, MissingOrOtherValueIsWrittenOnceAndAskedForARestart) {
  // With no module registered there is no ini path to work from, so nothing is written and no
  // restart is asked.
  EXPECT_FALSE(EnsureRigidDeformations());  // no module: nothing to find
  InstallModule();
  EXPECT_TRUE(EnsureRigidDeformations());
  EXPECT_EQ(Value(), "Yes");
  // Once the value reads Yes, a second call writes nothing and asks for nothing.
  EXPECT_FALSE(EnsureRigidDeformations());
  SetValue("yES");
  // The check ignores case: "yES" is accepted and left as written.
  EXPECT_FALSE(EnsureRigidDeformations());
  EXPECT_EQ(Value(), "yES");
  SetValue("No");
  // Any other value is overwritten with Yes and a restart is asked for again.
  EXPECT_TRUE(EnsureRigidDeformations());
  EXPECT_EQ(Value(), "Yes");
}

TEST_F(RigidDeformationsTest, UnwritableIniDoesNotBlockEveryExport) {
  InstallModule();
  std::filesystem::remove_all(TempDirPath() + "/plugcfg");
  // A file in place of the folder makes the ini unwritable, and the call still returns false so
  // the export is not blocked.
  std::ofstream(TempDirPath() + "/plugcfg") << "a file where the folder should be";
  EXPECT_FALSE(EnsureRigidDeformations());
}

TEST_F(RigidDeformationsTest, StagedHostShipsTheKeySet) {
  RegisterModule(std::string(TZ2_STAGE_DIR) + "/plugins/TZ2_Export.dle");
  // The staged host's ini already holds Yes, so there is nothing to do.
  EXPECT_FALSE(EnsureRigidDeformations());
  char text[16];
  GetPrivateProfileStringA("BulgeEditorState", "USE_2.2_RIGID_DEFORMATIONS", "", text, sizeof text,
                           (std::string(TZ2_STAGE_DIR) + "/plugcfg/physique.ini").c_str());
  EXPECT_STREQ(text, "Yes");
}

TEST_F(RigidDeformationsTest, ExportStopsWithTheRestartMessageWhenTheKeyIsNotSet) {
  InstallModule();
  SetValue("0");
  // When the key was just written, DoExport returns -3 after one message box and writes no output
  // file.
  EXPECT_EQ(DoExport((TempDirPath() + "/out.tz2").c_str(), GetCOREInterface(), 0), -3);
  const auto boxes = MessageBoxRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            Cp1251("Плагин только что установил опцию \"USE_2.2_RIGID_DEFORMATIONS=Yes\",\nчтобы анимация в 3DS MAX "
                   "больше соответсвовала тому, что будет в игре.\nПодробнее в документации \"TZ2 Файлы.doc\"\n"
                   "Пожалуйста перезагрузите 3DS MAX."));
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].type, MB_OK);
  EXPECT_FALSE(std::filesystem::exists(TempDirPath() + "/out.tz2"));
  EXPECT_EQ(Value(), "Yes");
}

}  // namespace
}  // namespace tz2
