// The NUS selection utility, its panel and its class descriptor.
#include "TZ3Export/NusSelectUtility.h"

#include "TZ3Export/Module.h"
#include "TZ3Export/NusSelection.h"
#include "host/Interface.h"
#include "platform/Windows.h"

namespace tz3 {

void NusSelectUtility::BeginEditParams(Interface* ip, IUtil*) {
  ip_ = ip;
  if (ip_ == nullptr) return;
  panel_ = ip_->AddRollupPage(ModuleInstance(), MAKEINTRESOURCEA(IDD_NUS_PANEL), NusPanelProc, "Select NUS", 0, 0,
                              ROLLUP_CAT_STANDARD);
}

void NusSelectUtility::EndEditParams(Interface* ip, IUtil*) {
  Interface* host = ip_ != nullptr ? ip_ : ip;
  ip_ = nullptr;
  if (host != nullptr && panel_ != nullptr) host->DeleteRollupPage(panel_);
  panel_ = nullptr;
}

INT_PTR CALLBACK NusPanelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  NusSelectUtility* utility = GetNusSelectDesc()->Latest();
  Interface* ip = utility != nullptr ? utility->Host() : nullptr;
  switch (msg) {
    case WM_INITDIALOG:
    case WM_DESTROY:
      return TRUE;
    case WM_COMMAND:
      if (wParam != IDC_SELECT_NUS) return FALSE;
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

void* NusSelectClassDesc::Create(BOOL) {
  made_.push_back(std::make_unique<NusSelectUtility>());
  return static_cast<UtilityObj*>(made_.back().get());
}

HINSTANCE NusSelectClassDesc::HInstance() { return ModuleInstance(); }

NusSelectClassDesc* GetNusSelectDesc() {
  static NusSelectClassDesc desc;
  return &desc;
}

}  // namespace tz3
