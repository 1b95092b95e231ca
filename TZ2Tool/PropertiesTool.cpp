// The utility object: opening and closing the panel's three pages, and the class descriptor.
#include "TZ2Tool/PropertiesTool.h"

#include "host/Interface.h"

namespace tz2tool {

// The local static is built on the first call and lives for the rest of the process, since
// DeleteThis does nothing.
PropertiesTool& TheTool() {
  static PropertiesTool tool;
  return tool;
}

void PropertiesTool::BeginEditParams(Interface* host, IUtil* util) {
  ip = host;
  iu = util;
  // Each page procedure stores this pointer at WM_INITDIALOG, and ToolOfPage reads it back later.
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  // ip is set before the pages are added, because their WM_INITDIALOG handlers call Redraw and
  // HostOf, which read it.
  bonePage = ip->AddRollupPage(ModuleInstance(), MAKEINTRESOURCEA(IDD_BONE_PARAMETERS), BonePageProc,
                               "Bone parameters", self, 0, ROLLUP_CAT_STANDARD);
  lodPage = ip->AddRollupPage(ModuleInstance(), MAKEINTRESOURCEA(IDD_LOD_DISTANCES), LodPageProc, "LOD Distances",
                              self, 0, ROLLUP_CAT_STANDARD);
  toolsPage = ip->AddRollupPage(ModuleInstance(), MAKEINTRESOURCEA(IDD_TOOLS), ToolsPageProc, "Tools", self, 0,
                                ROLLUP_CAT_STANDARD);
}

void PropertiesTool::EndEditParams(Interface* host, IUtil*) {
  // The handles are cleared even when they are already null, so a later RefreshList on bonePage
  // does nothing.
  for (HWND* page : {&bonePage, &lodPage, &toolsPage}) {
    if (*page) host->DeleteRollupPage(*page);
    *page = nullptr;
  }
  // With ip null, Redraw does nothing and HostOf falls back to GetCOREInterface.
  ip = nullptr;
  iu = nullptr;
}

void PropertiesTool::Redraw() {
  if (ip) ip->ForceCompleteRedraw(TRUE);
}

// Null before WM_INITDIALOG has stored the pointer, because a window's user data starts at zero;
// the procedures then return FALSE.
PropertiesTool* ToolOfPage(HWND page) {
  return reinterpret_cast<PropertiesTool*>(GetWindowLongPtrA(page, GWLP_USERDATA));
}

// Each call hands out the same object, whatever the loading flag.
void* PropertiesToolClassDesc::Create(BOOL) { return static_cast<UtilityObj*>(&TheTool()); }
const char* PropertiesToolClassDesc::ClassName() { return ResourceString(IDS_CLASS_NAME); }
HINSTANCE PropertiesToolClassDesc::HInstance() { return ModuleInstance(); }

ClassDesc2* GetPropertiesToolDesc() {
  static PropertiesToolClassDesc desc;
  return &desc;
}

}  // namespace tz2tool
