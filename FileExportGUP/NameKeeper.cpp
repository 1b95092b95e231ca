// NameKeeper: the notification handlers, the CBT hook that pastes the stored output name,
// the class descriptor and the module's strings.
#include "FileExportGUP/NameKeeper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/Interface.h"
#include "host/Notify.h"
#include "host/Properties.h"
#include "platform/Windows.h"

namespace namekeeper {
namespace {

HHOOK g_hook = nullptr;            // the hook of the current (or last) export
bool g_armed = false;
std::vector<HHOOK> g_installed;    // every hook installed and not removed yet

// The scene's "OutputFileName" when it is an 8-bit text that is not empty, else null.
const char* StoredOutputName() {
  Interface* ip = GetCOREInterface();
  PROPSPEC spec;
  spec.ulKind = PRSPEC_LPWSTR;
  spec.lpwstr = L"OutputFileName";
  const int index = ip->FindProperty(PROPSET_USERDEFINED, &spec);
  if (index < 0) return nullptr;
  const PROPVARIANT* value = ip->GetPropertyVariant(PROPSET_USERDEFINED, index);
  if (value == nullptr || value->vt != VT_LPSTR || value->pszVal == nullptr || value->pszVal[0] == '\0') return nullptr;
  return value->pszVal;
}

// Puts text on the clipboard as CF_TEXT for window and posts WM_PASTE to it.
void PasteInto(HWND window, const char* text) {
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  const SIZE_T size = std::strlen(text) + 1;
  bool handedOver = false;
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size)) {
    if (void* bytes = GlobalLock(memory)) {
      std::memcpy(bytes, text, size);
      GlobalUnlock(memory);
      handedOver = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    if (!handedOver) GlobalFree(memory);
  }
  CloseClipboard();
  if (handedOver) PostMessageA(window, WM_PASTE, 0, 0);
}

void RemoveHook(HHOOK hook) {
  if (hook == nullptr) return;
  UnhookWindowsHookEx(hook);
  std::erase(g_installed, hook);
}

}  // namespace

LRESULT CALLBACK KeeperHookProc(int code, WPARAM wParam, LPARAM) {
  if (code != HCBT_SETFOCUS || !g_armed) return 0;
  const auto window = reinterpret_cast<HWND>(wParam);
  if (const char* name = StoredOutputName()) PasteInto(window, name);
  g_armed = false;
  return 0;
}

void OnPreExport(void*, NotifyInfo*) {
  g_armed = true;
  g_hook = SetWindowsHookExA(WH_CBT, KeeperHookProc, theModule.Instance(), GetCurrentThreadId());
  if (g_hook != nullptr) g_installed.push_back(g_hook);
}

void OnExportEnded(void*, NotifyInfo*) { RemoveHook(g_hook); }

bool Armed() { return g_armed; }
HHOOK RecordedHook() { return g_hook; }

DWORD NameKeeper::Start() {
  RegisterNotification(OnPreExport, this, NOTIFY_PRE_EXPORT);
  RegisterNotification(OnExportEnded, this, NOTIFY_POST_EXPORT);
  RegisterNotification(OnExportEnded, this, NOTIFY_EXPORT_FAILED);
  return GUPRESULT_KEEP;
}

void NameKeeper::Stop() {
  UnRegisterNotification(OnPreExport, this, NOTIFY_PRE_EXPORT);
  UnRegisterNotification(OnExportEnded, this, NOTIFY_POST_EXPORT);
  UnRegisterNotification(OnExportEnded, this, NOTIFY_EXPORT_FAILED);
  // A hook left by an export that never ended must not outlive the module.
  while (!g_installed.empty()) RemoveHook(g_installed.back());
}

void* NameKeeperClassDesc::Create(BOOL) { return static_cast<GUP*>(new NameKeeper); }
const char* NameKeeperClassDesc::ClassName() { return theModule.GetString(IDS_CLASS_NAME); }
HINSTANCE NameKeeperClassDesc::HInstance() { return theModule.Instance(); }

ClassDesc2* GetNameKeeperDesc() {
  static NameKeeperClassDesc desc;
  return &desc;
}

void SetModuleInstance(HINSTANCE instance) {
  theModule.SetInstance(instance);
  if (!instance) return;
  RegisterString(instance, IDS_CLASS_NAME, "TZ2 filename keeper");
  RegisterString(instance, IDS_LIBDESCRIPTION, "TZ2 filename keeper GUP");
}

}  // namespace namekeeper
