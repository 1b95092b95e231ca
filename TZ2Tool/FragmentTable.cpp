// The name-fragment table: reading it from the ini file and applying it to the scene.
#include "TZ2Tool/FragmentTable.h"

#include <cstdio>

#include "TZ2Tool/Module.h"
#include "TZ2Tool/SceneWalk.h"
#include "TZ2_Export/skeleton/PropertyText.h"
#include "platform/Windows.h"

namespace tz2tool {
namespace {

// Every key, SUBSTRj and LEVSTRj alike, is read from this one ini section.
constexpr const char* kSection = "general";
// Used for a LEVSTRj that is missing from the file.
constexpr INT kDefaultLevel = 10;

// Only the bytes a to z change; every other byte stays as it is, so the match against names
// ignores case for ASCII letters only.
std::string UpperCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::vector<FragmentEntry> ReadFragmentTable(const std::string& iniPath) {
  std::vector<FragmentEntry> table;
  for (int j = 1; j <= kMaxFragments; ++j) {
    char key[32];
    char fragment[kMaxFragmentLength + 1];
    std::snprintf(key, sizeof key, "SUBSTR%d", j);
    // The 100-byte buffer keeps at most 99 characters of a longer value.
    GetPrivateProfileStringA(kSection, key, "", fragment, sizeof fragment, iniPath.c_str());
    // Entries after the first empty SUBSTRj are never read, even when they exist in the file.
    if (fragment[0] == '\0') break;
    std::snprintf(key, sizeof key, "LEVSTR%d", j);
    const UINT level = GetPrivateProfileIntA(kSection, key, kDefaultLevel, iniPath.c_str());
    // Keeping only the low 8 bits turns, for example, 256 into 0.
    table.push_back({UpperCaseAscii(fragment), static_cast<std::uint8_t>(level & 0xFF)});
  }
  return table;
}

void ApplyFragmentTable(INode* root, const std::vector<FragmentEntry>& table) {
  // An empty table skips the walk, so no node is visited.
  if (table.empty()) return;
  WalkScene(root, [&](INode* node) {
    const char* name = node->GetName();
    if (!name || !*name) return true;
    // Cutting before upper-casing means a fragment found only after byte 100 of a long name never
    // matches.
    const std::string text = UpperCaseAscii(std::string(name).substr(0, kNameBytesMatched));
    for (const FragmentEntry& entry : table)
      if (text.find(entry.fragment) != std::string::npos) {
        tz2::SetBoneImportance(node, entry.level);
        // Stopping at the first hit makes table order decide when several fragments occur in one
        // name.
        break;
      }
    return true;
  });
}

void AutoBoneImportance(INode* root) {
  std::string iniPath;
  // A failed path lookup leaves the scene untouched.
  if (!PathBesideModule(kModuleFileName, kIniFileName, iniPath)) return;
  ApplyFragmentTable(root, ReadFragmentTable(iniPath));
}

}  // namespace tz2tool
