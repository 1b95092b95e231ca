// The tool module's entry points: the library's entry remembers the module handle and
// initialises the host's custom controls; the host asks for the description, the class
// count, the class descriptor and the SDK version it was built for.
#include "TZ2Tool/Module.h"
#include "TZ2Tool/PropertiesTool.h"
#include "host/CustomControls.h"

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    tz2tool::SetModuleInstance(hinstDLL);
    InitCustomControls(hinstDLL);
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return tz2tool::ResourceString(tz2tool::IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? tz2tool::GetPropertiesToolDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_6; }
