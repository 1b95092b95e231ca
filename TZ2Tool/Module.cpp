// The tool's module handle, strings and the templates of its three rollup pages. Layout
// (dialog units) is the tool's own; ids and texts are what the pages are known by.
#include "TZ2Tool/Module.h"

#include <map>

#include "host/CustomControls.h"
#include "platform/Windows.h"

namespace tz2tool {
namespace {

HINSTANCE g_instance = nullptr;

// Controls are {id, kind, text, style, x, y, cx, cy, window class}, in dialog units.
using K = ControlKind;

DialogTemplate Page(int height) {
  DialogTemplate d;
  d.cx = 108;
  d.cy = height;
  d.style = WS_CHILD;
  return d;
}

DialogTemplate BoneParametersPage() {
  DialogTemplate d = Page(200);
  d.controls = {
      {IDC_REFRESH, K::PushButton, "Refresh", 0, 4, 4, 100, 14},
      {IDC_AUTO_IMPORTANCE, K::PushButton, "Auto BoneImportance", 0, 4, 20, 100, 14},
      {IDC_ITEMS, K::ListBox, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 4, 38, 100, 100},
      {-1, K::GroupBox, "Show items:", 0, 4, 140, 100, 56},
      {IDC_SHOW_PARENT_BONE, K::RadioButton, "ParentBone", WS_GROUP | BS_AUTORADIOBUTTON, 10, 150, 90, 10},
      {IDC_SHOW_BONE_IMPORTANCE, K::RadioButton, "BoneImportance", BS_AUTORADIOBUTTON, 10, 161, 90, 10},
      {IDC_SHOW_MESH_IMPORTANCE, K::RadioButton, "MeshImportance", BS_AUTORADIOBUTTON, 10, 172, 90, 10},
      {IDC_SHOW_MATERIAL_IMPORTANCE, K::RadioButton, "MaterialImportance", BS_AUTORADIOBUTTON, 10, 183, 90, 10},
  };
  return d;
}

// Each distance: its label, then its custom edit.
DialogTemplate LodDistancesPage() {
  DialogTemplate d = Page(84);
  static const char* const kLabels[] = {"Level 2 (80%):", "Level 3 (55%):", "Level 4 (30%):",
                                        "Level 5 (10%):", "Level 6 (120f):", "Cull:"};
  for (int k = 0; k <= IDC_LOD_LAST - IDC_LOD_FIRST; ++k) {
    const int y = 4 + 13 * k;
    d.controls.push_back({-1, K::Static, kLabels[k], 0, 4, y + 1, 50, 8});
    d.controls.push_back({IDC_LOD_FIRST + k, K::Custom, "", WS_TABSTOP, 54, y, 50, 10, CUSTEDITWINDOWCLASS});
  }
  return d;
}

DialogTemplate ToolsPage() {
  DialogTemplate d = Page(54);
  d.controls = {
      {IDC_RENAME_GROUPS, K::PushButton, "Rename \"GRx_\" && \"PORT_\"", 0, 4, 4, 100, 14},
      {IDC_REMOVE_PARENT_BONES, K::PushButton, "Remove \"ParentBone=\"", 0, 4, 20, 100, 14},
      {IDC_DELETE_HIT_MESHES, K::PushButton, "Remove \"HIT_\"", 0, 4, 36, 100, 14},
  };
  return d;
}

}  // namespace

void SetModuleInstance(HINSTANCE instance) {
  g_instance = instance;
  if (!instance) return;
  RegisterDialogTemplate(instance, IDD_BONE_PARAMETERS, BoneParametersPage());
  RegisterDialogTemplate(instance, IDD_LOD_DISTANCES, LodDistancesPage());
  RegisterDialogTemplate(instance, IDD_TOOLS, ToolsPage());
  RegisterString(instance, IDS_LIBDESCRIPTION, "TZ2 objects properties tool (Ashgrove)");
  RegisterString(instance, IDS_CLASS_NAME, "TZ2Tool");
}

HINSTANCE ModuleInstance() { return g_instance; }

const char* ResourceString(UINT id) {
  static std::map<UINT, std::string> strings;  // one stable buffer per id
  char buffer[256];
  if (!g_instance || LoadStringA(g_instance, id, buffer, sizeof buffer) <= 0) return nullptr;
  std::string& text = strings[id];
  if (text != buffer) text = buffer;
  return text.c_str();
}

}  // namespace tz2tool
