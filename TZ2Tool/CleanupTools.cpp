// Clean-up tools: renaming groups and ports, removing parent assignments, deleting hit meshes.
#include "TZ2Tool/CleanupTools.h"

#include <string>

#include "TZ2Tool/SceneWalk.h"
#include "TZ2_Export/skeleton/PropertyText.h"
#include "host/Hold.h"
#include "host/Interface.h"

namespace tz2tool {

void RenameGroupsAndPorts(INode* root) {
  WalkScene(root, [](INode* node) {
    if (NameStartsWithOneOf(node, {"GR_", "Gr_", "gr_", "GRH_", "Grh_", "grh_", "PORT_", "Port_", "port_"}))
      node->SetName(("was" + std::string(node->GetName())).c_str());
    return true;
  });
}

void RemoveParentBones(INode* root) {
  WalkScene(root, [](INode* node) {
    tz2::RemoveParentAssignment(node);
    return true;
  });
}

void DeleteHitMeshes(Interface* ip) {
  theHold.Begin();
  INode* deleted = nullptr;
  for (;;) {
    INode* hit = nullptr;
    WalkScene(ip->GetRootNode(), [&hit](INode* node) {
      if (!NameStartsWithOneOf(node, {"HIT_", "Hit_", "hit_"})) return true;
      hit = node;
      return false;
    });
    if (!hit || hit == deleted) break;  // a node the host refused to delete ends the walks
    ip->DeleteNode(hit, FALSE, FALSE);
    deleted = hit;
  }
  theHold.Accept("Delete HIT_");
}

}  // namespace tz2tool
