// The tool as the host loads it, and the "Bone parameters" list: registration, the three
// pages with their controls, the list's keys, forms, line formats, order and 300-line cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "host/CustomControls.h"
#include "host/Interface.h"
#include "host/standalone/PluginRegistry.h"
#include "platform/Windows.h"
#include "tests/TZ2Tool/ToolFixture.h"

namespace {

// Control IDs of the four "Show items:" radio buttons on the "Bone parameters" page, the same IDs
// as in the controls table below; ListOf clicks one of them to switch the key that the list shows.
constexpr int kParentBone = 1010, kBoneImportance = 1011, kMeshImportance = 1012, kMaterialImportance = 1013;

TEST_F(ToolTest, TheModuleRegistersTheUtilityAndOpensThreePages) {
  ASSERT_EQ(loader_.Modules().size(), 1u);
  EXPECT_EQ(loader_.Modules()[0].description, "TZ2 objects properties tool (Ashgrove)");
  EXPECT_EQ(loader_.Modules()[0].version, 0x17700D00u);
  // Both halves of the Class_ID must match under the utility class ID. The ASSERT stops the test
  // before a null result is dereferenced.
  const PluginClass* c = ThePluginRegistry().Find(UTILITY_CLASS_ID, Class_ID(0x497A1AE1, 0x130C655D));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->className, "TZ2Tool");
  EXPECT_EQ(c->category, "Quarn Engine");
  EXPECT_TRUE(c->isPublic);

  Open();
  const std::vector<RollupPage>& pages = GetCOREInterface()->RollupPages();
  ASSERT_EQ(pages.size(), 3u);
  const char* titles[] = {"Bone parameters", "LOD Distances", "Tools"};
  // Resource template IDs in the same order as the titles, so pages[i] must have both the i-th
  // title and the i-th template.
  const int templates[] = {104, 106, 107};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].title, titles[i]);
    EXPECT_EQ(DialogTemplateId(pages[i].hwnd), templates[i]);
    EXPECT_EQ(pages[i].category, ROLLUP_CAT_STANDARD);
    EXPECT_EQ(pages[i].flags, 0u);
  }
  // In Windows control text "&&" shows as one literal ampersand, so the Tools button text is
  // written with it doubled.
  const struct {
    const char* page;
    int id;
    ControlKind kind;
    const char* text;
  } controls[] = {
      {"Bone parameters", 1001, ControlKind::PushButton, "Refresh"},
      {"Bone parameters", 1002, ControlKind::PushButton, "Auto BoneImportance"},
      {"Bone parameters", 1008, ControlKind::ListBox, ""},
      {"Bone parameters", 1010, ControlKind::RadioButton, "ParentBone"},
      {"Bone parameters", 1011, ControlKind::RadioButton, "BoneImportance"},
      {"Bone parameters", 1012, ControlKind::RadioButton, "MeshImportance"},
      {"Bone parameters", 1013, ControlKind::RadioButton, "MaterialImportance"},
      {"Tools", 1016, ControlKind::PushButton, "Rename \"GRx_\" && \"PORT_\""},
      {"Tools", 1017, ControlKind::PushButton, "Remove \"ParentBone=\""},
      {"Tools", 1018, ControlKind::PushButton, "Remove \"HIT_\""},
  };
  // Streaming the ID into each expectation names the control that failed.
  for (const auto& c : controls) {
    const HWND control = GetDlgItem(Page(c.page), c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(ControlKindOf(control), c.kind) << c.id;
    EXPECT_EQ(WindowText(control), c.text) << c.id;
  }
  // LBS_SORT makes the list box keep its lines in text order itself. Every expected list in these
  // tests is therefore in text order, not scene order.
  EXPECT_TRUE(GetWindowLongPtrA(GetDlgItem(Page("Bone parameters"), 1008), GWL_STYLE) & LBS_SORT);
  // Only the group box titles of this page are gathered, so "Show items:" must be its single group
  // box.
  std::vector<std::string> statics;
  for (HWND control : DialogControls(Page("Bone parameters")))
    if (ControlKindOf(control) == ControlKind::GroupBox) statics.push_back(WindowText(control));
  EXPECT_EQ(statics, std::vector<std::string>{"Show items:"});
  statics.clear();
  // Every control on this page that is not a label must be a host custom edit. The labels are
  // gathered in dialog order.
  for (HWND control : DialogControls(Page("LOD Distances"))) {
    if (ControlKindOf(control) == ControlKind::Static) statics.push_back(WindowText(control));
    else EXPECT_EQ(WindowClassName(control), "CustEdit");
  }
  EXPECT_EQ(statics, (std::vector<std::string>{"Level 2 (80%):", "Level 3 (55%):", "Level 4 (30%):", "Level 5 (10%):",
                                               "Level 6 (120f):", "Cull:"}));
  // Six edit controls, IDs 1014 to 1019, which matches the six open ICustEdit handles counted
  // below.
  for (int id = 1014; id <= 1019; ++id) EXPECT_NE(GetDlgItem(Page("LOD Distances"), id), nullptr) << id;

  EXPECT_EQ(IsDlgButtonChecked(Page("Bone parameters"), kParentBone), BST_CHECKED);
  EXPECT_EQ(GetCOREInterface()->ForceCompleteRedrawCount(), 3);  // both pages opening, the list filled
  // The count falls back to 0 after Close, so the pages must release every custom edit they took.
  EXPECT_EQ(OpenICustEditCount(), 6);
  Close();
  EXPECT_TRUE(GetCOREInterface()->RollupPages().empty());
  EXPECT_EQ(OpenICustEditCount(), 0);
}

TEST_F(ToolTest, EachKeyIsListedUnderTheToolsFormsWithItsLineFormat) {
  // The key is matched without regard to case, so this lower-case "boneimportance" still yields
  // "[3] Bip01".
  Node("Bip01", "boneimportance = 3");
  // Only the leading number of a value is used: "2 bones" is listed as "[2]".
  INode* spine = Node("Bip01 Spine", "ParentBone = Bip01\r\nBoneImportance = 10\r\nMeshImportance = 2 bones", nullptr);
  // A value with no number, such as "high", is listed as 0. A minus sign is kept, giving "[-2]".
  Node("Bip01 Neck", "parentBone = Bip01\r\nBONEIMPORTANCE = -2\r\nmaterialimportance = high", spine);
  Node("a", "BoneImportance = 10");
  Node("b", "BoneImportance = 2\r\nPARENTBONE = Bip01 Spine\r\nMATERIALIMPORTANCE = 7");
  Node("", "BoneImportance = 4");  // a node without a name is not listed
  Open();
  // ParentBone is the checked key on opening. Only nodes that carry that key appear, so Bip01 and
  // a are absent.
  EXPECT_EQ(List(), (std::vector<std::string>{"b = [Bip01 Spine]", "Bip01 Spine = [Bip01]"}));  // shown on opening
  const struct {
    int radio;
    std::vector<std::string> lines;
  } cases[] = {
      {kBoneImportance, {"[-2] Bip01 Neck", "[10] a", "[10] Bip01 Spine", "[2] b", "[3] Bip01"}},
      {kMeshImportance, {"[2] Bip01 Spine"}},
      {kMaterialImportance, {"[0] Bip01 Neck", "[7] b"}},
      {kParentBone, {"b = [Bip01 Spine]", "Bip01 Spine = [Bip01]"}},
  };
  // The sort is by text and ignores case. "[-2]" comes first because '-' sorts before '1', "[10]
  // a" sorts before "[10] Bip01 Spine", and "[10]" sorts before "[2]".
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.radio), c.lines) << c.radio;
}

TEST_F(ToolTest, TheListShowsTheFirst300NodesInSceneOrderSortedByText) {
  // 350 nodes, each top-level node with one child: the walk meets parent, child, parent ...
  // Scene position k gets the name "bone<349 - k>", so scene order runs against text order.
  INode* parent = nullptr;
  // Even k makes a top-level node and odd k makes a child of the node just before it, so walking
  // the scene visits the nodes in k order.
  for (int k = 0; k < 350; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "bone%03d", 349 - k);
    INode* node = Node(name, "ParentBone = Bip01", k % 2 == 1 ? parent : nullptr);
    if (k % 2 == 0) parent = node;
  }
  Open();
  std::vector<std::string> expected;
  // The cap keeps k = 0..299, whose names run from bone349 down to bone050. k = 300..349
  // (bone049..bone000) are dropped, and the kept names then appear sorted as bone050..bone349.
  for (int n = 50; n <= 349; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "bone%03d = [Bip01]", n);
    expected.push_back(line);
  }
  EXPECT_EQ(List(), expected);
}

TEST_F(ToolTest, RefreshReadsTheSceneAgain) {
  INode* a = Node("a", "ParentBone = x");
  Open();
  EXPECT_EQ(List(), std::vector<std::string>{"a = [x]"});
  // The scene is changed after opening: one value is edited and a node is added.
  a->SetUserPropBuffer(CStr("ParentBone = y"));
  Node("c", "ParentBone = z");
  EXPECT_EQ(List(), std::vector<std::string>{"a = [x]"});  // nothing happens until asked
  const int redraws = GetCOREInterface()->ForceCompleteRedrawCount();
  // 1001 is the Refresh button. It rebuilds the list from the current scene and forces exactly one
  // more complete redraw.
  Press("Bone parameters", 1001);
  EXPECT_EQ(List(), (std::vector<std::string>{"a = [y]", "c = [z]"}));
  EXPECT_EQ(GetCOREInterface()->ForceCompleteRedrawCount(), redraws + 1);
}

}  // namespace
