// TZ2Tool: the object properties tool, a utility of the host's Utilities panel. It lists
// which nodes carry which export property, sets BoneImportance from a table of name
// fragments, edits the scene's six level-of-detail distances and offers three clean-up
// tools for node names and properties. It works on the whole scene, never on the selection,
// and everything it does is stored in the scene (node names, property text, custom file
// properties) for the exporter's next run.
//
// One utility object serves the whole process (the class descriptor hands it out and it is
// never deleted). BeginEditParams records the host's interfaces and adds three rollup pages
// in this order: "Bone parameters" (dialog 104), "LOD Distances" (106) and "Tools" (107),
// each with the utility object as its parameter; EndEditParams removes them and forgets the
// interfaces. Nothing is cached between refreshes: every page reads the scene when it opens
// or when asked. No action of the tool shows a message.
#pragma once

#include "TZ2Tool/Module.h"
#include "host/ClassDesc.h"
#include "host/CustomControls.h"
#include "host/Plugin.h"
#include "platform/Windows.h"

namespace tz2tool {

inline const Class_ID kTz2ToolClassID(0x497A1AE1, 0x130C655D);

class PropertiesTool : public UtilityObj {
 public:
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  void SelectionSetChanged(Interface*, IUtil*) override {}
  void DeleteThis() override {}
  void SetStartupParam(const char*) override {}

  // The host interfaces while the panel is open (null while it is closed).
  Interface* ip = nullptr;
  IUtil* iu = nullptr;
  // The three pages' windows, and the six custom edits of "LOD Distances" while it is open.
  HWND bonePage = nullptr;
  HWND lodPage = nullptr;
  HWND toolsPage = nullptr;
  ICustEdit* lodEdits[IDC_LOD_LAST - IDC_LOD_FIRST + 1] = {};

  // Asks the host for a complete redraw of the viewports.
  void Redraw();
};

// The process-wide utility object.
PropertiesTool& TheTool();

class PropertiesToolClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return TRUE; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override;
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return kTz2ToolClassID; }
  const char* Category() override { return "Quarn Engine"; }
  HINSTANCE HInstance() override;
};
ClassDesc2* GetPropertiesToolDesc();

// The page procedures (BonePage.cpp, LodPage.cpp, ToolsPage.cpp). Each page keeps the
// utility object given at WM_INITDIALOG in its GWLP_USERDATA.
INT_PTR CALLBACK BonePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LodPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ToolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The utility object a page was opened with.
PropertiesTool* ToolOfPage(HWND page);
// Refreshes the list of the "Bone parameters" page from the scene (BonePage.cpp).
void RefreshList(PropertiesTool& tool, HWND bonePage);

}  // namespace tz2tool
