// The NUS selection utility, its panel and its class descriptor.
#include "TZ3Export/NusSelectUtility.h"

#include "TZ3Export/Module.h"
#include "TZ3Export/NusSelection.h"
#include "host/Interface.h"
#include "platform/Windows.h"

namespace tz3 {

void NusSelectUtility::BeginEditParams(Interface* ip, IUtil*) {
  OpenPage(ip, ModuleInstance(), IDD_NUS_PANEL, NusPanelProc, "Select NUS");
}

void NusSelectUtility::EndEditParams(Interface* ip, IUtil*) { ClosePage(ip); }

// The utility is found through the descriptor's latest object, so with several made the most
// recent one's host is used; before any exists, ip is null.
INT_PTR CALLBACK NusPanelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  NusSelectUtility* utility = GetNusSelectDesc()->Latest();
  Interface* ip = utility != nullptr ? utility->Host() : nullptr;
  switch (msg) {
    case WM_INITDIALOG:
    case WM_DESTROY:
      return TRUE;
    case WM_COMMAND:
      // The whole wParam is compared, so only a click notification, whose code is zero, from the
      // button passes.
      if (wParam != IDC_SELECT_NUS) return FALSE;
      // The scene tree holds the host only while the selection runs and is reset to null right
      // after.
      SceneTree::Instance().SetInterface(ip);
      SelectNonUniformlyScaled();
      SceneTree::Instance().SetInterface(nullptr);
      return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (ip != nullptr) ip->RollupMouseMessage(hWnd, msg, wParam, lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

// The descriptor keeps ownership in made_, and DeleteThis does nothing, so every utility lives as
// long as the descriptor.
void* NusSelectClassDesc::Create(BOOL) {
  made_.push_back(std::make_unique<NusSelectUtility>());
  return static_cast<UtilityObj*>(made_.back().get());
}

HINSTANCE NusSelectClassDesc::HInstance() { return ModuleInstance(); }

// A function-local static: one descriptor for the module, made on first call.
NusSelectClassDesc* GetNusSelectDesc() {
  static NusSelectClassDesc desc;
  return &desc;
}

}  // namespace tz3
