// TZ3Export's module: its instance handle and the NUS panel's dialog 103 declared in code.
#pragma once

#include "host/PluginModule.h"
#include "platform/WinTypes.h"

namespace tz3 {

inline constexpr int IDD_NUS_PANEL = 103;
inline constexpr int IDC_SELECT_NUS = 1001;

// The module's own record (instance, controls initialised).
inline PluginModule theModule;

// Set by the module's entry point, or by whoever links the module's code directly (tests);
// setting it declares the panel's dialog for that instance.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

}  // namespace tz3
