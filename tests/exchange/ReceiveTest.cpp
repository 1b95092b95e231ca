// The editor's answers reaching the loaded module's panel: the nodes, meshes and materials
// they become, and the answers that are refused or stop early.
#include <gtest/gtest.h>

#include <cmath>

#include "host/Hold.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/exchange/PayloadBuilder.h"

namespace exchangetest {
namespace {

using namespace qnexchange;

// Each test starts with the module's panel open. Answer sends a tagged payload to that panel as
// the editor's reply, and the static helpers read back the nodes, meshes and materials that the
// reply built.
class ReceiveTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    panel_ = OpenPanel();
    // If the panel fails to open, the test stops here, so no test ever sends an answer to a null
    // window.
    ASSERT_NE(panel_, nullptr);
  }
  // Node count and material count of the scene.
  static std::pair<size_t, size_t> SceneSize() { return {TheScene().Nodes().size(), TheScene().Materials().size()}; }
  // GetObjectMesh's result is dereferenced unchecked, so callers pass only nodes they have already
  // asserted to be non-null.
  static const Mesh& MeshOf(INode* node) { return *GetObjectMesh(node->GetObjectRef()); }
  static StdMat* Std(Mtl* m) { return dynamic_cast<StdMat*>(m); }
  // Gives null when the material is null, when the slot is empty, or when the slot holds a map
  // that is not a bitmap. One EXPECT_NE against null therefore covers all three cases.
  static BitmapTex* Bitmap(Mtl* m, int slot) { return m != nullptr ? dynamic_cast<BitmapTex*>(m->GetSubTexmap(slot)) : nullptr; }
  // Ambient and diffuse must both be the grey level given as `ambient`, and shininess and
  // shininess strength share one value. For example, (m, 0.7f, 1.0f, 0.1f) needs ambient and
  // diffuse of (0.7, 0.7, 0.7), white specular and shininess 0.1, with the material one-sided.
  static void ExpectShading(StdMat* m, float ambient, float specular, float shininess) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAmbient(), Color(ambient, ambient, ambient));
    EXPECT_EQ(m->GetDiffuse(), Color(ambient, ambient, ambient));
    EXPECT_EQ(m->GetSpecular(), Color(specular, specular, specular));
    EXPECT_EQ(m->GetShininess(), shininess);
    EXPECT_EQ(m->GetShinStr(), shininess);
    EXPECT_FALSE(m->GetTwoSided());
  }
  // Answers the panel as the editor would.
  LRESULT Answer(std::uint32_t tag, const std::string& bytes) { return SendToPanel(panel_, tag, bytes); }

  // Set in SetUp. The refused-answer test compares each error box's owner with this window.
  HWND panel_ = nullptr;
};

// Right triangle lying in the plane at height z, with corners (0,0,z), (1,0,z) and (0,1,z). uv[0]
// keeps EditorFace's default, and uv[2] has a v of 1.5, outside 0..1, so the test can see that
// texture coordinates are passed through without clamping.
EditorFace EditorTriangle(float z, std::uint32_t smoothing, std::uint16_t material) {
  EditorFace f;
  f.corners[0] = {0, 0, z};
  f.corners[1] = {1, 0, z};
  f.corners[2] = {0, 1, z};
  f.uv[1] = {1, 0};
  f.uv[2] = {0, 1.5f};
  f.smoothing = smoothing;
  f.materialId = material;
  return f;
}

// Sends two faces, the second at z = 5 with smoothing 0x11 and material 0, plus a two-entry
// material table. They must become one node at the identity transform whose faces do not share
// corners: face f uses vertices 3f to 3f+2 and texture vertices 3f to 3f+2.
TEST_F(ReceiveTest, EditorFacesBecomeOneSelectedNodeWithTheirMaterials) {
  // A selected dummy already exists, so the test can show that the new node replaces it as the
  // whole selection.
  INode* old = build::Dummy("Old");
  GetCOREInterface()->SelectNode(old);
  Answer(CD_EDITOR_FACES, payload::EditorFacesPayload({EditorTriangle(0, 0, 1), EditorTriangle(5, 0x11, 0)},
                                                      {{"Wood", "wood.tga"}, {"Rock", "rock.dds"}}));
  INode* node = GetCOREInterface()->GetINodeByName("Duvovuz mesh");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->GetNodeTM(0).IsIdentity());
  const Mesh& mesh = MeshOf(node);
  ASSERT_EQ(mesh.getNumFaces(), 2);
  // Two faces give 2 × 3 = 6 vertices, because corners are not welded.
  ASSERT_EQ(mesh.getNumVerts(), 6);
  for (int f = 0; f < 2; ++f) {
    const Face& face = mesh.faces[static_cast<size_t>(f)];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(face.v[k], static_cast<DWORD>(3 * f + k));
      EXPECT_TRUE(face.getEdgeVis(k));
      EXPECT_EQ(mesh.tvFace[static_cast<size_t>(f)].t[k], static_cast<DWORD>(3 * f + k));
    }
  }
  // Vertex 4 is face 1, corner 1: (1, 0, z) with z = 5.
  EXPECT_EQ(mesh.verts[4], Point3(1, 0, 5));
  EXPECT_EQ(mesh.faces[1].getSmGroup(), 0x11u);
  // Face 0 was built with material 1, so its id points at the second table entry.
  EXPECT_EQ(mesh.faces[0].getMatID(), 1);
  EXPECT_EQ(mesh.tVerts[5], Point3(0, 1.5f, 0));  // taken as it is

  Mtl* multi = node->GetMtl();
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->ClassID(), MULTI_MATERIAL_CLASS_ID);
  ASSERT_EQ(multi->NumSubMtls(), 2);
  // Face material ids index this multi-material directly, so sub-material 1 is the table's second
  // entry, "Rock".
  StdMat* rock = Std(multi->GetSubMtl(1));
  ExpectShading(rock, 0.7f, 1.0f, 0.1f);
  EXPECT_STREQ(rock->GetName().data(), "Rock");
  ASSERT_NE(Bitmap(rock, ID_DI), nullptr);
  EXPECT_STREQ(Bitmap(rock, ID_DI)->GetMapName(), "rock.dds");
  EXPECT_EQ(rock->GetActiveTexmap(), rock->GetSubTexmap(ID_DI));
  EXPECT_TRUE(rock->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));

  // The new node is the selection, in one undo step.
  EXPECT_EQ(TheScene().Selection(), std::vector<INode*>{node});
  // The whole build shows up in the hold as a single "Select" entry.
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), "Select");
  EXPECT_EQ(GetCOREInterface()->RedrawViewsCount(), 1);
  EXPECT_TRUE(Boxes().empty());
}

// The first two bytes of a faces answer are its face count (the cut-short cases below rewrite
// them). Two zero bytes mean zero faces, which gives an error box and no new node or material.
TEST_F(ReceiveTest, NoFacesSelectedInTheEditorBuildsNothing) {
  const auto before = SceneSize();
  Answer(CD_EDITOR_FACES, std::string("\0\0", 2));
  EXPECT_EQ(SceneSize(), before);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No faces selected in level editor.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].Icon(), MB_ICONEXCLAMATION);
  // Unlike refused data, whose box is owned by the panel, this box has no owner.
  EXPECT_EQ(boxes[0].owner, nullptr);
}

// Four faces in one chunk. The first two use preset slots 0 and 1 and get ids 0 and 1, while table
// indices 0 and 1 get ids 2 and 3. Smoothing is 1 only when corner 0's normal is 10 degrees from
// corner 1's or corner 2's. Tilting N1 and N2 5 degrees each way from N0 leaves the face flat,
// even though N1 and N2 are 10 degrees apart.
TEST_F(ReceiveTest, MeshChunksGetMaterialIdsNormalsSmoothingAndBothChannels) {
  // cos and sin of 5 and 10 degrees, converted to radians.
  const float c5 = std::cos(5 * 3.14159265f / 180), s5 = std::sin(5 * 3.14159265f / 180);
  const float c10 = std::cos(10 * 3.14159265f / 180), s10 = std::sin(10 * 3.14159265f / 180);
  const struct {
    ChunkFace face;
    MtlID id;
    DWORD smoothing;
  } cases[] = {
      {payload::UnitChunkFace(PRESET_SLOT_0), 0, 0},                                   // equal normals: flat
      {payload::UnitChunkFace(PRESET_SLOT_1, {0, 0, 1}, {0, 0, 1}, {0, s10, c10}), 1, 1},  // N0, N2 10 degrees apart
      {payload::UnitChunkFace(0, {0, 0, 1}, {0, s10, c10}, {0, 0, 1}), 2, 1},              // N0, N1 10 degrees apart
      {payload::UnitChunkFace(1, {0, 0, 1}, {0, s5, c5}, {0, -s5, c5}), 3, 0},             // only N1, N2 differ by 10
  };
  std::vector<ChunkFace> faces;
  for (const auto& c : cases) faces.push_back(c.face);
  Answer(CD_EDITOR_OBJECTS, payload::MaterialTable({{"a", 0, "a.tga"}, {"b", 0, "b.tga"}}) +
                                payload::MeshChunk("Wall", faces) + payload::End());
  INode* node = GetCOREInterface()->GetINodeByName("Wall");
  ASSERT_NE(node, nullptr);
  // Editor objects are neither selected nor recorded in the hold, unlike editor faces.
  EXPECT_FALSE(node->Selected());
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  const Mesh& mesh = MeshOf(node);
  ASSERT_EQ(mesh.getNumFaces(), 4);
  for (size_t f = 0; f < 4; ++f) {
    EXPECT_EQ(mesh.faces[f].getMatID(), cases[f].id) << f;
    EXPECT_EQ(mesh.faces[f].getSmGroup(), cases[f].smoothing) << f;
  }
  // Normal index 3 × 1 + 2 = 5 is face 1, corner 2, which keeps its N2 of (0, sin 10°, cos 10°).
  EXPECT_EQ(mesh.getNormal(5), Point3(0, s10, c10));  // face 1, corner 2
  // The second map channel has three vertices a face, 4 × 3 = 12, so face 3, corner 2 uses the
  // last one, index 11.
  EXPECT_EQ(mesh.getNumMapVerts(2), 12);
  EXPECT_EQ(const_cast<Mesh&>(mesh).mapVerts(2)[3], Point3(0.5f, 0.5f, 0));
  EXPECT_EQ(const_cast<Mesh&>(mesh).mapFaces(2)[3].t[2], 11u);
  EXPECT_EQ(mesh.tVerts[4], Point3(1, 0, 0));
  EXPECT_TRUE(Boxes().empty());
}

// The table has one entry, so only index 0 is valid. Faces with index 1 and index -3 are both out
// of range, yet only one assertion is raised for the mesh, and the node is still built.
TEST_F(ReceiveTest, AMaterialIndexOutsideTheTableIsReportedOncePerMesh) {
  ExpectAssertions(1);
  Answer(CD_EDITOR_OBJECTS, payload::MaterialTable({{"a", 0, "a.tga"}}) +
                                payload::MeshChunk("Wall", {payload::UnitChunkFace(1), payload::UnitChunkFace(-3)}) +
                                payload::End());
  ASSERT_EQ(AssertionRecords().size(), 1u);
  EXPECT_EQ(AssertionRecords()[0].file, "meshsender");
  EXPECT_NE(GetCOREInterface()->GetINodeByName("Wall"), nullptr);
}

// With no node named "PresetMaterial", sub-materials 0 and 1 are one shared default50 grey. Each
// preset table entry adds a copy of it at 2 and 3, with the entry's lightmap in the opacity slot.
TEST_F(ReceiveTest, ALightingMeshWithoutAPresetNodeUsesGreyDefault50) {
  Answer(CD_LIGHTING_MESH, payload::PresetTable({{"", 0, "lm0.tga"}, {"", 2, "lm1.tga"}}) +
                               payload::MeshChunk("Lit", {payload::UnitChunkFace(1)}) + payload::End());
  INode* node = GetCOREInterface()->GetINodeByName("Lit");
  ASSERT_NE(node, nullptr);
  Mtl* multi = node->GetMtl();
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(multi->NumSubMtls(), 4);
  StdMat* grey = Std(multi->GetSubMtl(0));
  EXPECT_STREQ(grey->GetName().data(), "default50");
  ExpectShading(grey, 0.5f, 0.0f, 0.0f);
  // Both preset slots point at the same material object.
  EXPECT_EQ(multi->GetSubMtl(1), grey);
  EXPECT_EQ(grey->GetSubTexmap(ID_OP), nullptr);  // the presets stay as they are
  for (int i = 0; i < 2; ++i) {
    StdMat* lit = Std(multi->GetSubMtl(i + 2));
    ASSERT_NE(lit, nullptr);
    ExpectShading(lit, 0.5f, 0.0f, 0.0f);  // a copy of sub-material 0
    BitmapTex* map = Bitmap(lit, ID_OP);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetMapName(), i == 0 ? "lm0.tga" : "lm1.tga");
    EXPECT_EQ(map->GetAlphaSource(), ALPHA_FILE);
    EXPECT_TRUE(map->GetAlphaAsMono());
    EXPECT_EQ(map->GetFilterType(), i == 0 ? FILTER_NADA : FILTER_PYR);  // flags bit 1 keeps filtering
    EXPECT_EQ(lit->GetActiveTexmap(), map);
    EXPECT_TRUE(lit->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));
  }
  // One complete lighting mesh answer makes GotMesh 1.
  EXPECT_EQ(GotMesh(), 1);
}

// The "PresetMaterial" node's two-slot multi-material is reused by reference in slots 0 and 1.
// Slot 2 is a copy of the material found by following first slots down (Nested, then Leaf),
// keeping Leaf's diffuse map and adding the lightmap as opacity.
TEST_F(ReceiveTest, ALightingMeshTakesItsPresetsFromThePresetMaterialNode) {
  StdMat* leaf = build::Material("Leaf", "leaf.tga");
  MultiMtl* nested = build::Multi("Nested", {leaf});
  StdMat* unlit = build::Material("Unlit");
  MultiMtl* presets = build::Multi("Presets", {nested, unlit});
  build::Dummy("PresetMaterial")->SetMtl(presets);
  const std::string lighting = payload::PresetTable({{"", 0, "lm.tga"}}) +
                               payload::MeshChunk("Lit", {payload::UnitChunkFace(0)}) + payload::End();
  // Running twice checks that the second answer finds the preset material unchanged by the first.
  for (int round = 0; round < 2; ++round) {  // the preset node serves every lighting mesh
    Answer(CD_LIGHTING_MESH, lighting);
    ASSERT_EQ(presets->NumSubMtls(), 2) << "the scene's preset material is left as it is";
  }
  // The two rounds made two nodes named "Lit", and each is checked.
  for (INode* node : TheScene().Nodes()) {
    if (std::string(node->GetName()) != "Lit") continue;
    Mtl* multi = node->GetMtl();
    ASSERT_NE(multi, presets);
    ASSERT_EQ(multi->NumSubMtls(), 3);
    EXPECT_EQ(multi->GetSubMtl(0), nested);
    EXPECT_EQ(multi->GetSubMtl(1), unlit);
    Mtl* copy = multi->GetSubMtl(2);
    ASSERT_NE(copy, leaf);  // a copy of the first slot's material, down to a material without slots
    EXPECT_STREQ(copy->GetName().data(), "Leaf");
    ASSERT_NE(Bitmap(copy, ID_DI), nullptr);
    EXPECT_STREQ(Bitmap(copy, ID_DI)->GetMapName(), "leaf.tga");
    EXPECT_STREQ(Bitmap(copy, ID_OP)->GetMapName(), "lm.tga");
  }
  // The copy takes the lightmap, and the preset scene's Leaf stays without one.
  EXPECT_EQ(leaf->GetSubTexmap(ID_OP), nullptr);

  // A preset material of another shape is passed over.
  presets->SetNumSubMtls(3);
  Answer(CD_LIGHTING_MESH, lighting);
  INode* last = TheScene().Nodes().back();
  EXPECT_STREQ(last->GetMtl()->GetSubMtl(0)->GetName().data(), "default50");
}

// Both meshes share one multi-material. Slots 0 and 1 are a default80 grey of 0.7 with no
// specular, and the table follows at 2 and 3. Glass, with flags 1, uses its diffuse map as opacity
// with alpha from the file and no filtering. Brick, with flags 0, has no opacity map and pyramidal
// filtering.
TEST_F(ReceiveTest, EditorObjectsGetDefault80AndTheirMaterialTable) {
  Answer(CD_EDITOR_OBJECTS, payload::MaterialTable({{"Glass", 1, "glass.tga"}, {"Brick", 0, "brick.tga"}}) +
                                payload::MeshChunk("Window", {payload::UnitChunkFace(0)}) +
                                payload::MeshChunk("Wall", {payload::UnitChunkFace(1)}) + payload::End());
  INode* window = GetCOREInterface()->GetINodeByName("Window");
  INode* wall = GetCOREInterface()->GetINodeByName("Wall");
  ASSERT_TRUE(window && wall);
  Mtl* multi = window->GetMtl();
  ASSERT_EQ(multi, wall->GetMtl());
  ASSERT_EQ(multi->NumSubMtls(), 4);
  StdMat* grey = Std(multi->GetSubMtl(0));
  EXPECT_STREQ(grey->GetName().data(), "default80");
  ExpectShading(grey, 0.7f, 0.0f, 0.0f);
  EXPECT_EQ(multi->GetSubMtl(1), grey);
  StdMat* glass = Std(multi->GetSubMtl(2));
  StdMat* brick = Std(multi->GetSubMtl(3));
  ExpectShading(glass, 0.7f, 1.0f, 0.1f);
  EXPECT_STREQ(glass->GetName().data(), "Glass");
  BitmapTex* glassMap = Bitmap(glass, ID_DI);
  ASSERT_NE(glassMap, nullptr);
  EXPECT_STREQ(glassMap->GetMapName(), "glass.tga");
  EXPECT_EQ(glass->GetSubTexmap(ID_OP), glassMap);  // alpha as opacity
  EXPECT_EQ(glassMap->GetAlphaSource(), ALPHA_FILE);
  EXPECT_TRUE(glassMap->GetAlphaAsMono());
  EXPECT_EQ(glassMap->GetFilterType(), FILTER_NADA);
  EXPECT_EQ(glass->GetActiveTexmap(), glassMap);
  EXPECT_EQ(brick->GetSubTexmap(ID_OP), nullptr);
  EXPECT_EQ(Bitmap(brick, ID_DI)->GetFilterType(), FILTER_PYR);
  EXPECT_TRUE(brick->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));
  EXPECT_EQ(GotMesh(), 0);  // only a lighting mesh sets it
  EXPECT_TRUE(Boxes().empty());
}

// A table and an end with no mesh chunk still give one redraw, plus an unowned error box.
TEST_F(ReceiveTest, EditorObjectsWithoutAMeshSayNothingWasSelected) {
  Answer(CD_EDITOR_OBJECTS, payload::MaterialTable({}) + payload::End());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No objects selected in level editor.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(GetCOREInterface()->RedrawViewsCount(), 1);
}

// Each damaged answer is refused whole: the scene keeps its node and material counts even when a
// good mesh chunk comes before the damage. Exactly one kInvalidData box appears, owned by the
// panel.
TEST_F(ReceiveTest, DamagedAnswersAreRefusedBeforeAnythingIsBuilt) {
  const std::string good = payload::MeshChunk("Good", {payload::UnitChunkFace(PRESET_SLOT_0)});
  const std::string faces = payload::EditorFacesPayload({EditorTriangle(0, 1, 0)}, {{"Wood", "wood.tga"}});
  const struct {
    const char* what;
    std::uint32_t tag;
    std::string bytes;
  } cases[] = {
      {"faces cut short", CD_EDITOR_FACES, faces.substr(0, faces.size() - 1)},
      {"faces counting more than they hold", CD_EDITOR_FACES, payload::Bytes().U16(3).str() + faces.substr(2)},
      {"negative material count", CD_EDITOR_FACES, faces.substr(0, 68) + payload::Bytes().I32(-2).str()},
      {"an empty payload", CD_EDITOR_FACES, ""},
      {"lighting mesh with a damaged second mesh", CD_LIGHTING_MESH,
       good + payload::Bytes().I32(CHUNK_MESH).Str("Bad").I32(-1).str() + payload::End()},
      {"lighting mesh without its end", CD_LIGHTING_MESH, payload::PresetTable({{"", 0, "a.tga"}}) + good},
      {"objects with an absurd table", CD_EDITOR_OBJECTS,
       good + payload::Bytes().I32(CHUNK_MATERIALS).I32(0x40000000).str() + payload::End()},
      {"objects name without its NUL", CD_EDITOR_OBJECTS, good + payload::Bytes().I32(CHUNK_MESH).str() + "Bad"},
  };
  for (const auto& c : cases) {
    // Cleared each round, so Boxes() holds only this case's box.
    ClearMessageBoxRecords();
    const auto before = SceneSize();
    Answer(c.tag, c.bytes);
    EXPECT_EQ(SceneSize(), before) << c.what;
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, kInvalidData) << c.what;
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, panel_) << c.what;
  }
  // No refused lighting answer counts toward GotMesh, and none leaves an undo entry.
  EXPECT_EQ(GotMesh(), 0);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// A material table inside a lighting mesh stream, or a preset table inside an editor objects
// stream, ends reading at that tag. What came before is kept, what follows is dropped, and each
// stop raises one assertion.
TEST_F(ReceiveTest, ATagTheStreamDoesNotAllowStopsTheMessage) {
  ExpectAssertions(2);
  // Read on as tags, what follows the material table would make a node "Hidden".
  const std::string after = payload::MeshChunk("Hidden", {payload::UnitChunkFace(PRESET_SLOT_0)}) + payload::End();
  Answer(CD_LIGHTING_MESH, payload::MeshChunk("Before", {payload::UnitChunkFace(PRESET_SLOT_0)}) +
                               payload::Bytes().I32(CHUNK_MATERIALS).I32(0).str() + after);
  EXPECT_NE(GetCOREInterface()->GetINodeByName("Before"), nullptr);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName("Hidden"), nullptr);
  EXPECT_EQ(GotMesh(), 0);  // not read to its end
  // Here the disallowed tag comes first, so nothing at all is built.
  Answer(CD_EDITOR_OBJECTS, payload::PresetTable({}) + after);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName("Hidden"), nullptr);
  EXPECT_TRUE(Boxes().size() == 2u);  // the two assertion reports, no other box
  for (const auto& a : AssertionRecords()) EXPECT_EQ(a.file, "meshsender");
}

}  // namespace
}  // namespace exchangetest
