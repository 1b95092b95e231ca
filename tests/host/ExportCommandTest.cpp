// The host's export command (File > Export): the notifications around it, the export file
// dialog whose file-name field takes the focus, the exporter chosen by the name's extension,
// and what happens when the dialog is cancelled, the extension is unknown or the exporter
// fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/Interface.h"
#include "host/Notify.h"
#include "host/Plugin.h"
#include "host/standalone/ExportCommand.h"
#include "host/standalone/PluginRegistry.h"
#include "platform/Interaction.h"
#include "platform/Windows.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestExporter.h"

namespace {

// What the test exporters and the handlers saw, in order.
std::vector<std::string> g_events;

// Every exporter call as "export NAME [selected]".
int RecordExport(const char* name, ExpInterface* ei, Interface* i, DWORD options, int answer) {
  // " without host" is added when the export interface is null or the host interface is not the
  // core one.
  g_events.push_back(std::string("export ") + name + (options & SCENE_EXPORT_SELECTED ? " selected" : "") +
                     (ei != nullptr && i == GetCOREInterface() ? "" : " without host"));
  return answer;
}

void Handler(void*, NotifyInfo* info) { g_events.push_back("notify " + std::to_string(info->intcode)); }

// Records each focus change as the control's class, its id and its parent's title. Returning 0
// lets the focus change go ahead.
LRESULT CALLBACK FocusHook(int code, WPARAM wParam, LPARAM) {
  if (code == HCBT_SETFOCUS) {
    const auto window = reinterpret_cast<HWND>(wParam);
    g_events.push_back("focus " + WindowClassName(window) + " " + std::to_string(GetDlgCtrlID(window)) + " in \"" +
                       WindowText(GetParent(window)) + "\"");
  }
  return 0;
}

// Registers an exporter for "rec" and "Rec2" and one handler for three notification codes.
// TearDown removes both, so nothing carries over to later tests.
class ExportCommandTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    g_events.clear();
    Answer(1);
    // AddClass returns an empty string when the class is added.
    ASSERT_EQ(ThePluginRegistry().AddClass(&desc_), "");
    for (int code : {NOTIFY_PRE_EXPORT, NOTIFY_POST_EXPORT, NOTIFY_EXPORT_FAILED}) RegisterNotification(Handler, this, code);
  }
  void TearDown() override {
    UnRegisterNotification(Handler, this);
    ThePluginRegistry().RemoveClass(&desc_);
    HostTest::TearDown();
  }
  // Runs File > Export with the dialog worked by these steps.
  BOOL Export(std::vector<DialogStep> steps, bool selected = false) {
    driver_.ExpectDialog({.templateId = IDD_EXPORT_FILE, .title = kExportFileDialogTitle, .steps = std::move(steps)});
    // The driver works the dialog only while this scope lasts.
    ScopedInteractionDriver scoped(driver_);
    return selected ? GetCOREInterface()->FileExportSelected() : GetCOREInterface()->FileExport();
  }

  // The exporter records its call and answers `answer`.
  void Answer(int answer) {
    // The answer is captured by value. An answer of 0 counts as a failed export.
    desc_.onExport = [answer](const char* name, ExpInterface* ei, Interface* i, DWORD options) {
      return RecordExport(name, ei, i, options, answer);
    };
  }

  TestDesc desc_{"Recording Exporter", SCENE_EXPORT_CLASS_ID, Class_ID(0x7E57E001, 1), {"rec", "Rec2"}};
  ScriptedDriver driver_;
};

// The hook runs only around the export. "out/a.REC" is resolved against the current directory, and
// its upper-case extension still picks the exporter registered for "rec".
TEST_F(ExportCommandTest, TheFieldTakesTheFocusAndTheExtensionPicksTheExporter) {
  const HHOOK hook = SetWindowsHookExA(WH_CBT, FocusHook, nullptr, GetCurrentThreadId());
  EXPECT_TRUE(Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, ""), DialogStep::SetText(IDC_EXPORT_FILE_NAME, "out/a.REC"),
                      DialogStep::Press(IDOK)}));
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(driver_.Done()) << driver_.Report();
  // Any number of focus events can come in between, so only the first two events and the last two
  // are checked.
  ASSERT_GE(g_events.size(), 3u);
  EXPECT_EQ(g_events[0], "notify 27");
  EXPECT_EQ(g_events[1], "focus EDIT 1152 in \"Select File to Export\"");  // the first focus change
  const std::string full = std::filesystem::current_path().string() + "/out/a.REC";
  EXPECT_EQ(g_events[g_events.size() - 2], "export " + full);
  EXPECT_EQ(g_events.back(), "notify 28");
  const ExportCommandRecord& r = LastExportCommand();
  EXPECT_EQ(r.outcome, ExportCommandRecord::Outcome::Succeeded);
  EXPECT_EQ(r.fileName, full);
  EXPECT_EQ(r.exporterClass, "Recording Exporter");
  EXPECT_EQ(r.exporterClassID, Class_ID(0x7E57E001, 1));
}

// The type list shows each extension in upper case. A name without an extension, trimmed of
// spaces, gets the selected item's extension, here "Rec2". The dot in "my.dir" is part of a
// directory, not an extension.
TEST_F(ExportCommandTest, TheTypeListNamesEveryExtensionAndAFileNameWithoutOneGetsTheSelectedType) {
  std::vector<std::string> items;
  EXPECT_TRUE(Export({DialogStep::Custom([&](HWND d) { items = ListBoxItems(GetDlgItem(d, IDC_EXPORT_FILE_TYPES)); }),
                      DialogStep::SelectItem(IDC_EXPORT_FILE_TYPES, 1), DialogStep::SetText(IDC_EXPORT_FILE_NAME, "  /tmp/my.dir/plain  "),
                      DialogStep::Press(IDOK)},
                     true));
  EXPECT_EQ(items, (std::vector<std::string>{"Recording Exporter (*.REC)", "Recording Exporter (*.REC2)"}));
  EXPECT_EQ(g_events, (std::vector<std::string>{"notify 27", "export /tmp/my.dir/plain.Rec2 selected", "notify 28"}));
}

// Cancelling, an unknown extension and a failing exporter all end with "notify 29" instead of
// "notify 28", and the export call returns FALSE.
TEST_F(ExportCommandTest, EveryWayOutButSuccessEndsWithExportFailed) {
  const struct {
    const char* what;
    int answer;
    std::vector<DialogStep> steps;
    ExportCommandRecord::Outcome outcome;
    std::vector<std::string> events;
    bool leftOpen;  // the script ends with the dialog open: the desktop cancels it
  } cases[] = {
      {"cancelled", 1, {DialogStep::SetText(IDC_EXPORT_FILE_NAME, "a.rec"), DialogStep::Press(IDCANCEL)},
       ExportCommandRecord::Outcome::Cancelled, {"notify 27", "notify 29"}, false},
      {"an empty field keeps the dialog open until it is cancelled", 1,
       {DialogStep::SetText(IDC_EXPORT_FILE_NAME, " "), DialogStep::Press(IDOK), DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, " ")},
       ExportCommandRecord::Outcome::Cancelled, {"notify 27", "notify 29"}, true},
      {"unknown extension", 1, {DialogStep::SetText(IDC_EXPORT_FILE_NAME, "a.xyz"), DialogStep::Press(IDOK)},
       ExportCommandRecord::Outcome::NoExporter, {"notify 27", "notify 29"}, false},
      {"the exporter fails", 0, {DialogStep::SetText(IDC_EXPORT_FILE_NAME, "/x/a.rec"), DialogStep::Press(IDOK)},
       ExportCommandRecord::Outcome::Failed, {"notify 27", "export /x/a.rec", "notify 29"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    // A new driver each round, so no earlier expectation carries over.
    driver_ = ScriptedDriver();
    Answer(c.answer);
    if (c.outcome == ExportCommandRecord::Outcome::NoExporter)
      driver_.ExpectBox({.text = "No exporter writes \".xyz\" files; the known types are .rec, .Rec2.", .caption = "Error",
                         .buttons = MB_OK, .icon = MB_ICONERROR});
    EXPECT_FALSE(Export(c.steps));
    // A blank name does not close the dialog, so the driver reports it still open and the desktop
    // cancels it.
    if (c.leftOpen)
      EXPECT_EQ(driver_.Failures(), (std::vector<std::string>{"dialog 1536 \"Select File to Export\" still open after its script"}));
    else
      EXPECT_TRUE(driver_.Done()) << driver_.Report();
    EXPECT_EQ(g_events, c.events);
    EXPECT_EQ(LastExportCommand().outcome, c.outcome);
  }
}

}  // namespace
