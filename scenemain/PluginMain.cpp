// MainDummyTool's entry points: the library's entry remembers the module handle and
// initialises the controls once; the host asks for the description, the one class, its
// descriptor and the SDK version. The function interface is published while the module is
// loaded.
#include "host/CustomControls.h"
#include "host/Plugin.h"
#include "platform/Windows.h"
#include "scenemain/Module.h"
#include "scenemain/SceneMainInterface.h"
#include "scenemain/SceneMainUtility.h"

namespace {
bool g_controlsInitialised = false;
scenemain::SceneMainInterface g_sceneMainInterface;
}  // namespace

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    scenemain::SetModuleInstance(hinstDLL);
    if (!g_controlsInitialised) {
      g_controlsInitialised = true;
      InitCustomControls(hinstDLL);
      InitCommonControls();
    }
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return scenemain::GetString(scenemain::IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? scenemain::GetSceneMainDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_6; }
