// The exchange module's own handle and resources: its string table, the panel's dialog
// template 104 with its controls, and the options file "QNExchange.ini" beside the module.
#pragma once

#include <string>

#include "host/PluginModule.h"
#include "platform/WinTypes.h"

namespace qnexchange {

inline constexpr int IDD_PANEL = 104;
inline constexpr UINT IDS_LIBDESCRIPTION = 1;
inline constexpr UINT IDS_UTILITY_NAME = 3;
inline constexpr UINT IDS_PARAMS = 4;
inline constexpr UINT IDS_CLASS_NAME = 5;
inline constexpr UINT IDS_SELECTED_FORMAT = 6;
inline constexpr UINT IDS_ERROR = 7;

// Panel controls.
inline constexpr int IDC_TO_EDITOR = 1001;
inline constexpr int IDC_FROM_EDITOR = 1002;
inline constexpr int IDC_AND_DELETE = 1003;
inline constexpr int IDC_SELECTED_LABEL = 1004;
inline constexpr int IDC_REQUEST_LMESH = 1005;
inline constexpr int IDC_GET_OBJECTS = 1006;

// The module's own record (instance, controls initialised, string buffer).
inline PluginModule theModule;

// The module handle: set by the module's entry point. Setting it declares the module's
// dialog and strings.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// String `id` of the module, read into the module's one 256-byte buffer (valid until the
// next string is read); null when the module handle is not set or the string is missing.
inline const char* LoadResourceString(UINT id) { return theModule.GetString(id); }

// The options file: "QNExchange.ini" in the folder of the module loaded as "QNExchange.dlu"
// (of the host program when no module has that name); false when a path query fails.
bool OptionsFilePath(std::string& path);

}  // namespace qnexchange
