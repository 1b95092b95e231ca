// tz2 props end to end: the staged tz2 opens the staged TZ2Tool.dlu in the host's Utilities
// panel and works its controls; every action once, the per-run table, saving only a changed
// scene, and bad input refused in one line with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "TZ2_Export/format/Tz2Reader.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "tests/support/PrivateHost.h"

namespace {

namespace fs = std::filesystem;

// Rig with a three-node chain carrying ParentBone and importance keys in mixed key casing, two
// turret nodes differing only in case, and three HIT nodes of mixed case, with hit_2 a child of
// HIT_1.
const char* const kRig = R"({"format": "quarn-scene", "version": 1,
 "properties": {"LODDistance3": {"type": "VT_R4", "value": 300}},
 "nodes": [
  {"id": "root", "name": "Bip01", "userProps": "boneimportance = 3"},
  {"id": "spine", "name": "Bip01 Spine", "parent": "root", "userProps": "ParentBone = Bip01\r\nMeshImportance = 2"},
  {"id": "hand", "name": "Рука Finger", "parent": "spine", "userProps": "ParentBone = Bip01 Spine\r\nMaterialImportance = 5"},
  {"id": "turret", "name": "GRH_Turret", "userProps": "BoneImportance = 10"},
  {"id": "kept", "name": "gRH_Turret"},
  {"id": "hit1", "name": "HIT_1"},
  {"id": "hit2", "name": "hit_2", "parent": "hit1"},
  {"id": "hit3", "name": "hIT_3"}
 ]})";

// Each test gets a fresh private host folder with the rig written into it.
class PropsTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.Write("rig.scene.json", kRig); }
  std::string Path(const std::string& name) const { return host_.Path(name); }
  // Every call gets "props" and the rig path first, so runs act on rig.scene.json unless the
  // arguments redirect the output.
  Tz2Run Props(std::vector<std::string> args) const {
    args.insert(args.begin(), {"props", Path("rig.scene.json")});
    return host_.Tz2(args);
  }
  // The node names and property texts of a saved scene, "name: text" in scene order.
  static std::vector<std::string> Nodes(const std::string& path) {
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(LoadSceneFile(path, &error)) << error;
    std::vector<std::string> out;
    for (INode* node : TheScene().Nodes()) {
      std::string text;
      node->GetUserPropBuffer(text);
      // Node names and property texts are code page 1251 in the loaded scene, so they are
      // converted for comparison with the UTF-8 literals.
      out.push_back(Cp1251ToUtf8(std::string(node->GetName()) + ": " + text));
    }
    return out;
  }

  PrivateHost host_;
};

// Listing and showing distances change nothing, so -o writes no file and the input stays byte for
// byte the same.
TEST_F(PropsTest, ListsAndDistancesPrintWithoutTouchingTheScene) {
  const std::string before = host_.Read("rig.scene.json");
  const Tz2Run r = Props({"--list", "parent-bone", "--list", "bone-importance", "--list", "mesh-importance", "--list",
                          "material-importance", "--lod-distances", "-o", Path("out.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Output follows the order of the flags. The parent-bone list shows only nodes with a ParentBone
  // key, and Bip01's lower-case "boneimportance" key still lists as [3].
  EXPECT_EQ(r.out,
            "Bip01 Spine = [Bip01]\n"
            "Рука Finger = [Bip01 Spine]\n"
            "[10] GRH_Turret\n"
            "[3] Bip01\n"
            "[2] Bip01 Spine\n"
            "[5] Рука Finger\n"
            "Level 2 (80%): 1000.000\n"
            "Level 3 (55%): 1000.000\n"
            "Level 4 (30%): 2000.000\n"
            "Level 5 (10%): 2500.000\n"
            "Level 6 (120f): 3500.000\n"
            "Cull: 20000.000\n");
  // The unchanged scene is reported on stderr while the status stays 0.
  EXPECT_EQ(r.err, "tz2: the scene did not change; " + Path("out.scene.json") + " is not written\n");
  EXPECT_FALSE(host_.Exists("out.scene.json"));
  EXPECT_EQ(host_.Read("rig.scene.json"), before);
}

TEST_F(PropsTest, ToolButtonsChangeTheSceneWhichIsSaved) {
  Tz2Run r = Props({"--rename-groups", "--remove-parent-bones", "--delete-hit-meshes", "--list", "parent-bone", "-o",
                    Path("out.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The parent-bone listing runs after the removal, so it prints nothing.
  EXPECT_EQ(r.out, "");  // every parent assignment is gone
  const std::string blank(10, ' ');  // "ParentBone" blanked
  // In the saved scene, HIT_1 and its child hit_2 are gone while hIT_3 stays. Only GRH_Turret
  // gains the "was" prefix, and a node without properties shows an empty text.
  EXPECT_EQ(Nodes(Path("out.scene.json")),
            (std::vector<std::string>{"Bip01: boneimportance = 3", "Bip01 Spine: " + blank + " = Bip01\r\nMeshImportance = 2",
                                      "Рука Finger: " + blank + " = Bip01 Spine\r\nMaterialImportance = 5",
                                      "wasGRH_Turret: BoneImportance = 10", "gRH_Turret: ", "hIT_3: "}));

  // Without -o or --in-place a changed scene is not saved; --in-place saves over the input.
  r = Props({"--delete-hit-meshes"});
  // An unsaved change is still a success, and rig.scene.json keeps all 8 nodes.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tz2: the scene changed but is not saved (give -o OUT.scene.json or --in-place)\n");
  EXPECT_EQ(Nodes(Path("rig.scene.json")).size(), 8u);
  r = Props({"--delete-hit-meshes", "--in-place"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // 8 nodes less HIT_1 and hit_2 leaves 6.
  EXPECT_EQ(Nodes(Path("rig.scene.json")).size(), 6u);
}

TEST_F(PropsTest, TypedDistancesAreConfirmedStoredAndExported) {
  // Spaces around commas are accepted. The echoed table shows level 3 as 500 although 300 was
  // typed, and the header read back below must hold that same 500.
  const Tz2Run r = Props({"--set-lod-distances", "500, 300,2000,2500,3500,16000.5", "--in-place"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Level 2 (80%): 500.000\n"
            "Level 3 (55%): 500.000\n"
            "Level 4 (30%): 2000.000\n"
            "Level 5 (10%): 2500.000\n"
            "Level 6 (120f): 3500.000\n"
            "Cull: 16000.500\n");
  // The exporter writes what the tool stored into the file's header.
  const Tz2Run e = host_.Tz2({"export", Path("rig.scene.json"), "-o", Path("rig.tz2"), "--no-preview", "--all"});
  tz2::Tz2File f;
  std::string error;
  // The export's status is not checked here; its stderr is shown only if the file cannot be read.
  ASSERT_TRUE(tz2::ReadTz2File(Path("rig.tz2"), f, error)) << error << e.err;
  // 16000.5 is exact in a float, so EXPECT_EQ can compare exactly.
  const float expected[] = {500, 500, 2000, 2500, 3500, 16000.5f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.header.lodDistances[i], expected[i]) << i;
}

// A --table applies only to the --auto-importance it follows; the third --auto-importance has none
// and uses the staged plugins/TZ2Tool.ini.
TEST_F(PropsTest, EachAutoImportanceReadsItsOwnTableAndLeavesTheStagedOneAlone) {
  const std::string staged = "[general]\r\nSUBSTR1=TURRET\r\nLEVSTR1=4\r\n";
  host_.Write("plugins/TZ2Tool.ini", staged);
  host_.Write("spine.ini", "[general]\nSUBSTR1=spine\nLEVSTR1=2\nSUBSTR2=bip\nLEVSTR2=1\n");
  // UTF-8 with a byte-order mark: converted to code page 1251. Only a to z are upper-cased,
  // so the Cyrillic fragment matches in its own case.
  host_.Write("hand.ini", "\xEF\xBB\xBF[general]\nSUBSTR1=Рука\nLEVSTR1=5\n");
  const Tz2Run r = Props({"--auto-importance", "--table", Path("spine.ini"), "--list", "bone-importance",
                          "--auto-importance", "--table", Path("hand.ini"), "--auto-importance", "--list",
                          "bone-importance", "-o", Path("out.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  // After spine.ini, Bip01 Spine matches both "spine" and "bip" and gets 2, while GRH_Turret keeps
  // 10. The staged table's TURRET then sets both turret nodes to 4 whatever their case, and
  // hand.ini gives Рука Finger 5.
  EXPECT_EQ(r.out,
            "[10] GRH_Turret\n[1] Bip01\n[2] Bip01 Spine\n"                              // after spine.ini
            "[1] Bip01\n[2] Bip01 Spine\n[4] GRH_Turret\n[4] gRH_Turret\n[5] Рука Finger\n");  // after both others
  // The staged table and the symlinked plugin must survive the runs untouched.
  EXPECT_EQ(host_.Read("plugins/TZ2Tool.ini"), staged);
  EXPECT_TRUE(fs::is_symlink(host_.Root() / "plugins" / "TZ2Tool.dlu"));
  // Index 2 is the hand node in scene order; the new key is appended after the existing text with
  // CRLF.
  EXPECT_EQ(Nodes(Path("out.scene.json"))[2], "Рука Finger: ParentBone = Bip01 Spine\r\nMaterialImportance = 5\r\nBoneImportance = 5");
}

// Eight tz2 processes run at once, alternating a.ini and b.ini; each must print its own table's
// level, 1 for even i and 2 for odd i.
TEST_F(PropsTest, RunsAtTheSameTimeReadTheirOwnTables) {
  host_.Write("a.ini", "[general]\nSUBSTR1=bip\nLEVSTR1=1\n");
  host_.Write("b.ini", "[general]\nSUBSTR1=bip\nLEVSTR1=2\n");
  std::vector<Tz2Run> runs(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] {
      runs[i] = Props({"--auto-importance", "--table", Path(i % 2 ? "b.ini" : "a.ini"), "--list", "bone-importance"});
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string level = i % 2 ? "2" : "1";
    EXPECT_EQ(runs[i].out, "[10] GRH_Turret\n[" + level + "] Bip01\n[" + level + "] Bip01 Spine\n") << i << runs[i].err;
  }
}

TEST_F(PropsTest, BadInputGetsOneLineAndNothingIsWritten) {
  host_.Write("cyrillic-only.ini", "[general]\nSUBSTR1=\xE4\xB8\xAD\n");  // a character outside code page 1251
  host_.Write("broken.scene.json", "{\"format\": \"quarn-scene\"");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--list", "bones"}, "tz2: props: --list: unknown key 'bones'"},
      {{"--frobnicate"}, "tz2: props: unknown action or argument '--frobnicate'"},
      {{"--set-lod-distances", "1,2,3,4,5"}, "'1,2,3,4,5' is not six numbers"},
      {{"--set-lod-distances", "1,2,3,4,5,x"}, "is not six numbers"},
      {{"--set-lod-distances", "1,2,3,4,5,nan"}, "is not six numbers"},
      {{"--table", Path("a.ini")}, "--table " + Path("a.ini") + ": must follow --auto-importance"},
      {{"--auto-importance", "--table", Path("missing.ini")}, "tz2: cannot read the table " + Path("missing.ini")},
      {{"--auto-importance", "--table", Path("cyrillic-only.ini")}, "outside code page 1251"},
      {{}, "no action given"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Each case is preceded by --rename-groups, a change that would be saved, and followed by -o,
    // so a missing output file shows the whole run was refused.
    args.insert(args.begin(), "--rename-groups");
    args.insert(args.end(), {"-o", Path("out.scene.json")});
    // The empty case gets only -o so that it reaches "no action given".
    const Tz2Run r = Props(c.args.empty() ? std::vector<std::string>{"-o", Path("out.scene.json")} : args);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(host_.Exists("out.scene.json")) << c.says;
  }
  // A missing scene and an unparsable one, each with --in-place; the single error line must name
  // the file.
  for (const char* scene : {"missing.scene.json", "broken.scene.json"}) {
    const Tz2Run r = host_.Tz2({"props", Path(scene), "--rename-groups", "--in-place"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(scene), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The broken scene is not overwritten by the refused --in-place run.
  EXPECT_EQ(host_.Read("broken.scene.json"), "{\"format\": \"quarn-scene\"");
}

}  // namespace
