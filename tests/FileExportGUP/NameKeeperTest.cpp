// The output-name keeper: the staged NameKeeper.gup started by the host's module loader and
// the host's export command around it (the stored "OutputFileName" pasted into the export
// dialog's focused field through the clipboard, the arming consumed by the first focus
// change, the clipboard that cannot be opened), and the keeper's hooks and handlers as its
// linked code shows them (two starts of an export, Stop).
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "FileExportGUP/NameKeeper.h"
#include "host/Interface.h"
#include "host/Notify.h"
#include "host/standalone/ExportCommand.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/Scene.h"
#include "platform/Interaction.h"
#include "platform/Windows.h"
#include "tests/support/HostFixture.h"

namespace {

const std::string kTank = R"(D:\models\tank.tz2)";
const std::string kUsersText = "what the user had";

void StoreOutputName(const std::string& name) { TheScene().Properties().SetString(L"OutputFileName", name); }

// A step that moves the focus away from the file-name field and back, then delivers what
// was posted meanwhile.
DialogStep RefocusField() {
  return DialogStep::Custom([](HWND dialog) {
    SetFocus(GetDlgItem(dialog, IDC_EXPORT_FILE_TYPES));
    SetFocus(GetDlgItem(dialog, IDC_EXPORT_FILE_NAME));
    PumpMessages();
  });
}

// An edit window of its own; a focus change onto it shows whether a hook pastes.
HWND NewField() { return CreateWindowExA(0, "EDIT", "", WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr); }

class NameKeeperModuleTest : public StagedModuleTest {
 protected:
  void SetUp() override {
    StagedModuleTest::SetUp();
    ASSERT_TRUE(LoadStaged("NameKeeper.gup"));
    loader_.StartGlobalUtilities();
    ASSERT_TRUE(SetClipboardText(kUsersText));
  }
  // File > Export with the dialog worked by these steps and then cancelled.
  void Export(std::vector<DialogStep> steps) {
    steps.push_back(DialogStep::Press(IDCANCEL));
    ScriptedDriver driver;
    driver.ExpectDialog({.templateId = IDD_EXPORT_FILE, .steps = std::move(steps)});
    ScopedInteractionDriver scoped(driver);
    EXPECT_FALSE(GetCOREInterface()->FileExport());
    EXPECT_TRUE(driver.Done()) << driver.Report();
  }
};

TEST_F(NameKeeperModuleTest, TheModuleRegistersAGlobalUtilityThatWatchesTheExportNotifications) {
  const LoadedModule* module = loader_.FindModule("NameKeeper.gup");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->description, "TZ2 filename keeper GUP");
  EXPECT_EQ(module->version, 0x17700D00u);
  const PluginClass* c = ThePluginRegistry().Find(GUP_CLASS_ID, namekeeper::kNameKeeperClassID);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->className, "TZ2 filename keeper");
  EXPECT_EQ(c->category, "");
  EXPECT_TRUE(c->isPublic);
  EXPECT_EQ(loader_.GlobalUtilities().size(), 1u);
  for (int code : {NOTIFY_PRE_EXPORT, NOTIFY_POST_EXPORT, NOTIFY_EXPORT_FAILED}) EXPECT_EQ(NotificationHandlerCount(code), 1);
  loader_.UnloadAll();
  for (int code : {NOTIFY_PRE_EXPORT, NOTIFY_POST_EXPORT, NOTIFY_EXPORT_FAILED}) EXPECT_EQ(NotificationHandlerCount(code), 0);
}

TEST_F(NameKeeperModuleTest, ASceneNeverExportedShowsTheDialogUnchanged) {
  Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, "")});
  EXPECT_EQ(ClipboardText(), kUsersText);
}

TEST_F(NameKeeperModuleTest, TheLastOutputNameIsPastedIntoTheFocusedFieldAndStaysOnTheClipboard) {
  StoreOutputName(kTank);
  Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, kTank),
          // The arming is spent: typing over the name and moving the focus pastes nothing more.
          DialogStep::SetText(IDC_EXPORT_FILE_NAME, "other.tz2"), RefocusField(),
          DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, "other.tz2")});
  EXPECT_EQ(ClipboardText(), kTank);
  // The next export is armed again.
  Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, kTank)});
}

TEST_F(NameKeeperModuleTest, WithoutANameToPasteTheFirstFocusChangeStillSpendsTheArming) {
  const struct {
    const char* what;
    void (*store)();
  } cases[] = {
      {"no property", [] {}},
      {"a number", [] { TheScene().Properties().SetInt(L"OutputFileName", 7); }},
      {"an empty name", [] { StoreOutputName(""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    c.store();
    // The name that turns up after the field took the focus is not pasted any more.
    Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, ""), DialogStep::Custom([](HWND) { StoreOutputName(kTank); }),
            RefocusField(), DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, "")});
    EXPECT_EQ(ClipboardText(), kUsersText);
  }
}

TEST_F(NameKeeperModuleTest, AClipboardHeldByAnotherThreadGetsNothingAndThePasteIsSkipped) {
  StoreOutputName(kTank);
  std::promise<void> opened, release;
  std::thread holder([&] {
    OpenClipboard(nullptr);
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  opened.get_future().wait();
  Export({DialogStep::ExpectText(IDC_EXPORT_FILE_NAME, "")});
  release.set_value();
  holder.join();
  EXPECT_EQ(ClipboardText(), kUsersText);
}

TEST_F(NameKeeperModuleTest, AHookLeftByASecondStartPastesOnceAndGoesWithTheModule) {
  StoreOutputName(kTank);
  BroadcastNotification(NOTIFY_PRE_EXPORT);
  BroadcastNotification(NOTIFY_PRE_EXPORT);
  BroadcastNotification(NOTIFY_POST_EXPORT);  // removes the second hook only
  const HWND first = NewField();
  SetFocus(first);
  PumpMessages();
  EXPECT_EQ(WindowText(first), kTank);
  const HWND second = NewField();
  SetFocus(second);  // the arming is spent
  PumpMessages();
  EXPECT_EQ(WindowText(second), "");

  BroadcastNotification(NOTIFY_PRE_EXPORT);
  loader_.UnloadAll();  // the keeper stops: no hook of the unloaded module stays
  SetWindowTextA(first, "");
  SetFocus(first);
  PumpMessages();
  EXPECT_EQ(WindowText(first), "");
}

TEST(NameKeeper, ASecondStartWithoutAnEndInstallsASecondHookAndOnlyTheLastIsRemoved) {
  ResetPlatform();
  namekeeper::SetModuleInstance(RegisterModule("/plugins/NameKeeper.gup"));
  auto* keeper = static_cast<GUP*>(namekeeper::GetNameKeeperDesc()->Create(FALSE));
  EXPECT_EQ(keeper->Start(), GUPRESULT_KEEP);
  BroadcastNotification(NOTIFY_PRE_EXPORT);
  const HHOOK first = namekeeper::RecordedHook();
  BroadcastNotification(NOTIFY_PRE_EXPORT);
  const HHOOK second = namekeeper::RecordedHook();
  EXPECT_TRUE(namekeeper::Armed());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  BroadcastNotification(NOTIFY_EXPORT_FAILED);
  EXPECT_EQ(namekeeper::RecordedHook(), second);
  EXPECT_FALSE(UnhookWindowsHookEx(second));  // removed by the end of the export
  EXPECT_TRUE(namekeeper::Armed());           // the end does not touch the arming
  keeper->Stop();
  EXPECT_FALSE(UnhookWindowsHookEx(first));  // Stop removed the one left behind
  EXPECT_EQ(NotificationHandlerCount(NOTIFY_PRE_EXPORT), 0);
  keeper->DeleteThis();
  ResetPlatform();
}

}  // namespace
