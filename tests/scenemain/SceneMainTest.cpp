// The SceneMain tool through the staged MainDummyTool.dlu, as the host loads it: its
// registration and panel, the button creating SceneMain (the red dummy selected alone, the
// top-level nodes hung under it keeping their world transforms, Physique-skinned and
// link-constrained nodes left in place, every world link of every Link Constraint replaced
// at its own start time), pressing twice, and SceneMainInterface called through the host's
// function-publishing dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/FunctionPublishing.h"
#include "host/Interface.h"
#include "host/Time.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/Scene.h"
#include "platform/Interaction.h"
#include "platform/Windows.h"
#include "scenemain/Module.h"
#include "scenemain/SceneMainInterface.h"
#include "scenemain/SceneMainUtility.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SceneBuilder.h"

namespace {

using Targets = std::vector<std::pair<std::string, int>>;  // (node name or "world", frame)

// A Link Constraint's targets by name and start frame.
Targets TargetsOf(INode* node) {
  // Expects the node's transform controller to answer the Link Constraint interface; the cast is
  // not checked.
  auto* link = static_cast<ILinkCtrl*>(node->GetTMController()->GetInterface(LINK_CONSTRAINT_INTERFACE));
  Targets out;
  for (int i = 0; i < link->GetNumTargets(); ++i)
    out.emplace_back(link->GetNode(i) != nullptr ? link->GetNode(i)->GetName() : "world", link->GetFrameNumber(i));
  return out;
}

std::vector<std::string> ChildNames(INode* node) {
  std::vector<std::string> names;
  // Names are listed in the order that Children() yields them.
  for (INode* child : node->Children()) names.push_back(child->GetName());
  return names;
}

// Loads the staged module before each test. utility_ holds the utility while its panel is open.
class SceneMainTest : public StagedModuleTest {
 protected:
  void SetUp() override {
    StagedModuleTest::SetUp();
    ASSERT_TRUE(LoadStaged("MainDummyTool.dlu"));
  }
  void TearDown() override {
    // Runs before the base TearDown, which unloads the modules, so that EndEditParams and
    // DeleteThis still have the module's code to run.
    Close();
    StagedModuleTest::TearDown();
  }
  // Opens the utility as the Utilities panel does; answers its page.
  HWND Open() {
    // The instance comes from the registry by class ID, as the Utilities panel gets it. The answer
    // is the last rollup page, the one BeginEditParams added, or null if none was added.
    utility_ = static_cast<UtilityObj*>(
        ThePluginRegistry().CreateInstance(UTILITY_CLASS_ID, scenemain::kSceneMainClassID));
    if (utility_ == nullptr) return nullptr;
    utility_->BeginEditParams(GetCOREInterface(), &iu_);
    const auto& pages = GetCOREInterface()->RollupPages();
    return pages.empty() ? nullptr : pages.back().hwnd;
  }
  void Close() {
    // Calling it again does nothing, because utility_ is reset after deletion.
    if (utility_ == nullptr) return;
    utility_->EndEditParams(GetCOREInterface(), &iu_);
    utility_->DeleteThis();
    utility_ = nullptr;
  }
  // Opens the panel, presses the button n times; answers the SceneMain made last.
  INode* Press(int times = 1) {
    const HWND page = Open();
    EXPECT_NE(page, nullptr);
    // Each press is a click on the Create button of the page.
    for (int i = 0; i < times; ++i) EXPECT_TRUE(PressDialogButton(page, scenemain::IDC_CREATE_SCENEMAIN));
    Close();
    // Answers the first selected node; the checks elsewhere expect the tool to leave only the new
    // SceneMain selected.
    return GetCOREInterface()->GetSelNode(0);
  }

  IUtil iu_;
  UtilityObj* utility_ = nullptr;
};

TEST_F(SceneMainTest, TheModuleBringsOneUtilityWithItsPanel) {
  const LoadedModule* module = loader_.FindModule("MainDummyTool.dlu");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->description.find("SceneMain tool"), std::string::npos) << module->description;
  // Compares the version field with the fixed value the module reports.
  EXPECT_EQ(module->version, 0x17700D00u);
  ASSERT_EQ(module->classes.size(), 1u);
  const PluginClass* c = ThePluginRegistry().Find(UTILITY_CLASS_ID, scenemain::kSceneMainClassID);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->className, "SceneMain");
  EXPECT_EQ(c->category, "Quarn Engine");
  EXPECT_TRUE(c->isPublic);

  const HWND page = Open();
  ASSERT_NE(page, nullptr);
  const RollupPage& rollup = GetCOREInterface()->RollupPages().back();
  EXPECT_EQ(rollup.title, "Parameters");
  EXPECT_EQ(rollup.category, ROLLUP_CAT_STANDARD);
  EXPECT_EQ(DialogTemplateId(page), 104);
  EXPECT_EQ(WindowText(GetDlgItem(page, 1001)), "Create \"SceneMain\" dummy");
  EXPECT_EQ(ControlKindOf(GetDlgItem(page, 1001)), ControlKind::PushButton);
  // The utility is one static object: the class gives it again.
  EXPECT_EQ(ThePluginRegistry().CreateInstance(UTILITY_CLASS_ID, scenemain::kSceneMainClassID), utility_);
  Close();
  // Closing removes the rollup page and destroys its window.
  EXPECT_TRUE(GetCOREInterface()->RollupPages().empty());
  EXPECT_FALSE(IsWindow(page));
}

TEST_F(SceneMainTest, OnlyNodesWithoutPhysiqueOrLinkConstraintMoveUnderTheRedDummy) {
  // Box moves from (10,0,0) at frame 0 to (10,40,0) at frame 30. Body is skinned with every vertex
  // rigid to Bone, its child. Linked is constrained to Box.
  INode* box = build::MeshNode("Box", build::Box(), nullptr, Point3(10, 0, 0));
  build::PosKeys(box, {{0, Point3(10, 0, 0)}, {30, Point3(10, 40, 0)}});
  INode* body = build::MeshNode("Body", build::Triangle());
  INode* bone = build::Dummy("Bone", body, Point3(0, 0, 5));
  build::Skin(body, {build::Rigid(bone), build::Rigid(bone), build::Rigid(bone)});
  INode* linked = build::Point("Linked");
  build::Link(linked, {{box, 0}});
  INode* bent = build::MeshNode("Bent", build::Triangle(), nullptr, Point3(0, 0, -3));
  // Bent's object is wrapped in a modifier stack that holds some other modifier, so only a stack
  // without Physique is seen.
  Object* base = bent->ReleaseObjectRef();
  auto* stack = new IDerivedObject(base);
  stack->AddModifier(new OtherModifier(Class_ID(0x1234, 0)));  // a stack without Physique
  bent->SetObjectRef(stack);
  // World transforms are taken before the press, Box's at frame 15 halfway through its motion, to
  // check that reparenting keeps them.
  const Matrix3 boxAt15 = box->GetNodeTM(15 * GetTicksPerFrame());
  const Matrix3 linkedAt0 = linked->GetNodeTM(0);
  // Clearing the trace leaves only the tool's messages to compare.
  ClearTraceLog();

  INode* sceneMain = Press();
  ASSERT_NE(sceneMain, nullptr);
  EXPECT_STREQ(sceneMain->GetName(), "SceneMain");
  EXPECT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
  // Body (skinned) and Linked (constrained) stay at the root; only Box and Bent move under
  // SceneMain.
  EXPECT_EQ(ChildNames(GetCOREInterface()->GetRootNode()), (std::vector<std::string>{"Body", "Linked", "SceneMain"}));
  EXPECT_EQ(ChildNames(sceneMain), (std::vector<std::string>{"Box", "Bent"}));
  // Bone stays under Body, because only top-level nodes are moved.
  EXPECT_EQ(bone->GetParentNode(), body);
  // SceneMain sits at the identity transform.
  EXPECT_TRUE(sceneMain->GetNodeTM(0).IsIdentity());
  auto* dummy = static_cast<DummyObject*>(sceneMain->GetObjectRef());
  ASSERT_EQ(dummy->ClassID(), dummyClassID);
  // The dummy is a red box 100 units on a side, centred on the origin.
  EXPECT_EQ(dummy->GetBox(), Box3(Point3(-50, -50, -50), Point3(50, 50, 50)));
  EXPECT_EQ(dummy->GetColor(), Point3(1, 0, 0));
  EXPECT_TRUE(box->GetNodeTM(15 * GetTicksPerFrame()).Equals(boxAt15, 1e-4f));
  EXPECT_TRUE(bent->GetNodeTM(0).Equals(TransMatrix(Point3(0, 0, -3)), 1e-5f));
  EXPECT_TRUE(linked->GetNodeTM(0).Equals(linkedAt0, 1e-5f));
  EXPECT_EQ(TargetsOf(linked), (Targets{{"Box", 0}}));
  // The trace names each node moved, then each link-constrained node handled.
  EXPECT_EQ(TraceLog(), (std::vector<std::string>{"Node Box\n", "Node Bent\n", "Link controller on node Node Linked"}));
  // Exactly one complete redraw per press.
  EXPECT_EQ(GetCOREInterface()->ForceCompleteRedrawCount(), 1);
}

TEST_F(SceneMainTest, EveryWorldLinkBecomesALinkToSceneMainAtItsOwnStartTime) {
  INode* anchor = build::Dummy("Anchor", nullptr, Point3(0, 5, 0));
  // A linked node below another linked node: the child is fixed before its parent.
  INode* outer = build::Point("Outer");
  build::Link(outer, {{nullptr, 0}});
  INode* inner = build::Point("Inner", outer);
  build::Link(inner, {{nullptr, 0}});
  const struct {
    const char* name;
    Targets before;
    Targets after;
  } cases[] = {
      {"Empty", {}, {{"SceneMain", 0}}},
      {"WorldFrom10", {{"world", 10}}, {{"SceneMain", 10}}},
      {"SecondIsWorld", {{"Anchor", 0}, {"world", 20}}, {{"Anchor", 0}, {"SceneMain", 20}}},
      {"TwoWorlds", {{"world", 0}, {"Anchor", 5}, {"world", 30}}, {{"SceneMain", 0}, {"Anchor", 5}, {"SceneMain", 30}}},
      {"NodesOnly", {{"Anchor", 0}}, {{"Anchor", 0}}},
  };
  std::vector<INode*> nodes;
  for (const auto& c : cases) {
    INode* node = build::Point(c.name, nullptr, Point3(1, 2, 3));
    auto* link = build::Link(node, {});
    // "world" is added as a null target and any other name as Anchor, each at its frame.
    for (const auto& [target, frame] : c.before) link->AddTarget(target == "world" ? nullptr : anchor, frame);
    nodes.push_back(node);
  }
  // TwoWorlds at frame 25, between its Anchor link at frame 5 and its world link at frame 30, is
  // recorded and checked after the press.
  const Matrix3 worldAt25 = nodes[3]->GetNodeTM(25 * GetTicksPerFrame());
  ClearTraceLog();

  Press();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(TargetsOf(nodes[i]), cases[i].after);
    // Link-constrained nodes stay at the root.
    EXPECT_EQ(nodes[i]->GetParentNode(), GetCOREInterface()->GetRootNode());
  }
  EXPECT_EQ(TargetsOf(outer), (Targets{{"SceneMain", 0}}));
  EXPECT_EQ(TargetsOf(inner), (Targets{{"SceneMain", 0}}));
  // Inner gets SceneMain in place of its world link and stays under Outer.
  EXPECT_EQ(inner->GetParentNode(), outer);
  EXPECT_TRUE(nodes[3]->GetNodeTM(25 * GetTicksPerFrame()).Equals(worldAt25, 1e-5f));  // SceneMain sits at the origin
  const std::string link = "Link controller on node Node ", world = "world link!!";
  // Anchor is the only node moved. Inner is handled before Outer, then the cases in creation
  // order, and "world link!!" appears once per world link replaced. Empty gains a SceneMain target
  // without that message, and NodesOnly keeps its targets unchanged.
  EXPECT_EQ(TraceLog(), (std::vector<std::string>{"Node Anchor\n", link + "Inner", world, link + "Outer", world,
                                                  link + "Empty", link + "WorldFrom10", world, link + "SecondIsWorld",
                                                  world, link + "TwoWorlds", world, world, link + "NodesOnly"}));
}

TEST_F(SceneMainTest, PressingTwiceHangsTheFirstSceneMainUnderTheSecond) {
  build::Dummy("Crate");
  // On the second press, the first SceneMain is a top-level node with neither Physique nor a Link
  // Constraint, so it moves under the new one, with Crate still beneath it.
  INode* second = Press(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ChildNames(GetCOREInterface()->GetRootNode()), (std::vector<std::string>{"SceneMain"}));
  ASSERT_EQ(ChildNames(second), (std::vector<std::string>{"SceneMain"}));
  INode* first = second->GetChildNode(0);
  EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Crate"}));
  // Only the newest SceneMain stays selected.
  EXPECT_FALSE(first->Selected());
  EXPECT_TRUE(second->Selected());
  EXPECT_EQ(GetCOREInterface()->ForceCompleteRedrawCount(), 2);
}

TEST_F(SceneMainTest, TheFunctionInterfaceOnlyShowsItsBox) {
  build::Dummy("Crate");
  FPValue result;
  std::string error;
  // Called by name through function publishing, CreateSceneMain returns FPS_OK with a void result,
  // shows one box with no owner window and creates nothing, so the scene holds only Crate.
  EXPECT_EQ(InvokeByName("SceneMainInterface", "CreateSceneMain", {}, result, error), FPS_OK) << error;
  EXPECT_EQ(result.type, TYPE_VOID);
  const std::vector<MessageBoxRecord> boxes = MessageBoxRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "CreateSceneMain");
  EXPECT_EQ(boxes[0].caption, "requestmesh");
  EXPECT_EQ(boxes[0].Buttons(), static_cast<UINT>(MB_OK));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(TheScene().Nodes().size(), 1u);  // nothing created

  FPInterface* fpi = GetCOREInterface(scenemain::kSceneMainInterfaceID);
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetDesc()->internal_name, "SceneMainInterface");
  // ID 1 is not published, and an unknown name also gives FPS_NO_SUCH_FUNCTION.
  EXPECT_EQ(fpi->Invoke(1), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(InvokeByName("SceneMainInterface", "Nothing", {}, result, error), FPS_NO_SUCH_FUNCTION);
  // Unloading the module removes the interface from the by-name lookup.
  loader_.UnloadAll();
  EXPECT_EQ(GetCOREInterfaceByName("SceneMainInterface"), nullptr);
}

}  // namespace
