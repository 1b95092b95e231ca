// The exchange module's entry points: the library's entry remembers the module handle and
// initialises the host's and the common controls once; the host asks for the description,
// the class count, the class descriptor and the SDK version it was built for.
#include "exchange/ExchangeModule.h"
#include "exchange/ExchangeUtility.h"
#include "host/Plugin.h"
#include "platform/Windows.h"

PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    qnexchange::SetModuleInstance(hinstDLL);
    qnexchange::theModule.InitControlsOnce(hinstDLL, true);
  }
  return TRUE;
}

PLUGIN_EXPORT const char* LibDescription() { return qnexchange::LoadResourceString(qnexchange::IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? qnexchange::GetExchangeDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return HOST_SDK_VERSION_6; }
