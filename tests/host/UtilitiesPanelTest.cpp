// The Utilities panel (opening a utility by class name calls BeginEditParams with the core
// interface and the panel's IUtil, closing calls EndEditParams and DeleteThis, one utility at
// a time, unloading its module closes it) and the custom edit control, whose Enter key tells
// the page that an entry is confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CustomControls.h"
#include "host/Interface.h"
#include "host/standalone/ModuleLoader.h"
#include "host/standalone/UtilitiesPanel.h"
#include "platform/Windows.h"
#include "tests/support/HostFixture.h"

namespace {

// Shared record of what the utilities saw. `log` keeps every call in order, across all utilities.
// `ip` and `iu` keep the arguments of the latest BeginEditParams, so the test can compare them and
// later close the utility through the panel's own IUtil.
struct Calls {
  std::vector<std::string> log;
  Interface* ip = nullptr;
  IUtil* iu = nullptr;
};

// Appends "<name> begin", "<name> end" and "<name> delete" to the shared log. It holds a reference
// to Calls, so the Calls object must outlive every utility made from it.
class RecordingUtility : public UtilityObj {
 public:
  RecordingUtility(Calls& calls, const char* name) : calls_(calls), name_(name) {}
  void BeginEditParams(Interface* ip, IUtil* iu) override {
    calls_.log.push_back(name_ + " begin");
    calls_.ip = ip;
    calls_.iu = iu;
  }
  void EndEditParams(Interface*, IUtil*) override { calls_.log.push_back(name_ + " end"); }
  void DeleteThis() override {
    calls_.log.push_back(name_ + " delete");
    // The object frees itself here, so nothing may touch it after DeleteThis returns.
    delete this;
  }

 private:
  Calls& calls_;
  std::string name_;
};

class RecordingDesc : public ClassDesc2 {
 public:
  // The defaults make a public utility. The last two arguments let the test build descriptors the
  // panel must skip: a hidden utility and an exporter.
  RecordingDesc(Calls& calls, const char* name, ULONG id, SClass_ID sclass = UTILITY_CLASS_ID, bool isPublic = true)
      : calls_(calls), name_(name), id_(id), sclass_(sclass), public_(isPublic) {}
  int IsPublic() override { return public_ ? TRUE : FALSE; }
  // The cast makes the pointer a UtilityObj* before it passes through void*, so a caller turning
  // it back into UtilityObj* gets the right address.
  void* Create(BOOL) override { return static_cast<UtilityObj*>(new RecordingUtility(calls_, name_)); }
  const char* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sclass_; }
  Class_ID ClassID() override { return Class_ID(id_, 0); }
  const char* Category() override { return "Test"; }

 private:
  Calls& calls_;
  // Only the pointer is stored. The string literals the test passes live for the whole program.
  const char* name_;
  ULONG id_;
  SClass_ID sclass_;
  bool public_;
};

class UtilitiesPanelTest : public HostTest {};

TEST_F(UtilitiesPanelTest, OpensUtilitiesByClassNameOneAtATime) {
  Calls calls;
  RecordingDesc first(calls, "First", 1), second(calls, "Second", 2), hidden(calls, "Hidden", 3, UTILITY_CLASS_ID, false),
      exporter(calls, "Exporter", 4, SCENE_EXPORT_CLASS_ID);
  PluginRegistry registry;
  for (ClassDesc* d : std::initializer_list<ClassDesc*>{&first, &second, &hidden, &exporter}) registry.AddClass(d);
  UtilitiesPanel panel(registry);
  // Only the public descriptors of the utility superclass are listed, in registration order.
  // Hidden is missing because it is not public; Exporter is missing because it is of the export
  // superclass.
  EXPECT_EQ(panel.UtilityNames(), (std::vector<std::string>{"First", "Second"}));

  std::string error;
  // Matching is exact and case-sensitive, so "first" is refused. The empty name gets the same
  // error text.
  for (const char* refused : {"Hidden", "Exporter", "first", ""}) {
    EXPECT_FALSE(panel.Open(refused, &error)) << refused;
    EXPECT_EQ(error, "no utility \"" + std::string(refused) + "\" is loaded");
  }
  ASSERT_TRUE(panel.Open("First", &error)) << error;
  EXPECT_EQ(calls.ip, GetCOREInterface());
  EXPECT_EQ(calls.iu, static_cast<IUtil*>(&panel));
  EXPECT_EQ(panel.OpenClassName(), "First");
  ASSERT_TRUE(panel.Open("Second"));  // closes First first
  // `iu` now comes from Second's BeginEditParams, so this closes Second.
  calls.iu->CloseUtility();           // the utility asks the panel to close it
  EXPECT_FALSE(panel.IsOpen());
  panel.Close();  // nothing open: nothing happens
  EXPECT_EQ(calls.log, (std::vector<std::string>{"First begin", "First end", "First delete", "Second begin",
                                                 "Second end", "Second delete"}));
}

TEST_F(UtilitiesPanelTest, UnloadingAModuleClosesItsOpenUtility) {
  ModuleLoader loader;
  ASSERT_TRUE(loader.LoadModule(TZ2_TEST_PLUGINS_DIR "/Good.dlu"));
  ASSERT_TRUE(TheUtilitiesPanel().Open("Good Utility"));
  // The panel records the path of the module whose class it opened. Here that is the loader's only
  // loaded module.
  EXPECT_EQ(TheUtilitiesPanel().OpenModulePath(), loader.Modules()[0].path);
  loader.UnloadAll();
  EXPECT_FALSE(TheUtilitiesPanel().IsOpen());
}

// Set by EnterPage. `g_enters` is reset just before typing, so counts from earlier tests do not
// carry over.
int g_enters = 0;
WPARAM g_enterId = 0;
LPARAM g_enterWindow = 0;

INT_PTR CALLBACK EnterPage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returns TRUE only for WM_INITDIALOG; every other message except the Enter notice returns FALSE
  // and is left to the dialog's default handling.
  if (message != WM_CUSTEDIT_ENTER) return message == WM_INITDIALOG;
  ++g_enters;
  g_enterId = wParam;
  g_enterWindow = lParam;
  return TRUE;
}

TEST_F(UtilitiesPanelTest, TheEnterKeyInACustomEditConfirmsTheEntry) {
  InitCustomControls(nullptr);
  HINSTANCE module = RegisterModule("/plugins/Test.dlu");
  DialogTemplate page;
  // Control 1014 is a custom edit starting at "1.5". Control 1015 is a plain edit, there to show
  // that Enter in it sends nothing.
  page.controls.push_back({1014, ControlKind::Custom, "1.5", 0, 5, 5, 50, 12, CUSTEDITWINDOWCLASS, true});
  page.controls.push_back({1015, ControlKind::Edit, "", 0, 5, 20, 50, 12, "", true});
  RegisterDialogTemplate(module, 106, page);
  HWND hwnd = GetCOREInterface()->AddRollupPage(module, MAKEINTRESOURCEA(106), EnterPage, "LOD");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  const HWND custom = GetDlgItem(hwnd, 1014);
  EXPECT_EQ(WindowClassName(custom), "CustEdit");
  g_enters = 0;
  ASSERT_TRUE(TypeDialogText(hwnd, 1014, "500"));
  EXPECT_EQ(g_enters, 0);  // typing alone confirms nothing
  ASSERT_TRUE(PressDialogKey(hwnd, 1014, VK_RETURN));
  EXPECT_EQ(g_enters, 1);
  EXPECT_EQ(g_enterId, 1014u);
  // wParam carries the control's id, and lParam its window handle.
  EXPECT_EQ(g_enterWindow, reinterpret_cast<LPARAM>(custom));
  EXPECT_EQ(GetFocus(), custom);
  ICustEdit* edit = GetICustEdit(custom);
  ASSERT_NE(edit, nullptr);
  // It reads 500, not 1.5, so the typed text replaced the template's starting text.
  EXPECT_FLOAT_EQ(edit->GetFloat(), 500.0f);
  ReleaseICustEdit(edit);
  PressDialogKey(hwnd, 1014, VK_SPACE);  // other keys confirm nothing
  PressDialogKey(hwnd, 1015, VK_RETURN);  // nor does Enter in a plain edit
  EXPECT_EQ(g_enters, 1);
  // Returns false when no control has that id.
  EXPECT_FALSE(PressDialogKey(hwnd, 999, VK_RETURN));
}

}  // namespace
