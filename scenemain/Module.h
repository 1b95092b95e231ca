// The SceneMain tool's module: its instance handle, its resources declared in code (the
// panel's dialog 104 and the string table) and the strings read from them.
#pragma once

#include "platform/WinTypes.h"

namespace scenemain {

inline constexpr int IDD_PANEL = 104;
inline constexpr int IDC_CREATE_SCENEMAIN = 1001;
inline constexpr UINT IDS_LIBDESCRIPTION = 1;
inline constexpr UINT IDS_PARAMS = 4;
inline constexpr UINT IDS_CLASS_NAME = 5;

// Set by the module's entry point, or by whoever links the tool directly (tests). Setting
// it declares the module's dialog and strings for that instance.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// String `id` of the module read into one shared 256-byte buffer (overwritten by the next
// call); null when the module handle is not set or the string does not exist.
const char* GetString(UINT id);

}  // namespace scenemain
