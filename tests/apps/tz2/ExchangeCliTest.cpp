// tz2 exchange and tz2 call end to end: the staged program with the staged QNExchange.dlu in a
// host folder of the test's own, the stand-in editor answering from payload files and
// writing what it received.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/exchange/PayloadBuilder.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/PrivateHost.h"

namespace {

namespace fs = std::filesystem;
using namespace qnexchange;

// A camera and a one-face mesh "Tri" at (1, 2, 3) with the material "Stone", both selected.
const char* const kScene = R"({"format": "quarn-scene", "version": 1,
 "materials": [{"id": "m", "class": "standard", "name": "Stone"}],
 "nodes": [
  {"id": "c", "name": "Cam", "object": {"type": "camera", "fov": 0.8}, "selected": true},
  {"id": "n", "name": "Tri", "material": "m", "selected": true, "transform": {"pos": [1, 2, 3]},
   "object": {"type": "mesh", "vertices": [[0,0,0],[10,0,0],[0,10,0]],
              "faces": [{"v": [0,1,2], "smoothing": 1, "material": 0}],
              "tverts": [[0,0,0],[1,0,0],[0,1,0]], "tvfaces": [[0,1,2]]}},
  {"id": "k", "name": "Кирпич", "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]],
              "faces": [{"v": [0,1,2]}]}}]})";

// SetUp writes kScene as a.scene.json into the host folder before each test, so every test starts
// from the same three nodes.
class ExchangeCliTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.Write("a.scene.json", kScene); }
  std::string Path(const std::string& name) const { return host_.Path(name); }
  Tz2Run Tz2(const std::vector<std::string>& args) { return host_.Tz2(args); }
  // Has is a plain substring test used on output, logs and saved files.
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  PrivateHost host_;
};

TEST_F(ExchangeCliTest, ToEditorWritesTheStreamAndSavesTheSceneWithoutTheSentNodes) {
  // Two nodes are sent by name and deleted from the scene afterwards. The raw stream is written to
  // stream.bin and the editor's log to editor.log.
  const Tz2Run r = Tz2({"exchange", "to-editor", Path("a.scene.json"), "--select", "Tri", "Кирпич", "--and-delete",
                        "--stream-out", Path("stream.bin"), "--editor-log", Path("editor.log"), "-o", Path("out.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string stream = host_.Read("stream.bin");
  MeshesStream s;
  PayloadError e;
  // The stream is decoded with the library's own reader, which must accept it whole.
  ASSERT_TRUE(ReadMeshesStream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), s, e));
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(s.objects[0].materials, std::vector<std::string>{"Stone"});
  EXPECT_EQ(s.objects[0].faces[0].corners[2].z, 12.0f);  // (1, 12, 3) sent as x, z, y
  // Кирпич has no material, so its record carries the name "Default".
  EXPECT_EQ(s.objects[1].materials, std::vector<std::string>{"Default"});
  EXPECT_TRUE(Has(r.out, "sent 2 object record(s), 2 face(s)")) << r.out;
  EXPECT_TRUE(Has(r.out, "deleted Кирпич")) << r.out;
  // The editor's log names the command it received.
  EXPECT_TRUE(Has(host_.Read("editor.log"), "QNDuvovuz CD_MESHES_TO_EDITOR")) << host_.Read("editor.log");
  // The saved scene keeps the unsent camera and loses both sent meshes.
  const std::string saved = host_.Read("out.scene.json");
  EXPECT_TRUE(Has(saved, "\"Cam\""));
  EXPECT_FALSE(Has(saved, "\"Tri\""));
  EXPECT_FALSE(Has(saved, "Кирпич"));
  EXPECT_FALSE(host_.Exists("plugins/QNExchange.ini"));  // the box was ticked already: no click
}

TEST_F(ExchangeCliTest, KeepClearsTheBoxAsAClickDoesAndTheOptionIsStored) {
  Tz2Run r = Tz2({"exchange", "to-editor", Path("a.scene.json"), "--keep", "--stream-out", Path("stream.bin"),
                  "-o", Path("out.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --keep nothing is deleted. The program says so on standard error and writes no -o file.
  EXPECT_TRUE(Has(r.err, "the scene did not change")) << r.err;  // nothing was deleted
  EXPECT_FALSE(host_.Exists("out.scene.json"));
  // Clearing the box is stored as Delete=0 in the module's ini file under plugins.
  EXPECT_TRUE(Has(host_.Read("plugins/QNExchange.ini"), "Delete=0")) << host_.Read("plugins/QNExchange.ini");
  EXPECT_EQ(host_.Read("stream.bin").size(), 2u + 79u + 2u);
  // The stored option now holds for the next run: faces are asked for without deletion.
  host_.Write("none.bin", std::string("\0\0", 2));
  r = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--faces", Path("none.bin"), "--editor-log",
           Path("editor.log"), "-o", Path("f.scene.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "Error: No faces selected in level editor.")) << r.err;
  // flags=0 in the log shows that the Delete=0 stored by the first run reached this request.
  EXPECT_TRUE(Has(host_.Read("editor.log"), "QNDuvovuz LE_REQUEST_FACES flags=0")) << host_.Read("editor.log");
  // The empty faces answer exits 1 and leaves no scene written.
  EXPECT_FALSE(host_.Exists("f.scene.json"));
}

TEST_F(ExchangeCliTest, FailedExchangesSayWhyAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  host_.Write("empty.scene.json", R"({"format": "quarn-scene", "version": 1, "nodes": []})");
  // Every case gets "exchange" in front and "-o out.scene.json" behind. Each must exit 1, print
  // its message and leave out.scene.json absent.
  const Case cases[] = {
      {{"to-editor", Path("a.scene.json"), "--no-editor"}, "Error: Unable to find DUVOVUZ window."},
      {{"to-editor", Path("empty.scene.json")}, "Error: Nothing selected."},
      {{"to-editor", Path("a.scene.json"), "--select", "Nobody"}, "no node named \"Nobody\""},
      {{"from-editor", Path("a.scene.json"), "--faces", Path("missing.bin")}, "missing.bin: cannot be read"},
  };
  // With neither -o nor --in-place, from-editor exits 1 with a message naming both options, though
  // faces.bin was never written.
  const Tz2Run noOutput = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--faces", Path("faces.bin")});
  EXPECT_EQ(noOutput.status, 1);
  EXPECT_TRUE(Has(noOutput.err, "give -o OUT.scene.json or --in-place")) << noOutput.err;
  for (const Case& c : cases) {
    std::vector<std::string> args{"exchange"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", Path("out.scene.json")});
    const Tz2Run r = Tz2(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    EXPECT_FALSE(host_.Exists("out.scene.json")) << c.message;
  }
}

TEST_F(ExchangeCliTest, FromEditorBuildsTheAnswerOrRefusesItWithTheReason) {
  // The payload holds one default EditorFace and one material, Wood, with the texture wood.tga.
  // The texture's name must reach the saved scene.
  const std::string faces = payload::EditorFacesPayload({EditorFace()}, {{"Wood", "wood.tga"}});
  host_.Write("faces.bin", faces);
  Tz2Run r = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--faces", Path("faces.bin"), "-o", Path("f.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "received Duvovuz mesh: 1 face(s), 1 sub-material(s)")) << r.out;
  EXPECT_TRUE(Has(host_.Read("f.scene.json"), "wood.tga"));

  // The same payload loses its last byte. The error gives the general message, then the file, the
  // byte offset and the field whose NUL is missing. No scene is written.
  host_.Write("cut.bin", faces.substr(0, faces.size() - 1));
  r = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--faces", Path("cut.bin"), "-o", Path("cut.scene.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "Error: Got invalid data. Possible incompatible version of plugin.")) << r.err;
  EXPECT_TRUE(Has(r.err, "cut.bin: byte 77: texture file name: no terminating NUL inside the payload")) << r.err;
  EXPECT_FALSE(host_.Exists("cut.scene.json"));

  // A material table with no records, followed by the end marker, counts as no objects selected.
  host_.Write("objects.bin", payload::MaterialTable({}) + payload::End());
  r = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--objects", Path("objects.bin"), "-o", Path("o.scene.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "Error: No objects selected in level editor.")) << r.err;
}

TEST_F(ExchangeCliTest, TheLightingMeshComesThroughTheFunctionInterface) {
  // A preset table with one entry and a one-face mesh whose name is in code page 1251. --lighting
  // brings it in through the function interface, so the output shows GotMesh 1 and the name in
  // UTF-8.
  host_.Write("light.bin", payload::PresetTable({{"", 0, "lm.tga"}}) +
                               payload::MeshChunk(Cp1251("Лампа"), {payload::UnitChunkFace(0)}) + payload::End());
  const Tz2Run r = Tz2({"exchange", "from-editor", Path("a.scene.json"), "--lighting", Path("light.bin"), "--editor-log",
                        Path("editor.log"), "-o", Path("l.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "GotMesh 1")) << r.out;
  EXPECT_TRUE(Has(r.out, "received Лампа: 1 face(s), 3 sub-material(s)")) << r.out;
  // The log shows the request arriving through the QNDuvovuzA entry.
  EXPECT_TRUE(Has(host_.Read("editor.log"), "QNDuvovuzA CD_REQUEST_LIGHTING_MESH")) << host_.Read("editor.log");
  EXPECT_TRUE(Has(host_.Read("l.scene.json"), "default50"));
}

TEST_F(ExchangeCliTest, DumpPrintsPayloadsOrOneLineAboutTheDamage) {
  host_.Write("faces.bin", payload::EditorFacesPayload({EditorFace()}, {{Cp1251("Дерево"), "wood.tga"}}));
  host_.Write("chunks.bin", payload::MaterialTable({{"Brick", 1, "brick.tga"}}) +
                                payload::MeshChunk("Wall", {payload::UnitChunkFace(PRESET_SLOT_1)}) + payload::End());
  // Four raw bytes read as an empty meshes stream, but the same bytes are refused when read as
  // chunks.
  host_.Write("meshes.bin", std::string("\x52\x34\x00\x00", 4));
  // --kind picks the payload reader, and each kind prints its own summary line.
  Tz2Run r = Tz2({"exchange", "dump", Path("faces.bin"), "--kind", "faces"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "editor faces: 1 face, 1 material")) << r.out;
  EXPECT_TRUE(Has(r.out, "material 0: \"Дерево\" texture \"wood.tga\"")) << r.out;
  r = Tz2({"exchange", "dump", Path("chunks.bin"), "--kind", "chunks"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "material table (editor objects), 1 record")) << r.out;
  EXPECT_TRUE(Has(r.out, "mesh \"Wall\", 1 face")) << r.out;
  EXPECT_TRUE(Has(r.out, "material PRESET_SLOT_1")) << r.out;
  r = Tz2({"exchange", "dump", Path("meshes.bin"), "--kind", "meshes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "meshes stream: 0 object records, 0 faces")) << r.out;

  r = Tz2({"exchange", "dump", Path("meshes.bin"), "--kind", "chunks"});
  EXPECT_EQ(r.status, 1);
  // A refused payload prints nothing on standard output and exactly one error line on standard
  // error.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tz2: " + Path("meshes.bin") + ": byte 0: chunk tag 13394 is not allowed here (the reader stops)\n");
  r = Tz2({"exchange", "dump", Path("faces.bin"), "--kind", "bogus"});
  // An unknown --kind exits 1.
  EXPECT_EQ(r.status, 1);
}

TEST_F(ExchangeCliTest, CallReachesTheExchangesFunctionsByName) {
  // call takes a scene and "Interface.Function" and prints the function's return value, here 0.
  Tz2Run r = Tz2({"call", Path("a.scene.json"), "QNExchangeInterface.GotMesh"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  r = Tz2({"call", Path("a.scene.json"), "QNExchangeInterface.ShowMessageBox", "Привет"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "test: Привет")) << r.err;  // typed in UTF-8, shown in code page 1251
  // ShowProgress still exits 0 while both of its errors go to standard error.
  r = Tz2({"call", Path("a.scene.json"), "QNExchangeInterface.ShowProgress", "x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "QNExchangeInterface: Utility should be opened")) << r.err;
  EXPECT_TRUE(Has(r.err, "Error: Unable to find DUVOVUZ window.")) << r.err;

  r = Tz2({"call", Path("a.scene.json"), "QNExchangeInterface.Nope"});
  EXPECT_EQ(r.status, 1);
  // An unknown function's error lists the interface's functions in this exact order.
  EXPECT_EQ(r.err, "tz2: QNExchangeInterface has no function \"Nope\" (functions: RequestMeshForLighting, "
                   "ShowMessageBox, ShowProgress, GotMesh)\n");
  r = Tz2({"call", Path("a.scene.json"), "NoSuchInterface.Nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "no function interface named \"NoSuchInterface\"")) << r.err;
  r = Tz2({"call", Path("a.scene.json"), "QNExchangeInterface.ShowMessageBox"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "ShowMessageBox takes 1 argument(s), 0 given")) << r.err;
  // A name without an interface part exits 1.
  r = Tz2({"call", Path("a.scene.json"), "GotMesh"});
  EXPECT_EQ(r.status, 1);
}

TEST_F(ExchangeCliTest, ARenamedModuleKeepsItsOptionBesideTheHostProgram) {
  // The host program copied into the host folder, so the program's own folder is this test's.
  fs::create_directories(Path("bin"));
  fs::copy_file(std::string(TZ2_STAGE_DIR) + "/bin/tz2", Path("bin/tz2"));
  // The module is renamed and the program runs from the copy in bin with TZ2_HOME pointing at the
  // host folder. The ini keeps the name QNExchange.ini and is written beside the program, not
  // under plugins.
  fs::rename(host_.PluginPath("QNExchange.dlu"), host_.PluginPath("Exchange2.dlu"));
  const Tz2Run r = RunProgram(Path("bin/tz2"), {"exchange", "to-editor", Path("a.scene.json"), "--keep"},
                              {}, {"TZ2_HOME=" + host_.Root().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(host_.Read("bin/QNExchange.ini"), "Delete=0"));
  EXPECT_FALSE(host_.Exists("plugins/QNExchange.ini"));
}

}  // namespace
