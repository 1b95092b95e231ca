// The three clean-up tools of the "Tools" page, each over the whole scene (root first, each
// node before its children):
// - RenameGroupsAndPorts: a node whose name begins with one of "GR_", "Gr_", "gr_", "GRH_",
//   "Grh_", "grh_", "PORT_", "Port_", "port_" (these forms only) is renamed "was<name>", so
//   that the exporter no longer takes it for a group or a port;
// - RemoveParentBones: the first parent assignment of every node's property text is blanked
//   (the shared property-text edit);
// - DeleteHitMeshes: every node whose name begins with "HIT_", "Hit_" or "hit_" is deleted,
//   all in one undo step named "Delete HIT_". After each deletion the walk starts again from
//   the root (a deleted node's children move to its parent), until a whole walk deletes
//   nothing.
#pragma once

class INode;
class Interface;

namespace tz2tool {

void RenameGroupsAndPorts(INode* root);
void RemoveParentBones(INode* root);
void DeleteHitMeshes(Interface* ip);

}  // namespace tz2tool
