// NameKeeper: a global utility that offers the file name of the scene's last TZ2 export
// again at the next export. The exporter stores that name in the scene as the custom file
// property "OutputFileName" (VT_LPSTR). When an export begins (NOTIFY_PRE_EXPORT) the keeper
// arms itself and installs a CBT hook on the calling (the host's user-interface) thread; the
// first focus change after that consumes the arming and, when the scene holds a name that
// is not empty, puts it on the clipboard as CF_TEXT and posts WM_PASTE to the window taking
// the focus (normally the file-name field of the host's export dialog). The end of the
// export (NOTIFY_POST_EXPORT or NOTIFY_EXPORT_FAILED) removes the hook; the arming stays as
// it is. Nothing is reported to the user.
//
// One hook handle is recorded: a second start of an export without an end between installs
// a second hook and only that one is removed at the end. Stop removes every hook the keeper
// installed that is still in place, so no hook outlives the module.
#pragma once

#include "host/ClassDesc.h"
#include "host/Plugin.h"
#include "host/PluginModule.h"

struct NotifyInfo;

namespace namekeeper {

inline const Class_ID kNameKeeperClassID(0x29AD44FA, 0x45D8461E);
inline constexpr UINT IDS_CLASS_NAME = 1;
inline constexpr UINT IDS_LIBDESCRIPTION = 2;

class NameKeeper : public GUP {
 public:
  DWORD Start() override;
  void Stop() override;
  DWORD_PTR Control(DWORD) override { return 0; }
  void DeleteThis() override { delete this; }
};

// The notification handlers (param: the NameKeeper).
void OnPreExport(void* param, NotifyInfo* info);
void OnExportEnded(void* param, NotifyInfo* info);
// The CBT hook procedure.
LRESULT CALLBACK KeeperHookProc(int code, WPARAM wParam, LPARAM lParam);

// Module-wide state, for the tests: armed from the start of an export to the first focus
// change after it; the hook recorded for the current (or last) export.
bool Armed();
HHOOK RecordedHook();

class NameKeeperClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override;
  SClass_ID SuperClassID() override { return GUP_CLASS_ID; }
  Class_ID ClassID() override { return kNameKeeperClassID; }
  const char* Category() override { return ""; }
  HINSTANCE HInstance() override;
};

ClassDesc2* GetNameKeeperDesc();

// The module's own record (instance, controls initialised, string buffer).
inline PluginModule theModule;
// Set by the entry point, or by whoever links the keeper directly (tests); setting it
// declares the module's strings.
void SetModuleInstance(HINSTANCE instance);

}  // namespace namekeeper
