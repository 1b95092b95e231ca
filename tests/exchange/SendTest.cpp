// "To  Duvovuz": the selection sent as a meshes stream through the loaded module's panel, as
// the stand-in editor receives it, with the optional deletion of what was sent.
#include <gtest/gtest.h>

#include "host/Hold.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/exchange/PayloadBuilder.h"
#include "tests/support/SceneBuilder.h"

namespace exchangetest {
namespace {

using namespace qnexchange;

// Select replaces the whole selection. Send makes sure an editor window exists, sets the "and
// delete" box, presses "To Duvovuz" and returns the last stream the editor received, or an empty
// string if there is none.
class SendTest : public ExchangeTest {
 protected:
  void Select(std::initializer_list<INode*> nodes) {
    GetCOREInterface()->ClearNodeSelection();
    for (INode* n : nodes) GetCOREInterface()->SelectNode(n, 0);
  }
  // Presses "To  Duvovuz" with the "and delete" box as given; answers the stream received.
  std::string Send(bool andDelete) {
    Editor();
    HWND panel = OpenPanel();
    // Pressing the box flips it, so it is pressed only when its state differs from the one wanted.
    if ((IsDlgButtonChecked(panel, kAndDelete) == BST_CHECKED) != andDelete) PressDialogButton(panel, kAndDelete);
    EXPECT_TRUE(PressDialogButton(panel, kToEditor));
    const auto streams = Streams();
    return streams.empty() ? std::string() : streams.back();
  }
  // Object-space point mapped to world space at time 0, where the sent corners are compared.
  static Point3 World(INode* node, const Point3& p) { return node->GetObjectTM(0).PointTransform(p); }
};

// A camera, a dummy and a shape carry no faces. The stream is empty, and nothing is deleted or
// added to the hold, even with "and delete" set.
TEST_F(SendTest, ASelectionWithoutGeometrySendsTheEmptyStream) {
  Select({build::Camera("Cam", 0.8f), build::Dummy("Helper"), build::Shape("Line")});
  EXPECT_EQ(Send(true), std::string("\x52\x34\x00\x00", 4));
  EXPECT_EQ(TheScene().Nodes().size(), 3u);  // nothing sent, nothing deleted
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_EQ(GetCOREInterface()->ForceCompleteRedrawCount(), 1);
}

// The record is 2 + 4 + 6 (name with its NUL) + 2 + 36 (nine corner floats) + 4 + 1 + 24 (six
// texture floats) = 79 bytes.
TEST_F(SendTest, OneFaceWithOneMaterialIsA79ByteRecord) {
  INode* node = build::TriNode("Tri", build::Triangle(), nullptr, Point3(1, 2, 3));
  node->SetMtl(build::Material("Stone"));
  Select({node});
  const std::string stream = Send(false);
  payload::Bytes record;
  record.U16(1).I32(1).Str("Stone").U16(1);
  // Corners x, z, y of (1,2,3), (11,2,3), (1,12,3); sub-material 0; smoothed.
  record.F32(1).F32(3).F32(2).F32(11).F32(3).F32(2).F32(1).F32(3).F32(12).I32(0).U8(1);
  // Texture corners u, 1 − v of (0,0), (1,0), (0,1).
  record.F32(0).F32(1).F32(1).F32(1).F32(0).F32(0);
  ASSERT_EQ(record.str().size(), 79u);
  // The record sits between a leading U16 and a closing U16 of 0.
  EXPECT_EQ(stream, payload::Bytes().U16(0x3452).Append(record).U16(0).str());
  // Sent to the main window with the panel as wParam.
  const auto received = Editor().ReceivedOf(WM_COPYDATA, CD_MESHES_TO_EDITOR);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].window, kEditorWindowClass);
  // The last rollup page is the panel opened by Send, so the panel's window goes as wParam.
  EXPECT_EQ(received[0].wParam, reinterpret_cast<WPARAM>(GetCOREInterface()->RollupPages().back().hwnd));
}

// Only the box has faces, so only the box is sent and deleted. That deletion is one "Transfer"
// undo entry, and undoing it restores the box.
TEST_F(SendTest, ACameraAndABoxWithDeleteSendAndDeleteOnlyTheBox) {
  INode* cam = build::Camera("Cam", 0.8f);
  INode* box = build::MeshNode("Box", build::Box(10));
  Select({cam, box});
  const MeshesStream s = ReadStream(Send(true));
  ASSERT_EQ(s.objects.size(), 1u);
  EXPECT_EQ(s.objects[0].faces.size(), 12u);
  EXPECT_TRUE(box->IsDeleted());
  EXPECT_FALSE(cam->IsDeleted());
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), "Transfer");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(box->IsDeleted());
}

// The triangle's first vertex is at its node's origin, so each object's first x equals that node's
// offset of 0, 20 or 40, in selection order. Deleting three nodes gives three undo entries.
TEST_F(SendTest, EveryNodeSelectedWhenPressedIsSentAndDeletedOnce) {
  INode* a = build::TriNode("A", build::Triangle());
  INode* b = build::TriNode("B", build::Triangle(), nullptr, Point3(20, 0, 0));
  INode* c = build::TriNode("C", build::Triangle(), nullptr, Point3(40, 0, 0));
  Select({a, b, c});
  const MeshesStream s = ReadStream(Send(true));
  ASSERT_EQ(s.objects.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.objects[static_cast<size_t>(i)].faces[0].corners[0].x, 20.0f * static_cast<float>(i));
  EXPECT_TRUE(a->IsDeleted() && b->IsDeleted() && c->IsDeleted());
  EXPECT_EQ(theHold.NumUndoEntries(), 3);
}

// An odd number of negative scale components mirrors the node, so its corners are sent in reverse.
// (-1, -1, 1) mirrors twice and keeps the order. Each case closes the panel and resets the editor
// and the scene.
TEST_F(SendTest, MirroredNodesSendTheirCornersReversed) {
  const struct {
    Point3 scale;
    int first;  // the face vertex sent first
  } cases[] = {{Point3(1, 1, 1), 0}, {Point3(-1, 1, 1), 2}, {Point3(1, 1, -2), 2}, {Point3(-1, -1, 1), 0}};
  for (const auto& c : cases) {
    ClosePanel();
    editor_.reset();
    ResetScene();
    INode* box = build::MeshNode("Box", build::Box(10));
    build::Place(box, Point3(5, 6, 7), Quat(), c.scale);
    Select({box});
    const MeshesStream s = ReadStream(Send(false));
    ASSERT_EQ(s.objects.size(), 1u);
    const Mesh& mesh = build::Box(10);
    for (size_t f = 0; f < 12; ++f)
      for (int k = 0; k < 3; ++k) {
        // Mirrored case: corner k comes from face vertex 2 − k.
        const int vertex = c.first == 0 ? k : 2 - k;
        const Point3 p = World(box, mesh.verts[mesh.faces[f].v[vertex]]);
        const Vec3& sent = s.objects[0].faces[f].corners[k];
        EXPECT_EQ(sent.x, p.x);
        // The stream swaps y and z.
        EXPECT_EQ(sent.y, p.z);
        EXPECT_EQ(sent.z, p.y);
      }
  }
}

// Every node carries a triangle with material id 4. Without a multi-material the index is 0, and
// the name is the material's own name or "Default". With three slots it is 4 % 3 = 1, and the
// empty slot is named "undefined".
TEST_F(SendTest, MaterialNamesAndIndicesFollowTheNodesMaterial) {
  Mesh tri = build::Triangle();
  tri.faces[0].setMatID(4);
  tri.tVerts.clear();  // no texture vertices: 24 zero bytes a face
  tri.tvFace.clear();
  const struct {
    const char* what;
    Mtl* mtl;
    std::vector<std::string> names;
    std::int32_t index;
  } cases[] = {
      {"no material", nullptr, {"Default"}, 0},
      {"one material", build::Material("Stone"), {"Stone"}, 0},
      {"three slots, the second empty", build::Multi("M", {build::Material("First"), nullptr, build::Material("Third")}),
       {"First", "undefined", "Third"}, 1},
      {"a multi-material without slots", build::Multi("Empty", {}), {"Empty"}, 0},
  };
  std::vector<INode*> nodes;
  for (const auto& c : cases) {
    nodes.push_back(build::TriNode(c.what, tri));
    nodes.back()->SetMtl(c.mtl);
    GetCOREInterface()->SelectNode(nodes.back(), 0);
  }
  const MeshesStream s = ReadStream(Send(false));
  ASSERT_EQ(s.objects.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s.objects[i].materials, cases[i].names) << cases[i].what;
    EXPECT_EQ(s.objects[i].faces[0].material, cases[i].index) << cases[i].what;
    for (const Uv& t : s.objects[i].faces[0].uv) EXPECT_TRUE(t.u == 0.0f && t.v == 0.0f) << cases[i].what;
  }
}

// 65537 faces split into 65535 + 2 records, and both records repeat the same material names.
// Deleting the node still takes one undo entry.
TEST_F(SendTest, MoreThan65535FacesGoAsSeveralRecordsWithTheSameNames) {
  Mesh big;
  big.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  big.faces.resize(65537);
  for (size_t f = 0; f < big.faces.size(); ++f) {
    big.faces[f].setVerts(0, 1, 2);
    big.faces[f].setMatID(static_cast<MtlID>(f % 2));
  }
  INode* node = build::TriNode("Big", big);
  node->SetMtl(build::Multi("M", {build::Material("A"), build::Material("B")}));
  Select({node});
  const MeshesStream s = ReadStream(Send(true));
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(s.objects[0].faces.size(), 65535u);
  EXPECT_EQ(s.objects[1].faces.size(), 2u);
  EXPECT_EQ(s.objects[1].materials, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.objects[1].faces[0].material, 1);  // face 65535 is odd
  EXPECT_EQ(s.objects[1].faces[1].material, 0);
  EXPECT_TRUE(node->IsDeleted());
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
}

// The triangle is never selected. The first press finds no editor, and the second finds an editor
// but an empty selection. Each press gives one panel-owned box, sends nothing and deletes nothing.
TEST_F(SendTest, NothingSelectedOrNoEditorStopsBeforeAnythingIsSent) {
  INode* tri = build::TriNode("Tri", build::Triangle());
  HWND panel = OpenPanel();
  ASSERT_TRUE(PressDialogButton(panel, kToEditor));  // no editor
  Editor();
  ASSERT_TRUE(PressDialogButton(panel, kToEditor));  // nothing selected
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kNoEditorWindow);
  EXPECT_EQ(boxes[1].text, "Nothing selected.");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(box.owner, panel);
  }
  EXPECT_TRUE(Streams().empty());
  EXPECT_FALSE(tri->IsDeleted());
}

// A box with texture corners, face 3 unsmoothed, and a 45-degree turn about z with a mirroring x
// scale is sent. Its stream is then turned into an editor faces answer and received back. Material
// ids come back as id % 2 for the two-slot material, and smoothing comes back as 0 or 1.
TEST_F(SendTest, ASentStreamAnsweredBackGivesTheSameTriangles) {
  Mesh box = build::Box(10);
  box.tVerts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.25f, 0.5f, 0}, {0.75f, 0.5f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.75f, 0}};
  box.tvFace.resize(12);
  for (int f = 0; f < 12; ++f) box.tvFace[static_cast<size_t>(f)].setTVerts(box.faces[static_cast<size_t>(f)].v[0], box.faces[static_cast<size_t>(f)].v[1], box.faces[static_cast<size_t>(f)].v[2]);
  box.faces[3].setSmGroup(0);
  INode* node = build::MeshNode("Crate", box);
  build::Place(node, Point3(3, -4, 5), Quat(0, 0, 0.38268343f, 0.92387953f), Point3(-1, 2, 1));
  node->SetMtl(build::Multi("M", {build::Material("A"), build::Material("B")}));
  Select({node});
  const MeshesStream s = ReadStream(Send(false));
  Editor().SetAnswer(CD_EDITOR_FACES, payload::FacesFromMeshesStream(s));
  ASSERT_TRUE(PressDialogButton(GetCOREInterface()->RollupPages().back().hwnd, kFromEditor));
  // The answer arrives as a window message, so it is built only once messages are pumped.
  PumpMessages();
  INode* back = GetCOREInterface()->GetINodeByName("Duvovuz mesh");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(GetObjectMesh(back->GetObjectRef()), nullptr);
  const Mesh& got = *GetObjectMesh(back->GetObjectRef());
  ASSERT_EQ(got.getNumFaces(), 12);
  for (int f = 0; f < 12; ++f) {
    const Face& original = box.faces[static_cast<size_t>(f)];
    EXPECT_EQ(got.faces[static_cast<size_t>(f)].getMatID(), original.getMatID() % 2) << f;
    EXPECT_EQ(got.faces[static_cast<size_t>(f)].getSmGroup(), original.getSmGroup() != 0 ? 1u : 0u) << f;
    for (int k = 0; k < 3; ++k) {
      const int vertex = 2 - k;  // the node is mirrored
      const Point3 want = World(node, box.verts[original.v[vertex]]);
      const Point3 have = back->GetObjectTM(0).PointTransform(got.verts[static_cast<size_t>(3 * f + k)]);
      // Compared in world space, because the returned node has its own transform.
      EXPECT_NEAR((have - want).Length(), 0.0f, 1e-4f) << f << " " << k;
      const UVVert& uv = got.tVerts[static_cast<size_t>(3 * f + k)];
      const UVVert& uvWant = box.tVerts[box.tvFace[static_cast<size_t>(f)].t[vertex]];
      EXPECT_NEAR(uv.x, uvWant.x, 1e-6f);
      EXPECT_NEAR(uv.y, uvWant.y, 1e-6f);
    }
  }
  EXPECT_FALSE(node->IsDeleted());
}

}  // namespace
}  // namespace exchangetest
