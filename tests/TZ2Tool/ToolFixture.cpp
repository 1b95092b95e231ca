// The tool's test fixture: a private host folder with the staged module, the panel, clicks.
#include "tests/TZ2Tool/ToolFixture.h"

#include <filesystem>
#include <fstream>

#include "host/Interface.h"
#include "host/standalone/HostFolders.h"
#include "host/standalone/UtilitiesPanel.h"
#include "platform/Windows.h"
#include "tests/support/SceneBuilder.h"

namespace fs = std::filesystem;

// The base fixture runs first so that TempDir exists. plugins/ holds a link to the staged module,
// so the INI that WriteIni puts beside it is read by this test only. Startup must report exactly
// one loaded module.
void ToolTest::SetUp() {
  HostTest::SetUp();
  fs::create_directories(fs::path(TempDir()) / "plugins");
  fs::create_symlink(fs::path(TZ2_STAGE_DIR) / "plugins" / "TZ2Tool.dlu", fs::path(TempDir()) / "plugins" / "TZ2Tool.dlu");
  ASSERT_EQ(loader_.Startup(HostFoldersFromRoot(TempDir())), 1);
}

// The panel is closed before the loader shuts down, also in tests that have already closed it
// themselves.
void ToolTest::TearDown() {
  Close();
  loader_.Shutdown();
  HostTest::TearDown();
}

void ToolTest::Open() {
  std::string error;
  ASSERT_TRUE(TheUtilitiesPanel().Open("TZ2Tool", &error)) << error;
  // Delivers the messages the pages posted while opening, for example the list fill.
  PumpMessages();
}

void ToolTest::Close() {
  TheUtilitiesPanel().Close();
  PumpMessages();
}

// Looks up the page by exact title. On a miss it records a non-fatal failure and returns null,
// which the calling lookups then receive.
HWND ToolTest::Page(const char* title) const {
  for (const RollupPage& page : GetCOREInterface()->RollupPages())
    if (page.title == title) return page.hwnd;
  ADD_FAILURE() << "no page " << title;
  return nullptr;
}

void ToolTest::Press(const char* page, int id) {
  EXPECT_TRUE(PressDialogButton(Page(page), id)) << page << " " << id;
  PumpMessages();
}

std::vector<std::string> ToolTest::List() const { return ListBoxItems(GetDlgItem(Page("Bone parameters"), 1008)); }

std::vector<std::string> ToolTest::ListOf(int radio) {
  Press("Bone parameters", radio);
  return List();
}

std::string ToolTest::IniPath() { return (fs::path(TempDir()) / "plugins" / "TZ2Tool.ini").string(); }

void ToolTest::WriteIni(const std::string& text) { std::ofstream(IniPath(), std::ios::binary) << text; }

// Builds a dummy node under parent, or at top level when parent is null, and then sets its
// property text.
INode* ToolTest::Node(const std::string& name, const std::string& props, INode* parent) {
  INode* node = build::Dummy(name, parent);
  node->SetUserPropBuffer(CStr(props));
  return node;
}
