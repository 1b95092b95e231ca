// MainDummyTool's entry points: the library's entry remembers the module handle and
// initialises the controls once; the host asks for the description, the one class, its
// descriptor and the SDK version. The function interface is published while the module is
// loaded.
#include "host/Plugin.h"
#include "scenemain/Module.h"
#include "scenemain/SceneMainInterface.h"
#include "scenemain/SceneMainUtility.h"

namespace {
scenemain::SceneMainInterface g_sceneMainInterface;
}

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    scenemain::SetModuleInstance(hinstDLL);
    scenemain::theModule.InitControlsOnce(hinstDLL, true);
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return scenemain::GetString(scenemain::IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? scenemain::GetSceneMainDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_6; }
