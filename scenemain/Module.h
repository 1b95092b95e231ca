// The SceneMain tool's module: its instance handle, its resources declared in code (the
// panel's dialog 104 and the string table) and the strings read from them.
#pragma once

#include "host/PluginModule.h"
#include "platform/WinTypes.h"

namespace scenemain {

inline constexpr int IDD_PANEL = 104;
inline constexpr int IDC_CREATE_SCENEMAIN = 1001;
inline constexpr UINT IDS_LIBDESCRIPTION = 1;
inline constexpr UINT IDS_PARAMS = 4;
inline constexpr UINT IDS_CLASS_NAME = 5;

// The module's own record (instance, controls initialised, string buffer).
inline PluginModule theModule;

// Set by the module's entry point, or by whoever links the tool directly (tests). Setting
// it declares the module's dialog and strings for that instance.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// String `id` of the module (PluginModule::GetString).
inline const char* GetString(UINT id) { return theModule.GetString(id); }

}  // namespace scenemain
