// The special-node checks (conflicts, filters, the camera port's class) and ModelFrame.
#include <gtest/gtest.h>

#include <cmath>

#include "TZ2_Export/scene/NodeClassification.h"
#include "host/standalone/Scene.h"
#include "tests/TZ2_Export/scene/SceneFixture.h"
#include "tests/support/Cp1251Text.h"

namespace tz2 {
namespace {

class SpecialNodesTest : public SceneFixture {};

std::string ZeroConflict() {
  return Cp1251("Найдено несколько объектов \"PORT_ZERO\".\nПожалуйста удалите лишние, или используйте \"export selected\".\nПонял ?");
}

TEST_F(SpecialNodesTest, TwoZeroPortsConflictUnlessTheSelectionFiltersOneOut) {
  INode* first = build::Dummy("PORT_ZERO");
  // The lower-case name still matches, and making it a child of the first shows that nested nodes
  // are searched too.
  INode* second = build::Dummy("port_zero", first);
  EXPECT_FALSE(CheckSpecialNode(s, kZeroPort));
  auto boxes = MessageBoxRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ZeroConflict());
  EXPECT_EQ(boxes[0].text.substr(0, 2), "\xCD\xE0");  // "Найдено" in code page 1251
  EXPECT_EQ(boxes[0].caption, "Error !");
  EXPECT_EQ(boxes[0].type, MB_OK);

  ClearMessageBoxRecords();
  // Restart makes the changed options take effect, so only the selected second node is considered
  // and it is taken without a message.
  options.ExportSelectedOnly = true;
  Restart();
  TheScene().Select(second, true);
  EXPECT_TRUE(CheckSpecialNode(s, kZeroPort));
  EXPECT_EQ(s.special.zeroPort, second);
  EXPECT_TRUE(MessageBoxRecords().empty());
}

TEST_F(SpecialNodesTest, HiddenDuplicatesCountOnlyWhenHiddenNodesAreExported) {
  build::Dummy("tag_FrameCenter");
  // The upper-case duplicate is hidden, so by default only the visible node counts and the check
  // passes.
  build::Dummy("TAG_FRAMECENTER")->Hide(TRUE);
  EXPECT_TRUE(CheckSpecialNode(s, kFrameCenter));
  EXPECT_STREQ(s.special.frameCenter->GetName(), "tag_FrameCenter");
  options.ExportHidden = true;
  Restart();
  // Once hidden nodes are exported, both names match and the check fails with one message.
  EXPECT_FALSE(CheckSpecialNode(s, kFrameCenter));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("\"tag_FrameCenter\""), std::string::npos);
}

// The three kinds share one message text that differs only in the quoted name.
TEST_F(SpecialNodesTest, EachKindHasItsOwnConflictMessage) {
  const struct {
    int kind;
    const char* name;
  } kinds[] = {{kFrameCenter, "tag_FrameCenter"}, {kZeroPort, "PORT_ZERO"}, {kCameraRotationPort, "PORT_CAMERAROT"}};
  for (const auto& k : kinds) {
    // Clearing the scene and the boxes on each pass leaves exactly the two duplicates of the
    // current kind.
    ResetScene();
    ClearMessageBoxRecords();
    build::Dummy(k.name);
    build::Dummy(k.name);
    EXPECT_FALSE(CheckSpecialNode(s, k.kind)) << k.name;
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], Cp1251(std::string("Найдено несколько объектов \"") + k.name +
                                        "\".\nПожалуйста удалите лишние, или используйте \"export selected\".\nПонял ?"));
  }
}

TEST_F(SpecialNodesTest, CameraPortMustBeACamera) {
  build::Dummy("PORT_CAMERA");
  // A node with the camera port's name that is not a camera fails with its own message rather than
  // a conflict message.
  EXPECT_FALSE(CheckSpecialNode(s, kCameraPort));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Cp1251("Объект  \"PORT_CAMERA\" должен быть камерой. \nПонял ?"));
  // The texts are code page 1251 bytes, as the names are: "Объект" starts CE E1.
  EXPECT_EQ(BoxTexts()[0].substr(0, 2), "\xCE\xE1");
  EXPECT_EQ(MessageBoxRecords()[0].caption, "Error !");

  ResetScene();
  ClearMessageBoxRecords();
  // The mixed-case camera still matches, so the two cameras conflict.
  INode* camera = build::Camera("Port_Camera", 1.0f);
  build::Camera("PORT_CAMERA", 1.0f);
  EXPECT_FALSE(CheckSpecialNode(s, kCameraPort));
  EXPECT_EQ(BoxTexts().size(), 1u);
  // Deleting the root's second child removes the second camera and leaves the first as the only
  // match.
  TheScene().DeleteNode(TheScene().GetRootNode()->GetChildNode(1));
  ClearMessageBoxRecords();
  EXPECT_TRUE(CheckSpecialNode(s, kCameraPort));
  EXPECT_EQ(s.special.cameraPort, camera);
  EXPECT_TRUE(MessageBoxRecords().empty());
}

// Without a camera or frame centre the frame is the identity at scale 100; at scale 50 it halves,
// mapping (2, 4, 6) to (1, 2, 3).
TEST_F(SpecialNodesTest, ModelFrameIsTheIdentityWithoutCameraAndFrameCentre) {
  EXPECT_TRUE(ModelFrame(s, 0, true).Equals(Matrix3(), 1e-6f));
  options.Scale = 50;
  Restart();
  const Matrix3 half = ModelFrame(s, 0, true);
  EXPECT_TRUE(Near(Point3(2, 4, 6) * half, Point3(1, 2, 3), 1e-6f));
}

TEST_F(SpecialNodesTest, ModelFrameLooksThroughTagCameraAndCentresOnTheFrameCentre) {
  // The camera stands at (0, 0, 10) turned 90 degrees about Z.
  INode* camera = build::Camera("tag_Camera", 1.0f);
  // Quat(0, 0, h, h) with h = √0.5 is the 90-degree turn about Z.
  const float h = std::sqrt(0.5f);
  build::Place(camera, Point3(0, 0, 10), Quat(0, 0, h, h));
  const Matrix3 k = ModelFrame(s, 0, true);
  // K = Inverse(R) × A with A mapping y to z and z to −y.
  const Matrix3 r = camera->GetNodeTM(0);
  Matrix3 a;
  a.SetRow(1, Point3(0, 0, 1));
  a.SetRow(2, Point3(0, -1, 0));
  const Point3 p(3, 4, 5);
  EXPECT_TRUE(Near(p * k, (p * Inverse(r)) * a));
  // The camera's own position at (0, 0, 10) lands on the origin.
  EXPECT_TRUE(Near(Point3(0, 0, 10) * k, Point3(0, 0, 0)));

  // The frame centre adds only its position; its rotation and scale do not count.
  INode* centre = build::Dummy("tag_FrameCenter");
  build::Place(centre, Point3(1, 2, 3), Quat(0, 0, h, h), Point3(2, 2, 2));
  ASSERT_TRUE(CheckSpecialNode(s, kFrameCenter));
  const Matrix3 withCentre = ModelFrame(s, 0, true);
  // The centre's position (1, 2, 3) is subtracted before k is applied.
  EXPECT_TRUE(Near(p * withCentre, (p - Point3(1, 2, 3)) * k));
  // With the last argument false the frame centre is not applied, which gives k again.
  EXPECT_TRUE(ModelFrame(s, 0, false).Equals(k, 1e-5f));
}

}  // namespace
}  // namespace tz2
