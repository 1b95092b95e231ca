// The "LOD Distances" page: the distances shown from the scene's properties (defaults for
// missing or untyped ones, never decreasing, three decimals), and an entry confirmed with
// the Enter key storing all six as VT_R4, raised where one is below the one before.
#include <gtest/gtest.h>

#include "host/Properties.h"
#include "host/standalone/Scene.h"
#include "platform/Windows.h"
#include "tests/TZ2Tool/ToolFixture.h"

namespace {

class DistancesTest : public ToolTest {
 protected:
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (int id = 1014; id <= 1019; ++id) texts.push_back(WindowText(GetDlgItem(Page("LOD Distances"), id)));
    return texts;
  }
  // Types text into a control and presses Enter in it, as a user confirms an entry.
  void Confirm(int id, const std::string& text) {
    ASSERT_TRUE(TypeDialogText(Page("LOD Distances"), id, text));
    ASSERT_TRUE(PressDialogKey(Page("LOD Distances"), id, VK_RETURN));
    PumpMessages();
  }
  // The stored property of level k (2..7): its value, or -1 when it is missing or not VT_R4.
  static float Stored(int k) {
    const PropertySet& set = TheScene().Properties();
    const int at = set.Find(L"LODDistance" + std::to_wstring(k));
    const CustomProperty* p = at >= 0 ? set.At(at) : nullptr;
    return p && p->type == VT_R4 ? p->r4 : -1.0f;
  }
};

TEST_F(DistancesTest, AFreshSceneShowsTheDefaults) {
  Open();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1000.000", "1500.000", "2000.000", "2500.000", "3500.000", "20000.000"}));
  EXPECT_EQ(TheScene().Properties().Count(), 0);  // showing stores nothing
}

TEST_F(DistancesTest, TypedPropertiesAreShownNeverDecreasing) {
  TheScene().Properties().SetFloat(L"LODDistance3", 900.25f);   // below level 2: raised
  TheScene().Properties().SetInt(L"LODDistance4", 5);            // not VT_R4: the default
  TheScene().Properties().SetFloat(L"LODDistance7", 12345.678f);
  Open();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1000.000", "1000.000", "2000.000", "2500.000", "3500.000", "12345.678"}));
}

TEST_F(DistancesTest, ConfirmingAnEntryStoresAllSixRaisingTheLaterOnes) {
  TheScene().Properties().SetFloat(L"LODDistance2", 100);
  TheScene().Properties().SetFloat(L"LODDistance3", 300);
  Open();
  EXPECT_EQ(Shown()[1], "300.000");
  Confirm(1014, "500");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"500.000", "500.000", "2000.000", "2500.000", "3500.000", "20000.000"}));
  const float stored[] = {500, 500, 2000, 2500, 3500, 20000};
  for (int k = 2; k <= 7; ++k) EXPECT_EQ(Stored(k), stored[k - 2]) << k;

  ASSERT_TRUE(TypeDialogText(Page("LOD Distances"), 1019, "100"));  // typed, not confirmed
  EXPECT_EQ(Stored(7), 20000.0f);
  Confirm(1016, "2222.5");  // confirming another entry stores what every control shows
  EXPECT_EQ(Shown(), (std::vector<std::string>{"500.000", "500.000", "2222.500", "2500.000", "3500.000", "3500.000"}));
  EXPECT_EQ(Stored(7), 3500.0f);
  Confirm(1014, "lots");  // not a number: reads as 0
  EXPECT_EQ(Shown()[0], "0.000");
  EXPECT_EQ(Stored(2), 0.0f);
}

}  // namespace
