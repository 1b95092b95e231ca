// Scene files: a full document loads with every part in place, load -> save -> load gives
// the same scene, malformed input is reported with the file, the JSON path and the reason
// and leaves the current scene alone, saving is atomic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/INode.h"
#include "host/Interface.h"
#include "host/Mtl.h"
#include "host/Physique.h"
#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "host/standalone/SceneFileJson.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SceneBuilder.h"

namespace {

// Uses every part the loader reads. The multi material names "steel" before it is listed, so slots
// may refer forward, while each node names only a parent listed before it; n3 comes before n2, so
// ids need no order.
const char* kScene = R"({
  "format": "quarn-scene", "version": 1,
  "frameRate": 25,
  "animationRange": [0, 50],
  "properties": {
    "Scale":          {"type": "VT_R4",    "value": 100},
    "ExportHidden":   {"type": "VT_BOOL",  "value": true},
    "LODCount":       {"type": "VT_I4",    "value": 3},
    "OutputFileName": {"type": "VT_LPSTR", "value": "D:\\models\\танк.tz2"}
  },
  "materials": [
    {"id": "wood", "class": "standard", "name": "Wood ", "twoSided": true, "opacity": 0.75,
     "maps": {"1": {"class": "bitmap", "file": "textures/wood.tga", "filter": 2}}, "activeMap": 1,
     "showInViewport": true},
    {"id": "hull", "class": "multi", "name": "Hull", "slots": ["wood", null, "steel"]},
    {"id": "steel", "class": "other", "classId": [4660, 1], "name": "Steel"}
  ],
  "nodes": [
    {"id": "n1", "name": "Bip01", "parent": null, "object": {"type": "dummy", "box": [[-1,-1,-1],[1,1,1]]},
     "transform": {"keys": [{"frame": 0, "pos": [0, 0, 40]},
                            {"frame": 30, "pos": [0, 10, 40], "rot": [0, 0, 0.3826834, 0.9238795]}]}},
    {"id": "n3", "name": "Bip01 Корпус", "parent": "n1", "hidden": true,
     "transform": {"matrix": [1,0,0, 0,1,0, 0,0,1, 5,0,0]}},
    {"id": "n2", "name": "Body", "parent": null, "material": "hull", "selected": true,
     "userProps": "BoneImportance = 2\r\nMeshImportance = 1",
     "objectOffset": {"pos": [0, 0, 1]},
     "object": {"type": "mesh",
                "vertices": [[0,0,0],[10,0,0],[0,10,0]],
                "faces": [{"v": [0,1,2], "smoothing": 1, "material": 2, "edges": [true, false, true]}],
                "tverts": [[0,0,0],[1,0,0],[0,1,0]], "tvfaces": [[0,1,2]],
                "maps": {"2": {"verts": [[0.5,0.5,0]], "faces": [[0,0,0]]}}},
     "modifiers": [{"type": "physique",
                    "vertices": [{"rigid": "n1"}, {"deformable": null},
                                 {"blended": [["n1", 0.5], ["n3", 0.5]]}],
                    "bind": {"bones": {"n3": [1,0,0, 0,1,0, 0,0,1, 0,0,0]}}}]},
    {"id": "n4", "name": "tag_Camera", "object": {"type": "camera", "fovKeys": [{"frame": 0, "fov": 0.8}, {"frame": 10, "fov": 1.2}]},
     "controller": {"type": "link", "targets": [{"node": null, "frame": 0}, {"node": "n1", "frame": 10}]}},
    {"id": "n5", "name": "odd", "object": {"type": "other", "superClass": 16, "classId": [1, 2], "convertible": true}},
    {"id": "n6", "name": "spline", "object": {"type": "shape"}}
  ]
})";

// Write stores text under the test's temporary directory and returns its path; Read returns a
// file's bytes unchanged.
class SceneFileTest : public HostTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TempDir() + "/" + name;
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // path is returned; binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SceneFileTest, AFullDocumentLoadsEveryPart) {
  std::string error;
  ASSERT_TRUE(LoadSceneFile(Write("a.scene.json", kScene), &error)) << error;
  Interface* ip = GetCOREInterface();
  EXPECT_EQ(GetFrameRate(), 25);
  // 50 frames at 25 frames per second, 192 ticks per frame.
  EXPECT_EQ(ip->GetAnimRange().End(), 50 * 192);
  INode* bip = ip->GetINodeByName("Bip01");
  INode* hull = ip->GetINodeByName("Bip01 \xCA\xEE\xF0\xEF\xF3\xF1");  // code page 1251
  INode* body = ip->GetINodeByName("Body");
  ASSERT_TRUE(bip && hull && body);
  EXPECT_EQ(hull->GetParentNode(), bip);
  EXPECT_TRUE(hull->IsHidden());
  // Frame 15 is halfway between the keys at frames 0 and 30, so y is halfway from 0 to 10.
  EXPECT_EQ(bip->GetNodeTM(15 * 192).GetTrans(), Point3(0, 5, 40));
  // The matrix places n3 at (5, 0, 0) from its parent, which stands at (0, 0, 40) at frame 0.
  EXPECT_EQ(hull->GetNodeTM(0).GetTrans(), Point3(5, 0, 40));
  // Body is the only node marked selected.
  EXPECT_EQ(ip->GetSelNode(0), body);
  CStr value;
  EXPECT_TRUE(body->GetUserPropString("BoneImportance", value));
  EXPECT_EQ(value, "2");
  // Body has no transform, so its object matrix is the object offset alone.
  EXPECT_EQ(body->GetObjectTM(0).GetTrans(), Point3(0, 0, 1));

  Mtl* multi = body->GetMtl();
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->ClassID(), Class_ID(MULTI_CLASS_ID, 0));
  ASSERT_EQ(multi->NumSubMtls(), 3);
  // A null slot stays empty.
  EXPECT_EQ(multi->GetSubMtl(1), nullptr);
  auto* wood = static_cast<StdMat*>(multi->GetSubMtl(0));
  // The trailing space of the name is kept.
  EXPECT_STREQ(wood->GetName().data(), "Wood ");
  EXPECT_TRUE(wood->GetTwoSided());
  // Opacity 0.75 is stored as transparency 1 - 0.75.
  EXPECT_FLOAT_EQ(wood->GetXParency(), 0.25f);
  // Map "1" of the document is the one found in the ID_DI slot.
  auto* tex = static_cast<BitmapTex*>(wood->GetSubTexmap(ID_DI));
  ASSERT_NE(tex, nullptr);
  EXPECT_STREQ(tex->GetMapName(), "textures/wood.tga");
  EXPECT_EQ(wood->GetActiveTexmap(), tex);
  // "activeMap" and "showInViewport" make the bitmap the active map with viewport display on.
  EXPECT_TRUE(wood->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));
  // A material of class "other" keeps the class ID given in the document.
  EXPECT_EQ(multi->GetSubMtl(2)->ClassID(), Class_ID(4660, 1));

  const Mesh* mesh = GetObjectMesh(body->GetObjectRef()->FindBaseObject());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->faces[0].getMatID(), 2);
  // Edge 1, false in the document, is not visible.
  EXPECT_FALSE(mesh->faces[0].getEdgeVis(1));
  // Map channel 2 holds its single vertex.
  EXPECT_EQ(mesh->getNumMapVerts(2), 1);
  PhysiqueModifier* skin = FindPhysiqueModifier(body->GetObjectRef());
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->vertices[0].bones[0].first, bip);
  EXPECT_EQ(skin->vertices[1].kind, SkinVertex::Deformable);
  // A deformable vertex given a null bone keeps null as its one bone.
  EXPECT_EQ(skin->vertices[1].bones[0].first, nullptr);
  EXPECT_EQ(skin->vertices[2].bones[1].first, hull);
  // n3's bind matrix is the identity given under "bind".
  EXPECT_EQ(skin->BoneBindTM(hull), Matrix3());

  INode* cam = ip->GetINodeByName("tag_Camera");
  // Frame 5 is halfway between the FOV keys 0.8 and 1.2.
  EXPECT_FLOAT_EQ(static_cast<CameraObject*>(cam->GetObjectRef())->GetFOV(5 * 192), 1.0f);
  auto* link = static_cast<LinkControl*>(cam->GetTMController());
  ASSERT_EQ(link->GetNumTargets(), 2);
  // The link's second target, from frame 10, is n1.
  EXPECT_EQ(link->GetNode(1), bip);

  PROPSPEC spec;
  spec.lpwstr = L"OutputFileName";
  const PROPVARIANT* v = ip->GetPropertyVariant(PROPSET_USERDEFINED, ip->FindProperty(PROPSET_USERDEFINED, &spec));
  ASSERT_NE(v, nullptr);
  // The value is converted to the code page like the node names, and each backslash escaped in the
  // JSON is a single character here.
  EXPECT_STREQ(v->pszVal, "D:\\models\\\xF2\xE0\xED\xEA.tz2");
}

TEST_F(SceneFileTest, TheDocumentedExampleLoads) {
  // The example in docs/scene-format.md is what users copy from; it must stay a valid scene.
  std::ifstream in(std::string(TZ2_SOURCE_DIR) + "/docs/scene-format.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  // The example runs from the first "```json" line to the next fence; 8 is the length of
  // "```json\n".
  const size_t begin = doc.find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = doc.find("```", begin + 8);
  ASSERT_NE(end, std::string::npos);
  std::string error;
  ASSERT_TRUE(build::LoadText(doc.substr(begin + 8, end - begin - 8), &error)) << error;
  INode* body = GetCOREInterface()->GetINodeByName("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_NE(FindPhysiqueModifier(body->GetObjectRef()), nullptr);
  EXPECT_NE(GetCOREInterface()->GetINodeByName("Bip01 Spine"), nullptr);
}

TEST_F(SceneFileTest, LoadSaveLoadGivesTheSameScene) {
  std::string error;
  ASSERT_TRUE(LoadSceneFile(Write("a.scene.json", kScene), &error)) << error;
  // A plug-in's changes are saved too.
  INode* n = build::Dummy("\xCD\xEE\xE2\xFB\xE9", GetCOREInterface()->GetINodeByName("Body"));
  n->SetNodeTM(0, RotateZMatrix(0.3f) * TransMatrix(Point3(1, 2, 3)));
  const std::string first = TempDir() + "/first.scene.json";
  const std::string second = TempDir() + "/second.scene.json";
  ASSERT_TRUE(SaveSceneFile(first, &error)) << error;
  ASSERT_TRUE(LoadSceneFile(first, &error)) << error;
  ASSERT_TRUE(SaveSceneFile(second, &error)) << error;
  // Saving twice with a load between gives the same bytes: loading keeps all that saving wrote,
  // added node included, and saving writes it the same way again.
  EXPECT_EQ(Read(first), Read(second));
  INode* reloaded = GetCOREInterface()->GetINodeByName("\xCD\xEE\xE2\xFB\xE9");
  ASSERT_NE(reloaded, nullptr);
  // Compared within 1e-5, not exactly.
  EXPECT_TRUE(reloaded->GetNodeTM(0).Equals(RotateZMatrix(0.3f) * TransMatrix(Point3(1, 2, 3)), 1e-5f));
  // Names are written as UTF-8, so the first byte of the name as given in the code page must not
  // appear in the file.
  EXPECT_EQ(Read(first).find("\xCD"), std::string::npos);  // UTF-8 in the file
}

// A packed array of 32-bit words.
Json Words(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> b(words.size() * 4);
  // The words go in host memory order into a binary value without a subtype, the form MoveOut
  // packs; the copy is skipped when there are none.
  if (!b.empty()) std::memcpy(b.data(), words.data(), b.size());
  return Json::binary(b);
}

// A packed document: the head's size, the head, the packed bytes.
std::string Document(const std::string& head, const std::string& packed) {
  const std::uint64_t size = head.size();
  std::string bytes(kPackedHeadSizeBytes, '\0');
  // The head's size fills the first kPackedHeadSizeBytes bytes, in host memory order.
  std::memcpy(bytes.data(), &size, kPackedHeadSizeBytes);
  return bytes + head + packed;
}

std::string Head(const Json& head) {
  // The head is the document encoded as MessagePack.
  const std::vector<std::uint8_t> b = Json::to_msgpack(head);
  return std::string(b.begin(), b.end());
}

// The packed document of a document whose packed arrays stand in it as binary values (as the
// tests edit it): each moves into the packed bytes, a reference in its place.
void MoveOut(Json& j, std::string& packed) {
  // Only binaries without a subtype move; each is appended at the current end of the packed bytes,
  // so arrays lie end to end in the order visited, and values with a subtype stay in place.
  if (j.is_binary() && !j.get_binary().has_subtype()) {
    const Json::binary_t& b = j.get_binary();
    Json ref = PackedRef(packed.size(), b.size());
    packed.append(b.begin(), b.end());
    j = std::move(ref);
  } else if (j.is_structured()) {
    // Arrays and objects are searched all the way down.
    for (Json& v : j) MoveOut(v, packed);
  }
}
// Takes a copy, so the caller's document keeps its binary values.
std::string Pack(Json doc) {
  std::string packed;
  MoveOut(doc, packed);
  return Document(Head(doc), packed);
}

// The head of a packed document and its packed bytes.
std::pair<Json, std::string> Split(const std::string& bytes) {
  std::uint64_t size = 0;
  // The first kPackedHeadSizeBytes bytes give the head's size; the head follows and all after it
  // are the packed bytes.
  std::memcpy(&size, bytes.data(), kPackedHeadSizeBytes);
  return {Json::from_msgpack(bytes.substr(kPackedHeadSizeBytes, size)), bytes.substr(kPackedHeadSizeBytes + size)};
}

// The reverse of Pack: the packed arrays as binary values in the document.
void MoveIn(Json& j, const std::string& packed) {
  std::uint64_t offset = 0, size = 0;
  // Each reference becomes the bytes it names, so tests can edit arrays as binary values and Pack
  // them again.
  if (ReadPackedRef(j, offset, size)) {
    j = Json::binary(std::vector<std::uint8_t>(packed.begin() + offset, packed.begin() + offset + size));
  } else if (j.is_structured()) {
    for (Json& v : j) MoveIn(v, packed);
  }
}
Json Unpack(const std::string& bytes) {
  auto [doc, packed] = Split(bytes);
  MoveIn(doc, packed);
  return doc;
}

// The packed form a scene is handed between processes in gives the same scene as the text,
// and its mesh arrays get the text's checks.
TEST_F(SceneFileTest, ThePackedFormGivesTheSameSceneWithTheSameChecks) {
  std::string error;
  std::unique_ptr<Scene> scene = ParseScene(kScene, "a.scene.json", &error);
  ASSERT_NE(scene, nullptr) << error;
  // Matrix keys too, one before frame 0 and one between frames.
  Matrix3 turned = RotateZMatrix(0.7f) * TransMatrix(Point3(1, 2, 3));
  // Doubling row 0 adds a scale, so the key is no mere rotation and translation.
  turned.SetRow(0, turned.GetRow(0) * 2.0f);
  // Nodes()[1] is n3, the second node of the document; one key lies before frame 0 and one at 7
  // ticks, between frames.
  scene->Nodes()[1]->GetTMController()->Keys().SetKeys(
      {TransformKey::FromMatrix(-3 * 192, Matrix3()), TransformKey::FromMatrix(7, turned)});
  std::string packed, text, again;
  ASSERT_TRUE(WriteSceneBinary(*scene, packed, &error)) << error;
  // The name passed here begins every error message, as the expected texts below show.
  std::unique_ptr<Scene> copy = ParseSceneBinary(packed, "packed", &error);
  ASSERT_NE(copy, nullptr) << error;
  ASSERT_TRUE(WriteScene(*scene, text, &error));
  ASSERT_TRUE(WriteScene(*copy, again, &error));
  // The scene read back from the packed form writes the same text as the scene it came from.
  EXPECT_EQ(again, text);

  // A face index past the vertices, a truncated array, unknown face flags, a NaN vertex.
  const Json doc = Unpack(packed);
  // A face as its packed words.
  const auto face = [](std::vector<std::uint32_t> words) {
    std::vector<std::uint8_t> b(words.size() * 4);
    std::memcpy(b.data(), words.data(), b.size());
    return Json::binary(b);
  };
  const float nan = std::nanf("");
  // Three points of three floats make 36 bytes; offset 16 is float 4, so the NaN is axis 1 of
  // vertex 1.
  std::vector<std::uint8_t> nanVertex(36, 0);
  std::memcpy(nanVertex.data() + 16, &nan, 4);
  // Face index 3 reaches past the three vertices, 19 bytes divide into no whole number of
  // elements, and bit 4 is a face flag the reader does not know.
  const std::pair<Json, std::string> cases[] = {
      {face({0, 1, 3, 1, EDGE_ALL}), "packed: $.nodes[2].object.faces[0][2]: index 3 out of range (3 vertices)"},
      {Json::binary(std::vector<std::uint8_t>(19)), "no whole number of elements"},
      {face({0, 1, 2, 1, 1u << 4}), "packed: $.nodes[2].object.faces[0]: the face flags have unknown bits"}};
  for (const auto& [faces, expected] : cases) {
    Json bad = doc;
    bad["nodes"][2]["object"]["faces"] = faces;
    // Pack moves the edited binary back into the packed bytes, so the case is read as a real
    // packed document.
    EXPECT_EQ(ParseSceneBinary(Pack(bad), "packed", &error), nullptr);
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
  Json bad = doc;
  bad["nodes"][2]["object"]["vertices"] = Json::binary(nanVertex);
  EXPECT_EQ(ParseSceneBinary(Pack(bad), "packed", &error), nullptr);
  EXPECT_NE(error.find("packed: $.nodes[2].object.vertices[1][1]: the number is not finite"), std::string::npos) << error;
}

// Packed skins and keys get the text's checks, each error naming the value's path in the
// text; so does the document itself (bytes that are no document, nesting without end).
TEST_F(SceneFileTest, PackedSkinsAndKeysGetTheTextsChecks) {
  std::string error;
  std::unique_ptr<Scene> scene = ParseScene(kScene, "a.scene.json", &error);
  ASSERT_NE(scene, nullptr) << error;
  std::string packed;
  ASSERT_TRUE(WriteSceneBinary(*scene, packed, &error)) << error;
  const Json doc = Unpack(packed);
  const std::string skin = "/nodes/2/modifiers/0", keys = "/nodes/0/transform/keys";
  // The packed skin names its bones by index into these ids.
  ASSERT_EQ(doc[Json::json_pointer(skin + "/boneIds")], Json::array({"n1", "n2"}));
  ASSERT_TRUE(doc[Json::json_pointer(keys)].is_binary());

  // Words holding a float's bits.
  const std::uint32_t one = JsonReader::FloatWord(1.0f), half = JsonReader::FloatWord(0.5f);
  const std::uint32_t nan = JsonReader::FloatWord(std::nanf("")), none = 0xFFFFFFFF;
  // A packed skin vertex is its kind, its bone count, then an index and a weight per bone; kind 0
  // is rigid, 1 blended, 2 deformable, and the index 0xFFFFFFFF means no bone.
  const std::vector<std::uint32_t> rigid = {0, 1, 0, one}, deformable = {2, 1, none, one};
  // The given words make vertex 0, the deformable vertex is vertex 1, and the rest make vertex 2.
  const auto skinOf = [&](std::vector<std::uint32_t> first, std::vector<std::uint32_t> rest = {}) {
    first.insert(first.end(), deformable.begin(), deformable.end());
    first.insert(first.end(), rest.begin(), rest.end());
    return Words(first);
  };
  // A key: ticks, form, twelve values (a parts key: pos, rot, scale, two zero words).
  const auto key = [&](std::uint32_t ticks, std::uint32_t form, std::vector<float> values) {
    std::vector<std::uint32_t> w = {ticks, form};
    for (float v : values) w.push_back(JsonReader::FloatWord(v));
    // Padded with zero words to fourteen, so the two unused words are zero unless a case sets
    // them.
    w.resize(14, 0);
    return w;
  };
  // A parts key that changes nothing: zero position, the rotation (0, 0, 0, 1) and unit scale.
  const std::vector<float> still = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  const auto keysOf = [&](std::vector<std::vector<std::uint32_t>> list) {
    std::vector<std::uint32_t> w;
    for (const auto& k : list) w.insert(w.end(), k.begin(), k.end());
    return Words(w);
  };
  std::vector<float> nanMatrix(12, 1.0f), zeroRotation = still;
  nanMatrix[5] = std::nanf("");
  // With w set to 0 the quaternion is all zero.
  zeroRotation[6] = 0;
  std::vector<std::uint32_t> nanRotation = key(0, 0, still), dirty = key(0, 0, still);
  // Word 2 + 4 is value 4, the second rotation component, so the error names rot[1].
  nanRotation[2 + 4] = nan;
  // Word 13 is the second unused word.
  dirty[13] = 1;

  struct Case {
    std::string pointer;
    Json value;
    std::string error;
  };
  // A count of 0xFFFFFFFF runs past the end; {1, 0} after three whole vertices starts a fourth;
  // {1} stops inside vertex 2; 6 bytes are no whole number of words; equal ticks are not
  // increasing; 13 words are no whole number of fourteen-word keys.
  const Case cases[] = {
      {skin + "/vertices", skinOf(rigid, {1, 2, 0, half, 7, half}),
       "packed: $.nodes[2].modifiers[0].vertices[2].blended[1][0]: bone 7 out of range (2 bone ids)"},
      {skin + "/vertices", skinOf({3, 1, 0, one}, {1, 0}), "$.nodes[2].modifiers[0].vertices[0]: unknown skin vertex kind 3"},
      {skin + "/vertices", skinOf({0, 2, 0, one, 1, one}, {1, 0}),
       "$.nodes[2].modifiers[0].vertices[0].rigid: a rigid vertex has one bone, not 2"},
      {skin + "/vertices", skinOf(rigid, {1, 0xFFFFFFFF, 0, one}),
       "$.nodes[2].modifiers[0].vertices[2].blended: the packed skin ends inside the vertex's 4294967295 bones"},
      {skin + "/vertices", skinOf(rigid, {1, 1, 0, JsonReader::FloatWord(-0.5f)}),
       "$.nodes[2].modifiers[0].vertices[2].blended[0][1]: a weight is negative"},
      {skin + "/vertices", skinOf({0, 1, 0, nan}, {1, 0}), "$.nodes[2].modifiers[0].vertices[0].rigid: the number is not finite"},
      {skin + "/vertices", skinOf(rigid), "$.nodes[2].modifiers[0].vertices: expected one entry per mesh vertex (3), found 2"},
      {skin + "/vertices", skinOf(rigid, {1, 0, 1, 0}),
       "$.nodes[2].modifiers[0].vertices: expected one entry per mesh vertex (3), found more"},
      {skin + "/vertices", skinOf(rigid, {1}), "$.nodes[2].modifiers[0].vertices[2]: the packed skin ends inside the vertex"},
      {skin + "/vertices", Json::binary(std::vector<std::uint8_t>(6)), "$.nodes[2].modifiers[0].vertices: the packed array's 6 bytes"},
      {skin + "/boneIds", Json::array({"n1", "zz"}), "$.nodes[2].modifiers[0].boneIds[1]: no node has the id \"zz\""},
      {skin + "/boneIds", Json::array({"n1", 2}), "$.nodes[2].modifiers[0].boneIds[1]: expected a string, found a number"},
      {skin + "/vertices", Json::array({{{"rigid", "n1"}}, {{"rigid", "n1"}}, {{"rigid", "n1"}}}),
       "$.nodes[2].modifiers[0].boneIds: \"boneIds\" go with packed vertices only"},
      {keys, keysOf({key(192, 0, still), key(192, 0, still)}),
       "$.nodes[0].transform.keys[1].frame: keys are not in increasing frame order"},
      {keys, keysOf({key(0x7FFFFFFF, 0, still)}), "$.nodes[0].transform.keys[0].frame: the frame is out of range"},
      {keys, keysOf({key(0, 2, still)}), "$.nodes[0].transform.keys[0]: unknown key form 2"},
      {keys, keysOf({key(0, 1, nanMatrix)}), "$.nodes[0].transform.keys[0].matrix[5]: the number is not finite"},
      {keys, keysOf({nanRotation}), "$.nodes[0].transform.keys[0].rot[1]: the number is not finite"},
      {keys, keysOf({key(0, 0, zeroRotation)}), "$.nodes[0].transform.keys[0].rot: the rotation quaternion has no length"},
      {keys, keysOf({dirty}), "$.nodes[0].transform.keys[0]: the key's two unused words are not zero"},
      {keys, Words(std::vector<std::uint32_t>(13)), "$.nodes[0].transform.keys: the packed array's 52 bytes are no whole number"},
      {"/nodes/0/transform", Json::binary(std::vector<std::uint8_t>(4)), "$.nodes[0].transform: expected an object, found a packed array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer + ": " + c.error);
    Json bad = doc;
    // Each case replaces one value, found by its JSON pointer, in a copy of the unpacked document.
    bad[Json::json_pointer(c.pointer)] = c.value;
    error.clear();
    EXPECT_EQ(ParseSceneBinary(Pack(bad), "packed", &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // The keys and the skin read back: a parts key between frames, a matrix key, a missing bone.
  Json good = doc;
  // A parts key at -5 ticks with the rotation (0, 0, 0, 2), and a matrix key of all twos at 7
  // ticks.
  good[Json::json_pointer(keys)] = keysOf({key(-5, 0, {1, 2, 3, 0, 0, 0, 2, 1, 1, 1}), key(7, 1, std::vector<float>(12, 2.0f))});
  // Vertex 2 is blended with three bones: index 1 at 0.5, no bone at 1 and index 0 at weight 0;
  // null bones and zero weights are kept.
  good[Json::json_pointer(skin + "/vertices")] = skinOf(rigid, {1, 3, 1, half, none, one, 0, 0});
  std::unique_ptr<Scene> read = ParseSceneBinary(Pack(good), "packed", &error);
  ASSERT_NE(read, nullptr) << error;
  const std::vector<INode*> nodes = read->Nodes();
  const std::vector<TransformKey>& k = nodes[0]->GetTMController()->Keys().Keys();
  ASSERT_EQ(k.size(), 2u);
  // The tick word written from -5 reads back as -5, so ticks are signed.
  EXPECT_EQ(k[0].time, -5);
  EXPECT_FALSE(k[0].isMatrix);
  EXPECT_EQ(k[0].pos, Point3(1, 2, 3));
  // (0, 0, 0, 2) normalised gives w = 1.
  EXPECT_FLOAT_EQ(k[0].rot.w, 1.0f);  // normalised, as the text's rotations are
  EXPECT_EQ(k[1].time, 7);
  EXPECT_TRUE(k[1].isMatrix);
  // Row 3 of the matrix key holds its last three values, all 2.
  EXPECT_EQ(k[1].matrix.GetRow(3), Point3(2, 2, 2));
  PhysiqueModifier* mod = FindPhysiqueModifier(nodes[2]->GetObjectRef());
  ASSERT_NE(mod, nullptr);
  ASSERT_EQ(mod->vertices.size(), 3u);
  EXPECT_EQ(mod->vertices[0].kind, SkinVertex::Rigid);
  // Bone index 0 gives nodes[0], index 1 nodes[1].
  EXPECT_EQ(mod->vertices[0].bones, (std::vector<std::pair<INode*, float>>{{nodes[0], 1.0f}}));
  EXPECT_EQ(mod->vertices[1].kind, SkinVertex::Deformable);
  EXPECT_EQ(mod->vertices[1].bones, (std::vector<std::pair<INode*, float>>{{nullptr, 1.0f}}));
  EXPECT_EQ(mod->vertices[2].kind, SkinVertex::Blended);
  EXPECT_EQ(mod->vertices[2].bones,
            (std::vector<std::pair<INode*, float>>{{nodes[1], 0.5f}, {nullptr, 1.0f}, {nodes[0], 0.0f}}));

  // Bytes that are no document, and a document nested past any scene's depth.
  const auto [head, bulk] = Split(packed);
  // A head cut to half its size is no whole document; in MessagePack 0x91 opens an array of one
  // element and 0xC0 is nil, so the second head nests 100000 arrays deep.
  const std::pair<std::string, std::string> documents[] = {
      {Document(Head(head).substr(0, Head(head).size() / 2), bulk), "packed: $: not a valid scene document: "},
      {Document(std::string(100000, '\x91') + '\xC0', ""),
       "packed: $: not a valid scene document: the document nests deeper than 64 levels"}};
  for (const auto& [bytes, expected] : documents) {
    EXPECT_EQ(ParseSceneBinary(bytes, "packed", &error), nullptr);
    // rfind(expected, 0) == 0 means the error begins with the expected text.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

// The packed arrays' bytes lie beside the document: every reference must be one, lie within
// the packed bytes and overlap no other, and every packed byte must belong to an array.
TEST_F(SceneFileTest, PackedReferencesAreCheckedAgainstThePackedBytes) {
  std::string error;
  std::unique_ptr<Scene> scene = ParseScene(kScene, "a.scene.json", &error);
  ASSERT_NE(scene, nullptr) << error;
  std::string packed;
  ASSERT_TRUE(WriteSceneBinary(*scene, packed, &error)) << error;
  const auto [head, bulk] = Split(packed);
  const Json::json_pointer vertices("/nodes/2/object/vertices"), keys("/nodes/0/transform/keys");
  std::uint64_t at = 0, size = 0, keysAt = 0, keysSize = 0;
  ASSERT_TRUE(ReadPackedRef(head[vertices], at, size));
  // Three points of 12 bytes each.
  ASSERT_EQ(size, 36u);  // three points
  ASSERT_TRUE(ReadPackedRef(head[keys], keysAt, keysSize));
  // Two keys of kPackedKeyWords words of 4 bytes.
  ASSERT_EQ(keysSize, 2u * kPackedKeyWords * 4);
  const std::string end = std::to_string(bulk.size());

  struct Case {
    Json::json_pointer pointer;
    Json value;
    std::string error;
  };
  // In order: an array ending 12 bytes past the end; an offset near UINT64_MAX, where offset plus
  // size overflows; an empty array starting past the end; overlaps with the keys and with the
  // vertices; 35 bytes; keys cut to one key, leaving the second's bytes unclaimed; a binary with
  // no subtype, then with the wrong one.
  const Case cases[] = {
      {vertices, PackedRef(bulk.size() - 24, 36),
       "packed: $.nodes[2].object.vertices: the packed array's 36 bytes at " + std::to_string(bulk.size() - 24) +
           " lie outside the " + end + " packed bytes"},
      {vertices, PackedRef(UINT64_MAX - 8, 36), "packed: $.nodes[2].object.vertices: the packed array's 36 bytes at"},
      {vertices, PackedRef(bulk.size() + 1, 0), "packed: $.nodes[2].object.vertices: the packed array's 0 bytes at"},
      {vertices, PackedRef(keysAt + 4, 36), "overlap another packed array's"},
      {Json::json_pointer("/nodes/2/object/tverts"), PackedRef(at, size),
       "packed: $.nodes[2].object.tverts: the packed array's bytes at " + std::to_string(at) + " overlap another packed array's"},
      {vertices, PackedRef(at, 35), "packed: $.nodes[2].object.vertices: the packed array's 35 bytes are no whole number"},
      {keys, PackedRef(keysAt, kPackedKeyWords * 4),
       "packed: $: " + std::to_string(kPackedKeyWords * 4) + " of the " + end + " packed bytes belong to no packed array"},
      {vertices, Json::binary(std::vector<std::uint8_t>(16)),
       "packed: $.nodes[2].object.vertices: the packed array is no reference to packed bytes"},
      {vertices, Json::binary(PackedRef(at, size).get_binary(), kPackedRefType + 1), "is no reference to packed bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer.to_string() + ": " + c.error);
    // Only the head is edited, so the packed bytes stay as written.
    Json bad = head;
    bad[c.pointer] = c.value;
    error.clear();
    EXPECT_EQ(ParseSceneBinary(Document(Head(bad), bulk), "packed", &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // Packed bytes cut short or with bytes after the last array; a head cut short.
  const std::string whole = Document(Head(head), bulk);
  // Dropping 4 bytes leaves the last array outside; 4 added bytes belong to no array; a head cut
  // to 3 bytes is incomplete; 5 bytes do not even hold the head's size.
  const std::pair<std::string, std::string> documents[] = {
      {whole.substr(0, whole.size() - 4), "lie outside the " + std::to_string(bulk.size() - 4) + " packed bytes"},
      {whole + "abcd", "packed: $: 4 of the " + std::to_string(bulk.size() + 4) + " packed bytes belong to no packed array"},
      {whole.substr(0, kPackedHeadSizeBytes + 3), "packed: $: not a valid scene document: the head's "},
      {whole.substr(0, 5), "packed: $: not a valid scene document: the document ends before the size of its head"}};
  for (const auto& [bytes, expected] : documents) {
    error.clear();
    EXPECT_EQ(ParseSceneBinary(bytes, "packed", &error), nullptr);
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
  // The unedited document still parses, so each failure above comes from its own edit.
  ASSERT_NE(ParseSceneBinary(whole, "packed", &error), nullptr) << error;
}

TEST_F(SceneFileTest, SavingReplacesTheFileWithoutLeavingATemporary) {
  build::Dummy("a");
  // The file exists first, so saving must replace it.
  const std::string path = Write("s.scene.json", "old");
  std::string error;
  ASSERT_TRUE(SaveSceneFile(path, &error)) << error;
  EXPECT_NE(Read(path).find("\"a\""), std::string::npos);
  int files = 0;
  // Only the saved file may be left in the temporary directory.
  for (const auto& e : std::filesystem::directory_iterator(TempDir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // Saving into a directory that does not exist fails and names the path.
  EXPECT_FALSE(SaveSceneFile(TempDir() + "/missing/dir/x.scene.json", &error));
  EXPECT_NE(error.find("missing/dir/x.scene.json"), std::string::npos);
}

TEST_F(SceneFileTest, MalformedInputNamesFilePathAndReasonAndKeepsTheScene) {
  // 1e999 overflows even a double while 1e39 fits one but exceeds the largest 32-bit float; a name
  // with characters missing from code page 1251 is refused; for text that is no JSON, the path is
  // where reading stopped.
  struct Case { const char* json; const char* path; const char* reason; } cases[] = {
      {R"({"nodes": [{"id": "a", "nmae": "x"}]})", "$.nodes[0].nmae", "unknown key \"nmae\""},
      {R"({"frameRate": "fast"})", "$.frameRate", "expected an integer"},
      {R"({"nodes": [{"id": "a", "parent": "b"}]})", "$.nodes[0].parent", "no node listed before"},
      {R"({"nodes": [{"id": "a", "material": "m"}]})", "$.nodes[0].material", "no material has the id"},
      {R"({"nodes": [{"id": "a", "object": {"type": "mesh", "vertices": [[0,0,0]], "faces": [{"v": [0,0,1]}]}}]})",
       "$.nodes[0].object.faces[0].v[2]", "out of range"},
      {R"({"nodes": [{"id": "a", "transform": {"pos": [0, 1e999, 0]}}]})", "$.nodes[0].transform.pos[1]", "number overflow"},
      {R"({"nodes": [{"id": "a", "transform": {"pos": [0, 1e39, 0]}}]})", "$.nodes[0].transform.pos[1]", "32-bit float"},
      {R"({"nodes": [{"id": "a", "name": "日本"}]})", "$.nodes[0].name", "code page 1251"},
      {R"({"nodes": [{"id": "a"}, {"id": "a"}]})", "$.nodes[1].id", "duplicate node id"},
      {R"({"nodes": [{"id": "a", "object": {"type": "mesh", "vertices": [[0,0,0]]},
           "modifiers": [{"type": "physique", "vertices": [{"rigid": "zz"}]}]}]})",
       "$.nodes[0].modifiers[0].vertices[0].rigid", "no node has the id \"zz\""},
      {R"({"nodes": [{"id": "a", "object": {"type": "mesh", "vertices": [[0,0,0]]},
           "modifiers": [{"type": "physique", "vertices": []}]}]})",
       "$.nodes[0].modifiers[0].vertices", "one entry per mesh vertex"},
      {R"({"materials": [{"id": "m", "class": "multi", "slots": ["m"]}]})", "$.materials[0].slots", "contains itself"},
      {R"({"properties": {"X": {"type": "VT_R8", "value": 1}}})", "$.properties.X.type", "unknown property type"},
      {R"({"nodes": [{"id": "a", "transform": {"keys": [{"frame": 5}, {"frame": 5}]}}]})",
       "$.nodes[0].transform.keys[1].frame", "increasing frame order"},
      {R"({"nodes": [)", "$.nodes[0]", "not valid JSON"},
      {R"({"nodes": [{"id": "a"}, {"id": "b",}]})", "$.nodes[1].id", "not valid JSON"},
  };
  // Made before the failed loads; each must leave it in place.
  build::Dummy("keep me");
  for (const Case& c : cases) {
    std::string error;
    const std::string path = Write("bad.scene.json", c.json);
    EXPECT_FALSE(LoadSceneFile(path, &error)) << c.json;
    // The error must begin with the file path, then the JSON path.
    EXPECT_EQ(error.rfind(path + ": " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(GetCOREInterface()->GetINodeByName("keep me"), nullptr) << c.json;
  }
  std::string error;
  // A missing file fails too, with its name in the error.
  EXPECT_FALSE(LoadSceneFile(TempDir() + "/none.scene.json", &error));
  EXPECT_NE(error.find("none.scene.json"), std::string::npos);
}

}  // namespace
