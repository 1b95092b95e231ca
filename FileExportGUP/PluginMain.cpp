// NameKeeper's entry points: the library's entry records the module handle and initialises
// the host's custom controls; the host asks for the description, the one class, its
// descriptor and the SDK version.
#include "FileExportGUP/NameKeeper.h"
#include "host/Plugin.h"

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    namekeeper::SetModuleInstance(hinstDLL);
    namekeeper::theModule.InitControlsOnce(hinstDLL, false);
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return namekeeper::theModule.GetString(namekeeper::IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? namekeeper::GetNameKeeperDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_6; }
