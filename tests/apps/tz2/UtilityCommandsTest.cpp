// tz2 scenemain and tz2 nus end to end: the staged tz2 opens MainDummyTool.dlu and
// TZ3Export.dle's "Select NUS" in the host's Utilities panel and presses their button; what
// changed is printed (names in UTF-8), the scene is saved as asked, bad input is one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Control.h"
#include "host/Interface.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "tests/support/PrivateHost.h"

namespace {

// A box, a mesh skinned with Physique, a node linked to the box, one linked to the world from
// frame 10 and, later, to the box and the world again; "Ящик" stretched along Z.
const char* const kScene = R"({"format": "quarn-scene", "version": 1,
 "nodes": [
  {"id": "box", "name": "Box", "transform": {"pos": [10, 0, 0]},
   "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [{"v": [0,1,2]}]}},
  {"id": "body", "name": "Body",
   "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [{"v": [0,1,2]}]},
   "modifiers": [{"type": "physique", "vertices": [{"rigid": "bone"}, {"rigid": "bone"}, {"rigid": "bone"}]}]},
  {"id": "bone", "name": "Bone", "parent": "body", "object": {"type": "dummy"}},
  {"id": "linked", "name": "Linked", "object": {"type": "point"},
   "controller": {"type": "link", "targets": [{"node": "box", "frame": 0}]}},
  {"id": "flyer", "name": "Flyer", "object": {"type": "point"},
   "controller": {"type": "link", "targets": [{"node": null, "frame": 10}, {"node": "box", "frame": 20},
                                              {"node": null, "frame": 30}]}},
  {"id": "crate", "name": "Ящик", "transform": {"scale": [1, 1, 2]}, "object": {"type": "dummy"}},
  {"id": "even", "name": "Even", "transform": {"scale": [2, 2, 2]}, "object": {"type": "dummy"}}
 ]})";

// Each test writes kScene into a fresh private host folder and loads results into this process.
class UtilityCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.Write("a.scene.json", kScene); }
  std::string Path(const std::string& name) const { return host_.Path(name); }
  // Loads a saved scene into this process.
  static void Load(const std::string& path) {
    std::string error;
    ASSERT_TRUE(LoadSceneFile(path, &error)) << error;
  }
  // Gives "(none)" when no node has that name and "(root)" for a top-level node.
  static std::string ParentOf(const char* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node == nullptr ? "(none)" : node->GetParentNode()->IsRootNode() ? "(root)" : node->GetParentNode()->GetName();
  }
  // Lists the link constraint's targets with their frames, writing "world" for a null target; the
  // node must exist and have a link controller.
  static std::vector<std::pair<std::string, int>> Targets(const char* name) {
    auto* link = static_cast<ILinkCtrl*>(
        GetCOREInterface()->GetINodeByName(name)->GetTMController()->GetInterface(LINK_CONSTRAINT_INTERFACE));
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < link->GetNumTargets(); ++i)
      out.emplace_back(link->GetNode(i) != nullptr ? link->GetNode(i)->GetName() : "world", link->GetFrameNumber(i));
    return out;
  }

  PrivateHost host_;
};

TEST_F(UtilityCommandsTest, SceneMainHangsTheSceneUnderTheDummyAndSaysWhatMoved) {
  const Tz2Run r = host_.Tz2({"scenemain", Path("a.scene.json"), "-o", Path("out.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only Box, Ящик and Even move under SceneMain, while Body, Linked and Flyer stay at the root.
  // Flyer's two world links, at frames 10 and 30, are reported and become SceneMain targets.
  EXPECT_EQ(r.out,
            "moved: Box\n"
            "moved: Ящик\n"
            "moved: Even\n"
            "linked: Flyer (from frame 10)\n"
            "linked: Flyer (from frame 30)\n");
  EXPECT_EQ(r.err, "");
  Load(Path("out.scene.json"));
  EXPECT_EQ(ParentOf("Box"), "SceneMain");
  EXPECT_EQ(ParentOf("Body"), "(root)");
  EXPECT_EQ(ParentOf("Linked"), "(root)");
  EXPECT_EQ(ParentOf("Flyer"), "(root)");
  EXPECT_EQ(ParentOf("SceneMain"), "(root)");
  EXPECT_EQ(Targets("Flyer"), (std::vector<std::pair<std::string, int>>{{"SceneMain", 10}, {"Box", 20}, {"SceneMain", 30}}));
  EXPECT_EQ(Targets("Linked"), (std::vector<std::pair<std::string, int>>{{"Box", 0}}));
  // SceneMain is saved as the single selected node.
  ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
  EXPECT_STREQ(GetCOREInterface()->GetSelNode(0)->GetName(), "SceneMain");
  // Box keeps its world position (10, 0, 0) at time 0 after being reparented.
  EXPECT_TRUE(GetCOREInterface()->GetINodeByName("Box")->GetNodeTM(0).Equals(TransMatrix(Point3(10, 0, 0)), 1e-5f));
  // Clears the loaded scene so later tests in this process start from nothing.
  ResetScene();
}

TEST_F(UtilityCommandsTest, SceneMainTracesOnRequestAndReplacesTheSceneInPlace) {
  // Trace lines go to stderr, and --in-place overwrites a.scene.json.
  const Tz2Run r = host_.Tz2({"scenemain", Path("a.scene.json"), "--in-place", "--trace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("trace: Node Box\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("trace: Node Ящик\n"), std::string::npos) << r.err;
  // The two world-link lines must follow Flyer's link controller line directly.
  EXPECT_NE(r.err.find("trace: Link controller on node Node Flyer\ntrace: world link!!\ntrace: world link!!\n"),
            std::string::npos)
      << r.err;
  Load(Path("a.scene.json"));
  EXPECT_EQ(ParentOf("Box"), "SceneMain");
  ResetScene();
}

TEST_F(UtilityCommandsTest, NusPrintsTheSelectedNodesAndSavesTheSelection) {
  // Without -o, nus only prints the selected names.
  Tz2Run r = host_.Tz2({"nus", Path("a.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Ящик\n");
  r = host_.Tz2({"nus", Path("a.scene.json"), "-o", Path("sel.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  Load(Path("sel.scene.json"));
  ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
  // The saved selected name is code page 1251 and is converted before comparison.
  EXPECT_EQ(Cp1251ToUtf8(GetCOREInterface()->GetSelNode(0)->GetName()), "Ящик");
  ResetScene();
}

TEST_F(UtilityCommandsTest, SceneMainInterfaceOnlyShowsItsBoxThroughTheFunctionDispatch) {
  // CreateSceneMain only issues a mesh request, seen on stderr, and creates nothing, so -o writes
  // no file.
  Tz2Run r = host_.Tz2({"call", Path("a.scene.json"), "SceneMainInterface.CreateSceneMain", "-o", Path("out.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("requestmesh: CreateSceneMain\n"), std::string::npos) << r.err;
  EXPECT_FALSE(host_.Exists("out.scene.json"));  // nothing was created, so nothing is saved
  r = host_.Tz2({"call", Path("a.scene.json"), "SceneMainInterface.Create"});
  EXPECT_EQ(r.status, 1);
  // An unknown function fails with status 1 and lists the functions that exist.
  EXPECT_EQ(r.err, "tz2: SceneMainInterface has no function \"Create\" (functions: CreateSceneMain)\n");
}

TEST_F(UtilityCommandsTest, BadInputIsOneLineAndWritesNothing) {
  // The key "nodez" makes this file a bad scene.
  host_.Write("bad.scene.json", R"({"format": "quarn-scene", "version": 1, "nodez": []})");
  const std::vector<std::vector<std::string>> runs = {
      {"scenemain", Path("missing.scene.json"), "-o", Path("out.scene.json")},
      {"scenemain", Path("bad.scene.json"), "-o", Path("out.scene.json")},
      {"nus", Path("bad.scene.json"), "-o", Path("out.scene.json")},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Tz2Run r = host_.Tz2(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The one error line must contain the scene's file name after the last '/'.
    EXPECT_NE(r.err.find(args[1].substr(args[1].find_last_of('/') + 1)), std::string::npos) << r.err;
    EXPECT_FALSE(host_.Exists("out.scene.json"));
  }
  // -o combined with --in-place is refused, and neither output is written.
  EXPECT_EQ(host_.Tz2({"scenemain", Path("a.scene.json"), "-o", Path("x.scene.json"), "--in-place"}).status, 1);
  // nus with --in-place is refused as well.
  EXPECT_EQ(host_.Tz2({"nus", Path("a.scene.json"), "--in-place"}).status, 1);
  EXPECT_FALSE(host_.Exists("x.scene.json"));
}

}  // namespace
