// The procedures of the three rollup pages.
//
// "Bone parameters": on opening selects "ParentBone" and posts itself WM_REFRESH_LIST, so
// the list fills once the page exists; "Refresh", the four radio buttons and that message
// refresh the list; "Auto BoneImportance" applies the name-fragment table first.
// "LOD Distances": on opening takes the six custom edits and shows the scene's distances;
// the custom edit's enter message (an entry confirmed) stores all six and shows them again;
// closing releases the edits.
// "Tools": the three clean-up tools, each followed by a list refresh.
// Every action ends with a complete redraw.
#include <string>
#include <vector>

#include "TZ2Tool/CleanupTools.h"
#include "TZ2Tool/FragmentTable.h"
#include "TZ2Tool/PropertiesTool.h"
#include "TZ2Tool/PropertyList.h"
#include "TZ2_Export/shell/LodDistanceProperties.h"
#include "host/Interface.h"

namespace tz2tool {
namespace {

// Posted by the "Bone parameters" page to itself when it opens.
constexpr UINT WM_REFRESH_LIST = WM_USER + 1000;

// The distances the page shows where the scene has none (or one of another type).
constexpr float kShownDefaults[tz2::kLodDistanceCount] = {1000, 1500, 2000, 2500, 3500, 20000};

PropertiesTool* Remember(HWND page, LPARAM tool) {
  SetWindowLongPtrA(page, GWLP_USERDATA, tool);
  return reinterpret_cast<PropertiesTool*>(tool);
}

Interface* HostOf(const PropertiesTool& tool) { return tool.ip ? tool.ip : GetCOREInterface(); }

ListKey SelectedKey(HWND page) {
  if (IsDlgButtonChecked(page, IDC_SHOW_BONE_IMPORTANCE) == BST_CHECKED) return ListKey::BoneImportance;
  if (IsDlgButtonChecked(page, IDC_SHOW_MESH_IMPORTANCE) == BST_CHECKED) return ListKey::MeshImportance;
  if (IsDlgButtonChecked(page, IDC_SHOW_MATERIAL_IMPORTANCE) == BST_CHECKED) return ListKey::MaterialImportance;
  return ListKey::ParentBone;
}

void ShowDistances(PropertiesTool& tool) {
  float d[tz2::kLodDistanceCount];
  tz2::ReadSceneLodDistances(d, kShownDefaults, HostOf(tool));
  for (int k = 0; k < tz2::kLodDistanceCount; ++k)
    if (tool.lodEdits[k]) tool.lodEdits[k]->SetText(d[k], 3);
}

void StoreDistances(PropertiesTool& tool) {
  float d[tz2::kLodDistanceCount];
  for (int k = 0; k < tz2::kLodDistanceCount; ++k) d[k] = tool.lodEdits[k] ? tool.lodEdits[k]->GetFloat() : 0.0f;
  tz2::RaiseToNonDecreasing(d);
  tz2::WriteSceneLodDistances(d, HostOf(tool));
}

}  // namespace

void RefreshList(PropertiesTool& tool, HWND bonePage) {
  if (!bonePage) return;
  const std::vector<std::string> lines = CollectListLines(HostOf(tool)->GetRootNode(), SelectedKey(bonePage));
  SendDlgItemMessageA(bonePage, IDC_ITEMS, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines)
    SendDlgItemMessageA(bonePage, IDC_ITEMS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

INT_PTR CALLBACK BonePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PropertiesTool* tool = Remember(page, lParam);
    CheckRadioButton(page, IDC_SHOW_PARENT_BONE, IDC_SHOW_MATERIAL_IMPORTANCE, IDC_SHOW_PARENT_BONE);
    PostMessageA(page, WM_REFRESH_LIST, 0, 0);
    tool->Redraw();
    return TRUE;
  }
  PropertiesTool* tool = ToolOfPage(page);
  if (!tool) return FALSE;
  if (message == WM_REFRESH_LIST) {
    RefreshList(*tool, page);
    tool->Redraw();
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_AUTO_IMPORTANCE:
      AutoBoneImportance(HostOf(*tool)->GetRootNode());
      [[fallthrough]];
    case IDC_REFRESH:
    case IDC_SHOW_PARENT_BONE:
    case IDC_SHOW_BONE_IMPORTANCE:
    case IDC_SHOW_MESH_IMPORTANCE:
    case IDC_SHOW_MATERIAL_IMPORTANCE:
      RefreshList(*tool, page);
      tool->Redraw();
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK LodPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PropertiesTool* tool = Remember(page, lParam);
    for (int k = 0; k < tz2::kLodDistanceCount; ++k) tool->lodEdits[k] = GetICustEdit(GetDlgItem(page, IDC_LOD_FIRST + k));
    ShowDistances(*tool);
    tool->Redraw();
    return TRUE;
  }
  PropertiesTool* tool = ToolOfPage(page);
  if (!tool) return FALSE;
  switch (message) {
    case WM_CUSTEDIT_ENTER: {
      const int id = static_cast<int>(wParam);
      if (id < IDC_LOD_FIRST || id > IDC_LOD_LAST) return FALSE;
      StoreDistances(*tool);
      ShowDistances(*tool);
      return TRUE;
    }
    case WM_DESTROY:
      for (ICustEdit*& edit : tool->lodEdits) {
        ReleaseICustEdit(edit);
        edit = nullptr;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ToolsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Remember(page, lParam);
    return TRUE;
  }
  PropertiesTool* tool = ToolOfPage(page);
  if (!tool || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  Interface* ip = HostOf(*tool);
  switch (LOWORD(wParam)) {
    case IDC_RENAME_GROUPS: RenameGroupsAndPorts(ip->GetRootNode()); break;
    case IDC_REMOVE_PARENT_BONES: RemoveParentBones(ip->GetRootNode()); break;
    case IDC_DELETE_HIT_MESHES: DeleteHitMeshes(ip); break;
    default: return FALSE;
  }
  RefreshList(*tool, tool->bonePage);
  tool->Redraw();
  return TRUE;
}

}  // namespace tz2tool
