// The object properties tool's module handle and its resources declared in code: the string
// table, the three rollup pages' dialog templates (104 "Bone parameters", 106 "LOD
// Distances", 107 "Tools") with their control ids, and the ini file found beside the module.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace tz2tool {

inline constexpr UINT IDS_LIBDESCRIPTION = 1;
inline constexpr UINT IDS_CLASS_NAME = 5;

inline constexpr int IDD_BONE_PARAMETERS = 104;
inline constexpr int IDD_LOD_DISTANCES = 106;
inline constexpr int IDD_TOOLS = 107;

// "Bone parameters" page.
inline constexpr int IDC_REFRESH = 1001;
inline constexpr int IDC_AUTO_IMPORTANCE = 1002;
inline constexpr int IDC_ITEMS = 1008;
inline constexpr int IDC_SHOW_PARENT_BONE = 1010;
inline constexpr int IDC_SHOW_BONE_IMPORTANCE = 1011;
inline constexpr int IDC_SHOW_MESH_IMPORTANCE = 1012;
inline constexpr int IDC_SHOW_MATERIAL_IMPORTANCE = 1013;
// "LOD Distances" page: the six custom edits, levels 2 to 6 and the culling distance.
inline constexpr int IDC_LOD_FIRST = 1014;
inline constexpr int IDC_LOD_LAST = 1019;
// "Tools" page.
inline constexpr int IDC_RENAME_GROUPS = 1016;
inline constexpr int IDC_REMOVE_PARENT_BONES = 1017;
inline constexpr int IDC_DELETE_HIT_MESHES = 1018;

// The module file and its ini file.
inline constexpr const char* kModuleFileName = "TZ2Tool.dlu";
inline constexpr const char* kIniFileName = "TZ2Tool.ini";

// The module handle: set by the module's entry point (or by whoever links the tool
// directly). Setting it declares the module's dialogs and strings.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// String `id` of the module's table, from a buffer of its own (valid until the module
// goes); null when the module handle is not set or the string does not exist.
const char* ResourceString(UINT id);

}  // namespace tz2tool
