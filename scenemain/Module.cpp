// The SceneMain tool's instance handle, its panel template and its string table.
#include "scenemain/Module.h"

#include "platform/Windows.h"

namespace scenemain {
namespace {

// The panel: a title, the maker's notice and the one button.
DialogTemplate PanelDialog() {
  DialogTemplate d;
  d.cx = 108;
  d.cy = 66;
  d.fontName = "MS Sans Serif";
  d.fontSize = 8;
  d.style = WS_CHILD | WS_VISIBLE;
  using K = ControlKind;
  d.controls = {
      {.id = -1, .kind = K::Static, .text = "MainDummyTool", .style = SS_CENTER, .x = 5, .y = 5, .cx = 94, .cy = 10},
      {.id = -1, .kind = K::Static, .text = "(c) Quarn Engine", .style = SS_CENTER, .x = 5, .y = 15, .cx = 94, .cy = 10},
      {.id = -1, .kind = K::Static, .text = "tools team", .style = SS_CENTER, .x = 5, .y = 25, .cx = 94, .cy = 10},
      {.id = IDC_CREATE_SCENEMAIN, .kind = K::PushButton, .text = "Create \"SceneMain\" dummy",
       .style = WS_TABSTOP, .x = 5, .y = 45, .cx = 95, .cy = 14},
  };
  return d;
}

}  // namespace

void SetModuleInstance(HINSTANCE instance) {
  theModule.SetInstance(instance);
  if (!instance) return;
  RegisterDialogTemplate(instance, IDD_PANEL, PanelDialog());
  RegisterString(instance, IDS_LIBDESCRIPTION, "SceneMain tool (c) Quarn Engine tools team");
  RegisterString(instance, IDS_PARAMS, "Parameters");
  RegisterString(instance, IDS_CLASS_NAME, "SceneMain");
}

HINSTANCE ModuleInstance() { return theModule.Instance(); }

}  // namespace scenemain
