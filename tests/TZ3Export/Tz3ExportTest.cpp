// TZ3Export through the staged TZ3Export.dle, as the host loads it: the two classes, the
// "Select NUS" panel's button and the TZ3 exporter run by the host's export command, both
// selecting the nodes whose parent-relative transform carries a non-uniform scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TZ3Export/NusSelectUtility.h"
#include "TZ3Export/Tz3Exporter.h"
#include "host/Interface.h"
#include "host/standalone/ExportCommand.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/Scene.h"
#include "platform/Interaction.h"
#include "platform/Windows.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SceneBuilder.h"

namespace {

std::vector<std::string> SelectedNames() {
  std::vector<std::string> names;
  // Collects the names in the host's selection order.
  for (int i = 0; i < GetCOREInterface()->GetSelNodeCount(); ++i) names.push_back(GetCOREInterface()->GetSelNode(i)->GetName());
  return names;
}

// The scene of the edge cases: boxes scaled (1, 1, 2), (2, 2, 2) and (1, 1.00005, 1); a
// uniform child under a non-uniformly scaled parent; a rotated child under a moved, turned,
// uniformly scaled parent; a node selected beforehand.
void BuildScaledScene() {
  // A turn of 0.7 radians about Z.
  const Quat turn(RotateZMatrix(0.7f));
  build::Place(build::MeshNode("Stretched", build::Box()), Point3(5, 0, 0), Quat(), Point3(1, 1, 2));
  build::Place(build::MeshNode("Doubled", build::Box()), Point3(), turn, Point3(2, 2, 2));
  // Nearly's tiny stretch is left unselected by the expected results below.
  build::Place(build::MeshNode("Nearly", build::Box()), Point3(), Quat(), Point3(1, 1.00005f, 1));
  INode* parent = build::Dummy("Parent");
  build::Place(parent, Point3(0, 0, 10), Quat(), Point3(1, 1, 2));
  // Child has no scale of its own but sits under Parent's (1, 1, 2) scale.
  build::Dummy("Child", parent, Point3(3, 0, 0));
  INode* big = build::Dummy("Big");
  build::Place(big, Point3(20, -4, 7), turn, Point3(3, 3, 3));
  INode* turned = build::Dummy("Turned", big);
  // Big scales uniformly and Turned only rotates, so neither is expected in the selection.
  build::Place(turned, Point3(1, 2, 3), Quat(RotateXMatrix(0.4f)));
  // Doubled is preselected but missing from the expected results, so the selection is replaced
  // rather than extended.
  GetCOREInterface()->SelectNode(GetCOREInterface()->GetINodeByName("Doubled"));
}

class Tz3ExportTest : public StagedModuleTest {
 protected:
  void SetUp() override {
    StagedModuleTest::SetUp();
    // A failed load ends the test in SetUp, before any test body runs.
    ASSERT_TRUE(LoadStaged("TZ3Export.dle"));
  }
  // Passed to both BeginEditParams and EndEditParams of the utility.
  IUtil iu_;
};

TEST_F(Tz3ExportTest, TheModuleBringsTheExporterAndTheUtility) {
  const LoadedModule* module = loader_.FindModule("TZ3Export.dle");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->description, "Export to TZ3 files plugin");
  EXPECT_EQ(module->version, 0x1B580D00u);
  // The exporter comes first, then the utility.
  ASSERT_EQ(module->classes.size(), 2u);
  EXPECT_EQ(module->classes[0]->ClassName(), std::string("Export to TZ3"));
  EXPECT_EQ(module->classes[0]->SuperClassID(), SCENE_EXPORT_CLASS_ID);
  EXPECT_EQ(module->classes[0]->ClassID(), tz3::kTz3ExporterClassID);
  EXPECT_EQ(module->classes[0]->InternalName(), nullptr);
  EXPECT_EQ(module->classes[1]->ClassName(), std::string("Select NUS"));
  EXPECT_EQ(module->classes[1]->SuperClassID(), UTILITY_CLASS_ID);
  EXPECT_EQ(module->classes[1]->ClassID(), tz3::kNusSelectClassID);
  EXPECT_EQ(module->classes[1]->InternalName(), std::string("Select Non Uniform Scale(NUS) objects utility"));
  for (ClassDesc* desc : module->classes) EXPECT_EQ(desc->Category(), std::string("Quarn Engine"));

  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(module->classes[0]->Create(FALSE)));
  EXPECT_EQ(exporter->ExtCount(), 1);
  EXPECT_STREQ(exporter->Ext(0), "tz3");
  // An index past ExtCount yields an empty string.
  EXPECT_STREQ(exporter->Ext(1), "");
  EXPECT_STREQ(exporter->LongDesc(), "Export to TZ3 files plugin");
  EXPECT_STREQ(exporter->ShortDesc(), "TZ3 exporter");
  EXPECT_STREQ(exporter->OtherMessage1(), "");
  EXPECT_EQ(exporter->Version(), 100u);
  // Export of the selection alone is not offered.
  EXPECT_FALSE(exporter->SupportsOptions(0, SCENE_EXPORT_SELECTED));
  const HWND owner = CreateDesktopWindow("Owner", "Owner", DefWindowProcA);
  // The About box belongs to the window passed in.
  exporter->ShowAbout(owner);
  ASSERT_EQ(MessageBoxRecords().size(), 1u);
  EXPECT_EQ(MessageBoxRecords()[0].text, "TZ3 exporter plugin");
  EXPECT_EQ(MessageBoxRecords()[0].caption, "About");
  EXPECT_EQ(MessageBoxRecords()[0].owner, owner);
}

TEST_F(Tz3ExportTest, ThePanelButtonSelectsTheNonUniformlyScaledNodes) {
  BuildScaledScene();
  auto* utility = static_cast<UtilityObj*>(ThePluginRegistry().CreateInstance(UTILITY_CLASS_ID, tz3::kNusSelectClassID));
  ASSERT_NE(utility, nullptr);
  utility->BeginEditParams(GetCOREInterface(), &iu_);
  // BeginEditParams adds its rollup page last.
  const RollupPage page = GetCOREInterface()->RollupPages().back();
  EXPECT_EQ(page.title, "Select NUS");
  EXPECT_EQ(page.category, ROLLUP_CAT_STANDARD);
  EXPECT_EQ(DialogTemplateId(page.hwnd), 103);
  EXPECT_EQ(WindowText(GetDlgItem(page.hwnd, 1001)), "Select NUS objects");

  ASSERT_TRUE(PressDialogButton(page.hwnd, 1001));
  // The parent's scale reaches its uniform child through the rigid inverse: (1, 1, 4).
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Stretched", "Parent", "Child"}));
  // Selecting redraws the views exactly once.
  EXPECT_EQ(GetCOREInterface()->RedrawViewsCount(), 1);

  // A mouse message on the panel reaches the host's rollup mouse handling with its lParam
  // unchanged.
  SendMessageA(page.hwnd, WM_LBUTTONDOWN, 1, 0x00050007);
  ASSERT_EQ(GetCOREInterface()->RollupMouseMessages().size(), 1u);
  EXPECT_EQ(GetCOREInterface()->RollupMouseMessages()[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(GetCOREInterface()->RollupMouseMessages()[0].lParam, 0x00050007);
  utility->EndEditParams(GetCOREInterface(), &iu_);
  utility->DeleteThis();
  // EndEditParams removes the page again.
  EXPECT_TRUE(GetCOREInterface()->RollupPages().empty());
}

TEST_F(Tz3ExportTest, ExportingToTz3SelectsTheNodesWritesNothingAndReportsSuccess) {
  BuildScaledScene();
  const std::string out = TempDir() + "/model.tz3";
  ScriptedDriver driver;
  std::vector<std::string> types;
  // The script records the file-type list, types the output path and presses OK.
  driver.ExpectDialog({.templateId = IDD_EXPORT_FILE,
                       .steps = {DialogStep::Custom([&](HWND d) { types = ListBoxItems(GetDlgItem(d, IDC_EXPORT_FILE_TYPES)); }),
                                 DialogStep::SetText(IDC_EXPORT_FILE_NAME, out), DialogStep::Press(IDOK)}});
  ScopedInteractionDriver scoped(driver);
  EXPECT_TRUE(GetCOREInterface()->FileExport());
  EXPECT_TRUE(driver.Done()) << driver.Report();
  EXPECT_EQ(types, (std::vector<std::string>{"TZ3 exporter (*.TZ3)"}));
  EXPECT_EQ(LastExportCommand().outcome, ExportCommandRecord::Outcome::Succeeded);
  EXPECT_EQ(LastExportCommand().exporterClass, "Export to TZ3");
  // The export only selects nodes: no file appears, and the temporary folder stays empty.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::is_empty(TempDir()));
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Stretched", "Parent", "Child"}));
}

TEST_F(Tz3ExportTest, AnEmptySceneClearsTheSelectionAndSelectsNothing) {
  std::unique_ptr<SceneExport> exporter(
      static_cast<SceneExport*>(ThePluginRegistry().CreateInstance(SCENE_EXPORT_CLASS_ID, tz3::kTz3ExporterClassID)));
  ASSERT_NE(exporter, nullptr);
  // Even with a null scene interface, DoExport returns 1, clears the selection and redraws once.
  EXPECT_EQ(exporter->DoExport("ignored.tz3", nullptr, GetCOREInterface()), 1);
  EXPECT_TRUE(SelectedNames().empty());
  EXPECT_EQ(GetCOREInterface()->RedrawViewsCount(), 1);
}

}  // namespace
