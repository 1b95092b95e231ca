// TZ3Export's instance handle and the NUS panel's template.
#include "TZ3Export/Module.h"

#include "platform/Windows.h"

namespace tz3 {
namespace {

// A child panel holding one push button; WS_CHILD lets it be embedded as the page that
// NusSelectUtility::BeginEditParams opens.
DialogTemplate NusPanelDialog() {
  DialogTemplate d;
  d.cx = 108;
  d.cy = 31;
  d.fontName = "MS Shell Dlg";
  d.fontSize = 8;
  d.style = WS_CHILD | WS_VISIBLE;
  d.controls = {{.id = IDC_SELECT_NUS, .kind = ControlKind::PushButton, .text = "Select NUS objects",
                 .style = WS_TABSTOP, .x = 7, .y = 10, .cx = 93, .cy = 14}};
  return d;
}

}  // namespace

// The panel is declared only for a non-null instance; the handle itself is stored either way.
void SetModuleInstance(HINSTANCE instance) {
  theModule.SetInstance(instance);
  if (instance) RegisterDialogTemplate(instance, IDD_NUS_PANEL, NusPanelDialog());
}

HINSTANCE ModuleInstance() { return theModule.Instance(); }

}  // namespace tz3
