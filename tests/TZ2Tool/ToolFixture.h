// ToolTest: the staged TZ2Tool.dlu loaded by the host's module loader from a host folder of
// the test's own (its plugins/ links the module, so the "TZ2Tool.ini" beside it is the
// test's), opened in the Utilities panel, and its pages worked through the desktop's
// messages as a user works them. Build the scene before Open(): pages read it as they open.
#pragma once

#include <string>
#include <vector>

#include "host/INode.h"
#include "host/standalone/ModuleLoader.h"
#include "tests/support/HostFixture.h"

class ToolTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the tool in the Utilities panel and delivers what its pages posted.
  void Open();
  void Close();
  HWND Page(const char* title) const;
  // A click on a control of a page (button or radio button), then the queued messages.
  void Press(const char* page, int id);
  // The lines of the "Bone parameters" list, in list order.
  std::vector<std::string> List() const;
  // Clicks the radio button of a key and answers the list.
  std::vector<std::string> ListOf(int radio);
  // Writes "TZ2Tool.ini" beside the module.
  void WriteIni(const std::string& text);
  std::string IniPath();

  // A node of the current scene with that name and property text (parent null: top level).
  static INode* Node(const std::string& name, const std::string& props = "", INode* parent = nullptr);

  ModuleLoader loader_;
};
