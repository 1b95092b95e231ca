// The exchange module's handle, its resources declared in code, and its options file path.
#include "exchange/ExchangeModule.h"

#include "platform/Windows.h"

namespace qnexchange {
namespace {

// Push buttons: centred multi-line text.
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD BS_MULTILINE = 0x2000;
// Buttons are tab stops with centred, wrapping text.
constexpr DWORD kButtonStyle = WS_TABSTOP | BS_CENTER | BS_MULTILINE;

// The panel as a child dialog of 108 × 156 dialog units, with its font set by the template. The
// control IDs here match those the panel's dialog procedure handles.
DialogTemplate PanelDialog() {
  DialogTemplate d;
  d.cx = 108;
  d.cy = 156;
  d.style = WS_CHILD | DS_SETFONT;
  using K = ControlKind;
  const ControlTemplate requestLMesh{IDC_REQUEST_LMESH, K::PushButton, "Request LMesh*", kButtonStyle, 40, 40, 65, 13,
                                     "", false};  // created hidden; its handler is live
  // Labels with ID −1 are never addressed, while IDC_SELECTED_LABEL is rewritten with the
  // selection count.
  d.controls = {
      {-1, K::Static, "Transfer selected geometry from/to Level editor", SS_CENTER, 7, 7, 94, 19},
      {IDC_SELECTED_LABEL, K::Static, "0 Objects Selected", SS_CENTER, 7, 32, 94, 8},
      requestLMesh,
      {-1, K::Static, "Transfer:", SS_LEFT, 39, 51, 33, 8},
      {IDC_TO_EDITOR, K::PushButton, "To  Duvovuz", kButtonStyle, 20, 65, 65, 14},
      {IDC_FROM_EDITOR, K::PushButton, "From Duvovuz", kButtonStyle, 20, 85, 65, 13},
      {IDC_AND_DELETE, K::CheckBox, "and delete", BS_AUTOCHECKBOX | WS_TABSTOP, 35, 105, 49, 10},
      {IDC_GET_OBJECTS, K::PushButton, "Get objects mesh", kButtonStyle, 21, 134, 65, 13},
  };
  return d;
}

}  // namespace

// The handle is stored first. A null handle only clears it and registers nothing; otherwise the
// dialog and strings are registered under this handle so that later lookups by it find them.
void SetModuleInstance(HINSTANCE instance) {
  theModule.SetInstance(instance);
  if (!instance) return;
  RegisterDialogTemplate(instance, IDD_PANEL, PanelDialog());
  RegisterString(instance, IDS_LIBDESCRIPTION, "Level editor exchange utility (Ashgrove)");
  RegisterString(instance, IDS_UTILITY_NAME, "QNExchange");
  RegisterString(instance, IDS_PARAMS, "Parameters");
  RegisterString(instance, IDS_CLASS_NAME, "QNExchange");
  RegisterString(instance, IDS_SELECTED_FORMAT, "%i Object(s) Selected");
  RegisterString(instance, IDS_ERROR, "Error");
}

HINSTANCE ModuleInstance() { return theModule.Instance(); }

bool OptionsFilePath(std::string& path) {
  char modulePath[1024] = {};
  // No module of that name (the file was renamed): the lookup gives the host program.
  const HMODULE module = GetModuleHandleA("QNExchange.dlu");
  const DWORD length = GetModuleFileNameA(module, modulePath, sizeof modulePath);
  if (length == 0 || length >= sizeof modulePath) return false;  // unknown, or cut short
  char full[1024];
  LPSTR filePart = nullptr;
  // GetFullPathNameA also points filePart at the file name within full. Cutting there leaves the
  // folder with its trailing separator.
  const DWORD n = GetFullPathNameA(modulePath, sizeof full, full, &filePart);
  if (n == 0 || n >= sizeof full || !filePart) return false;
  *filePart = '\0';
  // For a module at C:\Tools\QNExchange.dlu, this gives C:\Tools\QNExchange.ini.
  path = std::string(full) + "QNExchange.ini";
  return true;
}

}  // namespace qnexchange
