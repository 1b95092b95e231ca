// The tool's module handle, strings and the templates of its three rollup pages. Layout
// (dialog units) is the tool's own; ids and texts are what the pages are known by.
#include "TZ2Tool/Module.h"

#include <map>

#include "host/CustomControls.h"
#include "platform/Windows.h"

namespace tz2tool {
namespace {

HINSTANCE g_instance = nullptr;

ControlTemplate Control(int id, ControlKind kind, const char* text, int x, int y, int cx, int cy, DWORD style = 0) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.text = text;
  c.style = style;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  return c;
}

ControlTemplate CustomEdit(int id, int x, int y) {
  ControlTemplate c = Control(id, ControlKind::Custom, "", x, y, 50, 10, WS_TABSTOP);
  c.className = CUSTEDITWINDOWCLASS;
  return c;
}

DialogTemplate Page(int height) {
  DialogTemplate d;
  d.cx = 108;
  d.cy = height;
  d.style = WS_CHILD;
  return d;
}

DialogTemplate BoneParametersPage() {
  DialogTemplate d = Page(200);
  using K = ControlKind;
  d.controls = {
      Control(IDC_REFRESH, K::PushButton, "Refresh", 4, 4, 100, 14),
      Control(IDC_AUTO_IMPORTANCE, K::PushButton, "Auto BoneImportance", 4, 20, 100, 14),
      Control(IDC_ITEMS, K::ListBox, "", 4, 38, 100, 100, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Control(-1, K::GroupBox, "Show items:", 4, 140, 100, 56),
      Control(IDC_SHOW_PARENT_BONE, K::RadioButton, "ParentBone", 10, 150, 90, 10, WS_GROUP | BS_AUTORADIOBUTTON),
      Control(IDC_SHOW_BONE_IMPORTANCE, K::RadioButton, "BoneImportance", 10, 161, 90, 10, BS_AUTORADIOBUTTON),
      Control(IDC_SHOW_MESH_IMPORTANCE, K::RadioButton, "MeshImportance", 10, 172, 90, 10, BS_AUTORADIOBUTTON),
      Control(IDC_SHOW_MATERIAL_IMPORTANCE, K::RadioButton, "MaterialImportance", 10, 183, 90, 10,
              BS_AUTORADIOBUTTON),
  };
  return d;
}

DialogTemplate LodDistancesPage() {
  DialogTemplate d = Page(84);
  static const char* const kLabels[] = {"Level 2 (80%):", "Level 3 (55%):", "Level 4 (30%):",
                                        "Level 5 (10%):", "Level 6 (120f):", "Cull:"};
  for (int k = 0; k <= IDC_LOD_LAST - IDC_LOD_FIRST; ++k) {
    const int y = 4 + 13 * k;
    d.controls.push_back(Control(-1, ControlKind::Static, kLabels[k], 4, y + 1, 50, 8));
    d.controls.push_back(CustomEdit(IDC_LOD_FIRST + k, 54, y));
  }
  return d;
}

DialogTemplate ToolsPage() {
  DialogTemplate d = Page(54);
  using K = ControlKind;
  d.controls = {
      Control(IDC_RENAME_GROUPS, K::PushButton, "Rename \"GRx_\" && \"PORT_\"", 4, 4, 100, 14),
      Control(IDC_REMOVE_PARENT_BONES, K::PushButton, "Remove \"ParentBone=\"", 4, 20, 100, 14),
      Control(IDC_DELETE_HIT_MESHES, K::PushButton, "Remove \"HIT_\"", 4, 36, 100, 14),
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
