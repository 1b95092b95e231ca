// PanelUtility: a utility opened in the host's Utilities panel and worked as a user works
// it, through the desktop's messages: buttons pressed, radio buttons picked, text typed into
// edits and custom edits and confirmed with the Enter key (a custom edit's enter message),
// list boxes and control texts read. After each step the queued messages are delivered, as
// the host's message loop would. A step that cannot be done (no such page, the control
// missing, hidden, disabled or of another kind) throws CommandError naming the utility, the
// page and the control. Texts are handed over as the host keeps them (code page 1251).
//
//   PanelUtility tool("TZ2Tool");                       // BeginEditParams
//   tool.Pick("Bone parameters", 1011);
//   for (const std::string& line : tool.ListItems("Bone parameters", 1008)) ...
//   tool.TypeAndEnter("LOD Distances", 1014, "500");
//   tool.Press("Tools", 1016);
//                                                       // EndEditParams when it goes
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace tz2cli {

class PanelUtility {
 public:
  // Opens the utility of that class name; throws CommandError when no such utility is loaded.
  explicit PanelUtility(const std::string& className);
  ~PanelUtility();
  PanelUtility(const PanelUtility&) = delete;
  PanelUtility& operator=(const PanelUtility&) = delete;

  // The rollup page of that title.
  HWND Page(const std::string& title) const;

  // A click on a button (push button, check box or radio button).
  void Press(const std::string& page, int id) const;
  // A click on a radio button, which must then be the checked one.
  void Pick(const std::string& page, int id) const;
  // Replaces the text of an edit or custom edit.
  void Type(const std::string& page, int id, const std::string& text) const;
  // The Enter key in a control.
  void Enter(const std::string& page, int id) const;
  void TypeAndEnter(const std::string& page, int id, const std::string& text) const {
    Type(page, id, text);
    Enter(page, id);
  }

  // What a list box holds, in display order.
  std::vector<std::string> ListItems(const std::string& page, int id) const;
  // The text a control shows.
  std::string Text(const std::string& page, int id) const;
  // The label of a control: the text of the nearest static text before it on the page.
  std::string Label(const std::string& page, int id) const;

 private:
  HWND Control(const std::string& page, int id) const;
  [[noreturn]] void Fail(const std::string& page, int id, const std::string& what) const;

  std::string className_;
};

}  // namespace tz2cli
