// The SceneMain utility object, its panel and its class descriptor.
#include "scenemain/SceneMainUtility.h"

#include "host/Interface.h"
#include "platform/Windows.h"
#include "scenemain/Module.h"
#include "scenemain/Transfer.h"

namespace scenemain {

SceneMainUtility& TheSceneMainUtility() {
  // Built on the first call; Create hands out this same object every time.
  static SceneMainUtility utility;
  return utility;
}

void SceneMainUtility::BeginEditParams(Interface* ip, IUtil*) {
  // Adds the module's dialog 104 as a page titled by string IDS_PARAMS, with SceneMainPanelProc as
  // its procedure.
  OpenPage(ip, ModuleInstance(), IDD_PANEL, SceneMainPanelProc, GetString(IDS_PARAMS));
}

void SceneMainUtility::EndEditParams(Interface* ip, IUtil*) { ClosePage(ip); }

INT_PTR CALLBACK SceneMainPanelProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_DESTROY:
      return TRUE;
    case WM_COMMAND:
      // Every WM_COMMAND reports handled, including those from other controls.
      if (LOWORD(wParam) == IDC_CREATE_SCENEMAIN) {
        Interface* ip = TheSceneMainUtility().Host();
        // When Host() gives null, the click creates and redraws nothing.
        if (ip != nullptr) {
          CreateSceneMain(ip);
          ip->ForceCompleteRedraw(TRUE);
        }
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The loading flag is ignored, and the single static utility is returned through its UtilityObj
// base.
void* SceneMainClassDesc::Create(BOOL) { return static_cast<UtilityObj*>(&TheSceneMainUtility()); }
const char* SceneMainClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }
HINSTANCE SceneMainClassDesc::HInstance() { return ModuleInstance(); }

ClassDesc2* GetSceneMainDesc() {
  // The one descriptor that LibClassDesc(0) hands to the host.
  static SceneMainClassDesc desc;
  return &desc;
}

}  // namespace scenemain
