// The walk every action of the tool makes over the scene: the root node first, then every
// node below it, each node before its children and children in order. The walk keeps its
// own stack, so a deep hierarchy cannot exhaust the call stack.
#pragma once

#include <vector>

#include "host/INode.h"

namespace tz2tool {

// Calls visit(node) for root and every node below it in that order until visit answers
// false; answers false when the walk was stopped. Children are read with NumChildren and
// GetChildNode as each node is left, so visit may rename a node or edit its text (but not
// change the hierarchy).
template <class Visit>
bool WalkScene(INode* root, Visit&& visit) {
  std::vector<INode*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    INode* node = pending.back();
    pending.pop_back();
    if (!visit(node)) return false;
    for (int i = node->NumChildren() - 1; i >= 0; --i)
      if (INode* child = node->GetChildNode(i)) pending.push_back(child);
  }
  return true;
}

// True when the node has a name that begins with one of the prefixes, letter for letter.
inline bool NameStartsWithOneOf(INode* node, std::initializer_list<const char*> prefixes) {
  const char* name = node->GetName();
  if (!name) return false;
  for (const char* prefix : prefixes) {
    std::size_t i = 0;
    while (prefix[i] != '\0' && name[i] == prefix[i]) ++i;
    if (prefix[i] == '\0') return true;
  }
  return false;
}

}  // namespace tz2tool
