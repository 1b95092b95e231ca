// The "Tools" page and Auto BoneImportance: renaming the exact group and port forms,
// removing parent assignments, deleting hit meshes in one undo step, and the name-fragment
// table read from "TZ2Tool.ini" beside the module. Every action refreshes the list.
#include <gtest/gtest.h>

#include "host/Hold.h"
#include "host/standalone/Scene.h"
#include "platform/Windows.h"
#include "tests/TZ2Tool/ToolFixture.h"

namespace {

// Node names in the order the scene walk gives them, a parent before its children.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (INode* node : TheScene().Nodes()) names.push_back(node->GetName());
  return names;
}

std::string Props(INode* node) {
  std::string text;
  node->GetUserPropBuffer(text);
  return text;
}

// Only GR_, GRH_ and PORT_ at the start of a name are renamed, and only in upper, capitalised or
// lower spelling. gRH_, pORT_, a prefix without an underscore or one not at the start is left
// alone, and "wasGR_Old" keeps its name.
TEST_F(ToolTest, RenameGivesExactlyTheNineFormsAWasPrefix) {
  for (const char* name : {"GR_Body", "Gr_Body", "gr_Body", "GRH_Turret", "Grh_Turret", "grh_Turret", "PORT_Cam",
                           "Port_Cam", "port_Cam", "gRH_Turret", "GR", "GRBody", "pORT_Cam", "xGR_Body", "wasGR_Old"})
    Node(name);
  // A child of the first node, the only node here that carries a ParentBone key.
  Node("GR_Child", "ParentBone = GR_Body", TheScene().Nodes()[0]);
  Open();
  Press("Tools", 1016);
  EXPECT_EQ(Names(), (std::vector<std::string>{"wasGR_Body", "wasGR_Child", "wasGr_Body", "wasgr_Body", "wasGRH_Turret",
                                               "wasGrh_Turret", "wasgrh_Turret", "wasPORT_Cam", "wasPort_Cam",
                                               "wasport_Cam", "gRH_Turret", "GR", "GRBody", "pORT_Cam", "xGR_Body",
                                               "wasGR_Old"}));
  // The rename does not touch property values, so the listed parent is still the old name GR_Body.
  EXPECT_EQ(List(), std::vector<std::string>{"wasGR_Child = [GR_Body]"});  // refreshed
}

TEST_F(ToolTest, RemoveParentBlanksTheFirstAssignmentOfEveryNode) {
  INode* a = Node("a", "ParentBone=Bip01\r\nBoneImportance = 2");
  INode* b = Node("b", "ParentBone=A\r\nPARENTBONE=B", a);
  INode* c = Node("c", "PARENTBONE = Bip01");
  INode* d = Node("d", "MeshImportance = 1");
  Open();
  Press("Tools", 1017);
  // All 16 characters of "ParentBone=Bip01" become spaces, so the buffer keeps its length.
  EXPECT_EQ(Props(a), "                \r\nBoneImportance = 2");
  // Here the upper-case second assignment (12 characters) is the one blanked. "ParentBone=A"
  // stays, so b is still listed as "b = [A]".
  EXPECT_EQ(Props(b), "ParentBone=A\r\n            ");
  // Only "PARENTBONE " (11 characters) becomes spaces; "= Bip01" remains, and c is no longer
  // listed.
  EXPECT_EQ(Props(c), "           = Bip01");
  EXPECT_EQ(Props(d), "MeshImportance = 1");
  EXPECT_EQ(List(), std::vector<std::string>{"b = [A]"});  // refreshed
}

TEST_F(ToolTest, HitMeshesGoInOneUndoStep) {
  INode* hit1 = Node("HIT_1");
  Node("hit_2", "", hit1);
  Node("Hit_3");
  Node("hIT_3");
  Node("xHIT_4", "ParentBone = x");
  Open();
  Press("Tools", 1018);
  // HIT_1, its child hit_2 and Hit_3 are deleted. The mixed-case hIT_3 and xHIT_4, where the
  // prefix is not at the start, remain.
  EXPECT_EQ(Names(), (std::vector<std::string>{"hIT_3", "xHIT_4"}));
  EXPECT_EQ(List(), std::vector<std::string>{"xHIT_4 = [x]"});
  // All the deletions form one undo entry, named "Delete HIT_".
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), "Delete HIT_");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"HIT_1", "hit_2", "Hit_3", "hIT_3", "xHIT_4"}));
  // The undo also restores the hierarchy: hit_2 is again the first child of HIT_1.
  EXPECT_EQ(TheScene().GetRootNode()->GetChildNode(0)->GetChildNode(0)->GetName(), std::string("hit_2"));
  // After the undo, this press deletes the nodes again. The entry count still ends at 1.
  Press("Tools", 1018);
  Press("Tools", 1018);  // nothing left to delete: no second entry
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
}

TEST_F(ToolTest, AutoImportanceSetsTheFirstMatchingFragmentsLevel) {
  INode* spine = Node("Bip01 Spine1");
  INode* finger = Node("Bip01 L Finger0", "BoneImportance = 5");
  INode* both = Node("spine_finger");
  INode* other = Node("Bip01 Head", "BoneImportance = 4");
  // "Bip01 " is 6 bytes and 94 'x' follow it, so "FINGER" starts at byte 100. It is not found
  // there, and the node's properties stay empty.
  INode* wide = Node("Bip01 " + std::string(94, 'x') + "FINGER");  // the fragment lies past byte 100
  // SUBSTRn/LEVSTRn pairs are numbered from 1 in [general]. Reading stops at the first empty
  // SUBSTR, so SUBSTR4=head is never used.
  WriteIni("[general]\r\nSUBSTR1=spine\r\nLEVSTR1=3\r\nSUBSTR2=FINGER\r\nLEVSTR2=300\r\nSUBSTR3=\r\nSUBSTR4=head\r\n");
  Open();
  // The BoneImportance radio is checked first so that the list shows the values just written.
  Press("Bone parameters", 1011);
  Press("Bone parameters", 1002);
  EXPECT_EQ(Props(spine), "BoneImportance = 3");
  EXPECT_EQ(Props(finger), "BoneImportance = 44");  // 300 keeps its low 8 bits
  // "spine_finger" contains both "spine" and FINGER (matched without regard to case). Entry 1
  // comes first and gives it 3.
  EXPECT_EQ(Props(both), "BoneImportance = 3");      // the first entry wins
  EXPECT_EQ(Props(other), "BoneImportance = 4");     // after the empty SUBSTR3: not read
  EXPECT_EQ(Props(wide), "");
  EXPECT_EQ(List(), (std::vector<std::string>{"[3] Bip01 Spine1", "[3] spine_finger", "[44] Bip01 L Finger0",
                                              "[4] Bip01 Head"}));  // sorted by text: '4' before ']'

  // A changed table overwrites the values of the nodes it matches and leaves the others.
  WriteIni("[general]\r\nSUBSTR1=finger\r\nLEVSTR1=2\r\nSUBSTR2=HEAD\r\n");  // LEVSTR2 missing: 10
  // In the new table "finger" is entry 1 with level 2, and "HEAD", with no LEVSTR2, gets 10.
  // "Bip01 Spine1" matches neither and keeps 3.
  Press("Bone parameters", 1002);
  EXPECT_EQ(Props(spine), "BoneImportance = 3");
  EXPECT_EQ(Props(finger), "BoneImportance = 2");
  EXPECT_EQ(Props(both), "BoneImportance = 2");
  EXPECT_EQ(Props(other), "BoneImportance = 10");
}

TEST_F(ToolTest, AnEmptyOrMissingTableOnlyRefreshes) {
  INode* spine = Node("Bip01 Spine");
  Open();
  Press("Bone parameters", 1011);
  // An empty file, a [general] with no SUBSTR1, and a SUBSTR1 in another section all count as an
  // empty table.
  for (const char* ini : {"", "[general]\r\nLEVSTR1=3\r\n", "[other]\r\nSUBSTR1=spine\r\n"}) {
    WriteIni(ini);
    // The value is reset to 1 before each press, so any write by Auto BoneImportance would show.
    spine->SetUserPropBuffer(CStr("BoneImportance = 1"));
    Press("Bone parameters", 1002);
    EXPECT_EQ(Props(spine), "BoneImportance = 1") << ini;
    EXPECT_EQ(List(), std::vector<std::string>{"[1] Bip01 Spine"}) << ini;  // refreshed
  }
  // With the file removed, the press still refreshes the list, which then shows the 7 written
  // directly.
  std::remove(IniPath().c_str());
  spine->SetUserPropBuffer(CStr("BoneImportance = 7"));
  Press("Bone parameters", 1002);
  EXPECT_EQ(List(), std::vector<std::string>{"[7] Bip01 Spine"});
}

}  // namespace
