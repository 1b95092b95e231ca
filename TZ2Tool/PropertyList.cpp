// List lines: the key's forms per radio button, the 300-line walk, the two line formats.
#include "TZ2Tool/PropertyList.h"

#include <cstdio>

#include "TZ2Tool/SceneWalk.h"
#include "TZ2_Export/skeleton/PropertyText.h"

namespace tz2tool {
namespace {

// The ParentBone case falls through to the return below, so any other value also gets the
// ParentBone forms.
tz2::KeyForms FormsOf(ListKey key) {
  switch (key) {
    case ListKey::BoneImportance: return tz2::kBoneImportanceToolForms;
    case ListKey::MeshImportance: return tz2::kMeshImportanceToolForms;
    case ListKey::MaterialImportance: return tz2::kMaterialImportanceToolForms;
    case ListKey::ParentBone: break;
  }
  return tz2::kParentBoneToolForms;
}

}  // namespace

std::vector<std::string> CollectListLines(INode* root, ListKey key) {
  std::vector<std::string> lines;
  const tz2::KeyForms forms = FormsOf(key);
  WalkScene(root, [&](INode* node) {
    // The check comes before the node is looked at, so once 300 lines exist, returning false ends
    // the whole walk.
    if (lines.size() >= kMaxListLines) return false;
    const char* name = node->GetName();
    std::string value;
    // A node without a name or without the key adds no line, but its children are still visited.
    if (!name || !*name || !tz2::FindUserProp(node, forms, value)) return true;
    char line[kMaxListLineLength + 1];
    // snprintf cuts a longer line at 1023 characters, so very long names or values appear
    // truncated.
    if (key == ListKey::ParentBone)
      std::snprintf(line, sizeof line, "%s = [%s]", name, value.c_str());
    else
      std::snprintf(line, sizeof line, "[%d] %s", static_cast<int>(tz2::IntegerOfValue(value)), name);
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

}  // namespace tz2tool
