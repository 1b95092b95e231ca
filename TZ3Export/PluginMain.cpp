// TZ3Export's entry points: the library's entry stores the module handle and initialises
// the controls once; the host asks for the description, the two classes (the exporter, then
// the NUS utility), their descriptors and the SDK version (the newer host's).
#include "TZ3Export/Module.h"
#include "TZ3Export/NusSelectUtility.h"
#include "TZ3Export/Tz3Exporter.h"
#include "host/Plugin.h"

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    tz3::SetModuleInstance(hinstDLL);
    tz3::theModule.InitControlsOnce(hinstDLL, true);
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return "Export to TZ3 files plugin"; }
PLUGIN_EXPORT int LibNumberClasses() { return 2; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) {
  switch (i) {
    case 0: return tz3::GetTz3ExporterDesc();
    case 1: return tz3::GetNusSelectDesc();
    default: return nullptr;
  }
}
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_7; }
