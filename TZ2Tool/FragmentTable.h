// Auto BoneImportance: a table of name fragments read from "TZ2Tool.ini" beside the tool's
// module, section "general": SUBSTR1, LEVSTR1, SUBSTR2, LEVSTR2, ... up to 100 entries in
// file order. An empty (or missing) SUBSTRj ends the table; a fragment keeps at most 99
// characters and is upper-cased (a to z); LEVSTRj is an integer (default 10) of which only
// the low 8 bits count (300 becomes 44).
//
// Every node with a name is matched against the table in order: the first 100 bytes of its
// name, upper-cased, are searched for each fragment, and the first entry that occurs sets
// the node's "BoneImportance" to its level; nodes matching no entry keep what they have.
// The table is read on each use and dropped afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class INode;

namespace tz2tool {

struct FragmentEntry {
  std::string fragment;  // upper case, at most 99 characters
  std::uint8_t level = 0;
};

inline constexpr int kMaxFragments = 100;
inline constexpr std::size_t kMaxFragmentLength = 99;
inline constexpr std::size_t kNameBytesMatched = 100;

// The table of the ini file at iniPath; empty for a missing or empty file.
std::vector<FragmentEntry> ReadFragmentTable(const std::string& iniPath);
// Sets BoneImportance on the matching nodes of the walk from root.
void ApplyFragmentTable(INode* root, const std::vector<FragmentEntry>& table);
// The button: the table of "TZ2Tool.ini" beside the module applied to the scene; nothing
// happens when the module's path cannot be had.
void AutoBoneImportance(INode* root);

}  // namespace tz2tool
