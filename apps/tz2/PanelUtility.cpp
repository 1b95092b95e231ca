// A utility in the Utilities panel, worked through its pages' controls.
#include "apps/tz2/PanelUtility.h"

#include "apps/tz2/SceneCommand.h"
#include "host/Interface.h"
#include "host/standalone/UtilitiesPanel.h"
#include "platform/Windows.h"

namespace tz2cli {

// Queued messages are delivered after the open, so the utility's pages exist before the first
// lookup.
PanelUtility::PanelUtility(const std::string& className) : className_(className) {
  std::string error;
  if (!TheUtilitiesPanel().Open(className, &error)) throw CommandError(error);
  PumpMessages();
}

PanelUtility::~PanelUtility() {
  // The panel is closed only while it still shows this class, so a utility opened after this one
  // stays open.
  if (TheUtilitiesPanel().OpenClassName() == className_) TheUtilitiesPanel().Close();
  PumpMessages();
}

HWND PanelUtility::Page(const std::string& title) const {
  // The page is looked up again on every call, never kept: the first page with that exact title
  // whose window still exists.
  for (const RollupPage& page : GetCOREInterface()->RollupPages())
    if (page.title == title && IsWindow(page.hwnd)) return page.hwnd;
  throw CommandError(className_ + ": no page \"" + title + "\" is open");
}

void PanelUtility::Fail(const std::string& page, int id, const std::string& what) const {
  throw CommandError(className_ + ": page \"" + page + "\", control " + std::to_string(id) + ": " + what);
}

HWND PanelUtility::Control(const std::string& page, int id) const {
  // Fail never returns, so a missing control always ends the step with a CommandError.
  const HWND control = GetDlgItem(Page(page), id);
  if (!control) Fail(page, id, "no such control");
  return control;
}

void PanelUtility::Press(const std::string& page, int id) const {
  if (!PressDialogButton(Page(page), id)) Fail(page, id, "not a button that can be pressed");
  PumpMessages();
}

void PanelUtility::Pick(const std::string& page, int id) const {
  // The kind is checked before the click, and the checked state after it.
  if (ControlKindOf(Control(page, id)) != ControlKind::RadioButton) Fail(page, id, "not a radio button");
  Press(page, id);
  // The page is looked up again after the press, because Press has delivered messages in between.
  if (IsDlgButtonChecked(Page(page), id) != BST_CHECKED) Fail(page, id, "stays unchecked");
}

void PanelUtility::Type(const std::string& page, int id, const std::string& text) const {
  if (!TypeDialogText(Page(page), id, text)) Fail(page, id, "not an edit that can take text");
  PumpMessages();
}

void PanelUtility::Enter(const std::string& page, int id) const {
  if (!PressDialogKey(Page(page), id, VK_RETURN)) Fail(page, id, "cannot take the Enter key");
  PumpMessages();
}

std::vector<std::string> PanelUtility::ListItems(const std::string& page, int id) const {
  const HWND control = Control(page, id);
  if (ControlKindOf(control) != ControlKind::ListBox) Fail(page, id, "not a list box");
  return ListBoxItems(control);
}

std::string PanelUtility::Text(const std::string& page, int id) const { return WindowText(Control(page, id)); }

std::string PanelUtility::Label(const std::string& page, int id) const {
  const HWND control = Control(page, id);
  std::string label;
  // The page's controls are walked in order, and label keeps the text of the last static seen. It
  // comes back on reaching the control, and is empty when no static comes before it.
  for (HWND c : DialogControls(Page(page))) {
    if (c == control) return label;
    if (ControlKindOf(c) == ControlKind::Static) label = WindowText(c);
  }
  return label;
}

}  // namespace tz2cli
