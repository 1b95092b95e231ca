// The list of the "Bone parameters" page: which nodes carry the chosen export property.
//
// The walk (root first, each node before its children) stops before a node once 300 lines
// exist, so the first 300 nodes found in scene order are listed. A node with a name is
// listed when its property text holds the key under one of the tool's three forms:
// ParentBone as "<name> = [<value>]", the importances as "[<integer>] <name>" with the
// value read as an integer (so 'boneimportance = 3' shows as "[3] <name>"). A line holds at
// most 1023 characters. The list box sorts the lines by their text.
#pragma once

#include <string>
#include <vector>

class INode;

namespace tz2tool {

enum class ListKey { ParentBone, BoneImportance, MeshImportance, MaterialImportance };

inline constexpr std::size_t kMaxListLines = 300;
inline constexpr std::size_t kMaxListLineLength = 1023;

// The lines of one refresh, in scene order.
std::vector<std::string> CollectListLines(INode* root, ListKey key);

}  // namespace tz2tool
