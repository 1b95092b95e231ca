// The utility object, its panel and the panel's dialog procedure.
#include "exchange/ExchangeUtility.h"

#include <cstdio>
#include <string>

#include "exchange/ExchangeInterface.h"
#include "exchange/ExchangeModule.h"
#include "exchange/MeshSender.h"
#include "exchange/Protocol.h"
#include "host/Interface.h"
#include "platform/Windows.h"

namespace qnexchange {
namespace {

// Describes the utility to the host. Create ignores its argument and hands back the one shared
// utility object, so every instance is the same object.
class ExchangeClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL) override { return static_cast<UtilityObj*>(&TheExchangeUtility()); }
  // Points into the module's shared string buffer and stays valid only until the next string is
  // loaded.
  const char* ClassName() override { return LoadResourceString(IDS_CLASS_NAME); }
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(kExchangeClassIdA, kExchangeClassIdB); }
  const char* Category() override { return "Quarn Engine"; }
  HINSTANCE HInstance() override { return ModuleInstance(); }
};

// Fills the label from the format string, so 3 selected nodes give "3 Object(s) Selected". It does
// nothing without a panel, an interface or the string.
void ShowSelectionCount(HWND panel, Interface* ip) {
  const char* format = LoadResourceString(IDS_SELECTED_FORMAT);
  if (panel == nullptr || ip == nullptr || format == nullptr) return;
  char text[256];
  std::snprintf(text, sizeof text, std::string(format).c_str(), ip->GetSelNodeCount());
  SetDlgItemTextA(panel, IDC_SELECTED_LABEL, text);
}

void LoadOption(HWND panel) {
  std::string ini;
  if (!OptionsFilePath(ini)) return;
  // A missing file or key gives 1, so the box stays checked by default.
  const UINT value = GetPrivateProfileIntA("OPTIONS", "Delete", 1, ini.c_str());
  CheckDlgButton(panel, IDC_AND_DELETE, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void SaveOption(HWND panel) {
  std::string ini;
  if (!OptionsFilePath(ini)) return;
  char text[16];
  // Written on every click of the box, as 1 or 0.
  std::snprintf(text, sizeof text, "%d", IsDlgButtonChecked(panel, IDC_AND_DELETE) == BST_CHECKED ? 1 : 0);
  WritePrivateProfileStringA("OPTIONS", "Delete", text, ini.c_str());
}

// The editor's answers, by tag; anything else is refused.
void ReceiveCopyData(HWND panel, const COPYDATASTRUCT* data) {
  MeshSender& sender = TheMeshSender();
  // Null data gives tag 0, which no branch accepts, so it ends in the error box.
  const std::uint32_t tag = data != nullptr ? static_cast<std::uint32_t>(data->dwData) : 0;
  if (data != nullptr && tag == CD_EDITOR_FACES) {
    sender.ReceiveFaces(panel, *data);
  } else if (data != nullptr && tag == CD_LIGHTING_MESH) {
    // gotMesh is set only when the mesh was read successfully, and GotMesh reports it to scripts.
    if (sender.ReceiveLightingMesh(panel, *data)) TheExchangeInterface().gotMesh = 1;
  } else if (data != nullptr && tag == CD_EDITOR_OBJECTS) {
    sender.ReceiveObjects(panel, *data);
  } else {
    MessageBoxA(panel, kInvalidData, kErrorCaption, MB_ICONEXCLAMATION);
  }
}

void Command(HWND panel, int id) {
  MeshSender& sender = TheMeshSender();
  switch (id) {
    case IDC_TO_EDITOR:
      sender.SendSelection(panel);
      GetCOREInterface()->ForceCompleteRedraw(TRUE);
      break;
    case IDC_FROM_EDITOR:
      // The check box's state goes with the request as 1 or 0.
      sender.RequestFaces(panel, IsDlgButtonChecked(panel, IDC_AND_DELETE) == BST_CHECKED ? 1 : 0);
      break;
    case IDC_AND_DELETE: SaveOption(panel); break;
    case IDC_REQUEST_LMESH: sender.RequestLightingMesh(panel); break;
    case IDC_GET_OBJECTS: sender.RequestObjects(panel); break;
    default: break;
  }
}

// Handled messages return TRUE; all others return FALSE so they get default handling.
INT_PTR CALLBACK PanelDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      ShowSelectionCount(hDlg, GetCOREInterface());
      // Checked by default here; BeginEditParams then applies the saved option once the page is
      // open.
      CheckDlgButton(hDlg, IDC_AND_DELETE, BST_CHECKED);
      return TRUE;
    case WM_DESTROY: return TRUE;
    case WM_COPYDATA:
      ReceiveCopyData(hDlg, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      Command(hDlg, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// One utility object for the module's lifetime, made on first use; the class descriptor's Create
// returns it too.
ExchangeUtility& TheExchangeUtility() {
  static ExchangeUtility utility;
  return utility;
}

ClassDesc* GetExchangeDesc() {
  static ExchangeClassDesc desc;
  return &desc;
}

void ExchangeUtility::BeginEditParams(Interface* ip, IUtil*) {
  // The resource strings share one buffer, which the panel's WM_INITDIALOG reads into again
  // before the page takes its title: keep a copy.
  const char* params = LoadResourceString(IDS_PARAMS);
  const std::string title = params != nullptr ? params : "";
  OpenPage(ip, ModuleInstance(), IDD_PANEL, PanelDlgProc, title.c_str());
  // The saved option is loaded only when the page was actually opened.
  if (Panel() != nullptr) LoadOption(Panel());
}

void ExchangeUtility::EndEditParams(Interface* ip, IUtil*) { ClosePage(ip); }

// Keeps the label's count current as the selection changes.
void ExchangeUtility::SelectionSetChanged(Interface* ip, IUtil*) { ShowSelectionCount(Panel(), ip); }

}  // namespace qnexchange
