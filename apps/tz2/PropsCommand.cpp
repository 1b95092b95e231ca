// tz2 props: the actions on TZ2Tool's pages, the per-run table file, the printed lines.
#include "apps/tz2/PropsCommand.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "apps/tz2/PanelUtility.h"
#include "apps/tz2/RunFolder.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {
namespace {

// The tool's pages and controls, as a user finds them.
constexpr const char* kToolClass = "TZ2Tool";
// The name-fragment table file that --auto-importance reads, placed in the run's plug-in folder.
constexpr const char* kIniName = "TZ2Tool.ini";
constexpr const char* kBonePage = "Bone parameters";
constexpr const char* kLodPage = "LOD Distances";
constexpr const char* kToolsPage = "Tools";
// Control IDs on the tool's pages. The six distance edits follow one another from kFirstDistance,
// 1014 to 1019.
constexpr int kRefresh = 1001, kAutoImportance = 1002, kItems = 1008;
constexpr int kFirstDistance = 1014, kDistanceCount = 6;
constexpr int kRenameGroups = 1016, kRemoveParentBones = 1017, kDeleteHitMeshes = 1018;

// Ties a --list key to the radio button on the bone page that selects that list.
struct ListKey {
  const char* name;
  int radio;
};
constexpr ListKey kListKeys[] = {{"parent-bone", 1010},
                                 {"bone-importance", 1011},
                                 {"mesh-importance", 1012},
                                 {"material-importance", 1013}};

// Keeps the first problem of the command line; the command then stops before it starts.
void Reject(PropsArgs& a, const std::string& problem) {
  // Later problems are dropped, so the message names the first bad argument.
  if (a.error.empty()) a.error = problem;
}

void AddList(PropsArgs& a, const std::string& key) {
  for (const ListKey& k : kListKeys)
    if (key == k.name) return a.actions.push_back({PropsAction::Kind::List, k.radio, {}, {}});
  Reject(a, "--list: unknown key '" + key + "' (parent-bone, bone-importance, mesh-importance, material-importance)");
}

// Only spaces and tabs are trimmed, so "  12 " becomes "12" and an all-blank piece becomes empty.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void AddSetDistances(PropsArgs& a, const std::string& list) {
  PropsAction action{PropsAction::Kind::SetLodDistances, 0, {}, {}};
  std::size_t start = 0;
  for (;;) {
    // Every comma starts a new piece, and empty pieces are kept: "1,,2" gives three values with an
    // empty middle, and a trailing comma adds an empty last value.
    const std::size_t comma = list.find(',', start);
    action.distances.push_back(Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // It takes exactly six values. Each must be non-empty, parsed by strtof to its end, and finite:
  // "5x" fails, and so does "1e40", which overflows to infinity.
  bool numbers = action.distances.size() == kDistanceCount;
  for (const std::string& value : action.distances) {
    char* end = nullptr;
    const float v = std::strtof(value.c_str(), &end);
    numbers = numbers && !value.empty() && *end == '\0' && std::isfinite(v);
  }
  if (!numbers) return Reject(a, "--set-lod-distances: '" + list + "' is not six numbers D2,D3,D4,D5,D6,CULL");
  // The trimmed texts are kept, not the parsed floats, so the edits get the text as it was
  // written.
  a.actions.push_back(action);
}

// The bytes of a table file as the tool is to read them. The host keeps names in code page
// 1251: a file in UTF-8 (what editors here write) is converted, any other file is taken as
// it is. False with the reason when the file cannot be read or holds a character outside
// code page 1251.
bool ReadTable(const std::string& path, std::string& bytes, std::string& error) {
  // The deleter closes the file on every return.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot read the table " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get())) {
    error = "cannot read the table " + path + ": " + std::strerror(errno);
    return false;
  }
  // A UTF-8 byte-order mark is dropped before the test.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::wstring wide;
  std::string cp1251;
  // The conversion to wide text only tests whether the bytes are valid UTF-8. Bytes that fail it
  // are handed over unchanged.
  if (!Utf8ToWide(bytes, wide)) return true;  // not UTF-8: code page 1251 already
  if (!Utf8ToCp1251(bytes, cp1251)) {
    error = "the table " + path + " holds a character outside code page 1251";
    return false;
  }
  bytes = cp1251;
  return true;
}

void PrintLines(const std::vector<std::string>& lines) {
  // Names come out of the host in code page 1251 and are printed as UTF-8. Output is flushed after
  // each action's lines.
  for (const std::string& line : lines) std::cout << Cp1251ToUtf8(line) << "\n";
  std::cout.flush();
}

void PrintDistances(const PanelUtility& tool) {
  std::vector<std::string> lines;
  for (int k = 0; k < kDistanceCount; ++k)
    lines.push_back(tool.Label(kLodPage, kFirstDistance + k) + " " + tool.Text(kLodPage, kFirstDistance + k));
  PrintLines(lines);
}

// One action on the tool's pages. An --auto-importance press of a run with tables of its
// own reads its table, or the staged one when it has none.
void RunAction(const PanelUtility& tool, const PropsAction& action, const std::string& table, const RunFolder* run) {
  using K = PropsAction::Kind;
  switch (action.kind) {
    case K::List:
      // The radio is picked before Refresh so that the list box is filled with the list that was
      // asked for.
      tool.Pick(kBonePage, action.radio);
      tool.Press(kBonePage, kRefresh);
      PrintLines(tool.ListItems(kBonePage, kItems));
      break;
    case K::AutoImportance:
      // An action with its own table writes it over the plug-in's file. Any other press puts the
      // staged file back, so an earlier action's table does not carry over. With no run folder (no
      // --table anywhere) the folder is left as it is.
      if (run && action.table) run->PutPluginFile(kIniName, table);
      else if (run) run->RestorePluginFile(kIniName);
      tool.Press(kBonePage, kAutoImportance);
      break;
    case K::ShowLodDistances: PrintDistances(tool); break;
    case K::SetLodDistances:
      // The values are typed and confirmed one edit at a time, D2 to CULL. The page is then read
      // back, so the output shows what the tool kept.
      for (int k = 0; k < kDistanceCount; ++k)
        tool.TypeAndEnter(kLodPage, kFirstDistance + k, action.distances[static_cast<std::size_t>(k)]);
      PrintDistances(tool);
      break;
    case K::RenameGroups: tool.Press(kToolsPage, kRenameGroups); break;
    case K::RemoveParentBones: tool.Press(kToolsPage, kRemoveParentBones); break;
    case K::DeleteHitMeshes: tool.Press(kToolsPage, kDeleteHitMeshes); break;
  }
}

}  // namespace

void AddPropsCommand(CLI::App& app, PropsArgs& a) {
  CLI::App* cmd = app.add_subcommand("props", "List and edit export properties with the TZ2Tool utility");
  AddSceneOutputOptions(cmd, a.scene);
  // Each flag appends an action with no radio, no table and no distances.
  auto add = [&a](PropsAction::Kind kind) { return [&a, kind] { a.actions.push_back({kind, 0, {}, {}}); }; };
  using K = PropsAction::Kind;
  // Every option fires while the command line is parsed, so the actions are recorded in the order
  // given.
  cmd->add_option_function<std::string>(
         "--list", [&a](const std::string& key) { AddList(a, key); },
         "Print the nodes carrying a key: parent-bone, bone-importance, mesh-importance, material-importance")
      ->trigger_on_parse();
  cmd->add_flag_callback("--auto-importance", add(K::AutoImportance), "Press \"Auto BoneImportance\"")
      ->trigger_on_parse();
  cmd->add_option_function<std::string>(
         "--table",
         [&a](const std::string& file) {
           // --table attaches only to an --auto-importance just before it that has no table yet,
           // so a second --table is refused.
           if (a.actions.empty() || a.actions.back().kind != K::AutoImportance || a.actions.back().table)
             return Reject(a, "--table " + file + ": must follow --auto-importance");
           a.actions.back().table = file;
         },
         "The name-fragment table this --auto-importance reads instead of TZ2Tool.ini beside the plug-in")
      ->trigger_on_parse();
  cmd->add_flag_callback("--lod-distances", add(K::ShowLodDistances), "Print the six LOD distances")
      ->trigger_on_parse();
  cmd->add_option_function<std::string>(
         "--set-lod-distances", [&a](const std::string& list) { AddSetDistances(a, list); },
         "Type D2,D3,D4,D5,D6,CULL into the six distance controls and confirm each")
      ->trigger_on_parse();
  cmd->add_flag_callback("--rename-groups", add(K::RenameGroups), "Press Rename \"GRx_\" & \"PORT_\"")
      ->trigger_on_parse();
  cmd->add_flag_callback("--remove-parent-bones", add(K::RemoveParentBones), "Press Remove \"ParentBone=\"")
      ->trigger_on_parse();
  cmd->add_flag_callback("--delete-hit-meshes", add(K::DeleteHitMeshes), "Press Remove \"HIT_\"")->trigger_on_parse();
  // Anything else is refused by RunPropsCommand in one line, not by the parser.
  cmd->allow_extras();
  // Arguments the parser did not take become one rejection each; only the first is reported.
  cmd->callback([cmd, &a] {
    for (const std::string& extra : cmd->remaining()) Reject(a, "unknown action or argument '" + extra + "'");
  });
  cmd->footer(
      "Actions run in the order given. Lists print the list box's lines; distances print as the page\n"
      "shows them. The scene is saved only when an action changed it: to -o OUT or, with --in-place,\n"
      "over SCENE. A table given with --table is read for that press only (a UTF-8 file is converted to\n"
      "code page 1251, the host's); the staged TZ2Tool.ini is not touched.\n\n"
      "Exit status: 0 done; 1 bad arguments, an unreadable scene or table, or a control that cannot be\n"
      "worked (one line saying what; nothing is written).");
}

int RunPropsCommand(const PropsArgs& a) {
  // Recorded problems stop the command before any table or scene is read.
  if (!a.error.empty()) {
    std::cerr << "tz2: props: " << a.error << "\n";
    return 1;
  }
  if (a.actions.empty()) {
    std::cerr << "tz2: props: no action given (--list, --auto-importance, --lod-distances, --set-lod-distances, "
                 "--rename-groups, --remove-parent-bones, --delete-hit-meshes)\n";
    return 1;
  }
  // Indexed like the actions; an action without --table keeps an empty string.
  std::vector<std::string> tables(a.actions.size());  // the bytes of each action's --table
  bool ownTables = false;
  for (std::size_t i = 0; i < a.actions.size(); ++i) {
    if (!a.actions[i].table) continue;
    std::string error;
    // Every table is read before the scene, so a bad table ends the command with nothing written.
    if (!ReadTable(*a.actions[i].table, tables[i], error)) {
      std::cerr << "tz2: " << error << "\n";
      return 1;
    }
    ownTables = true;
  }
  std::unique_ptr<RunFolder> run;
  try {
    // A run folder is made only when some action brought its own table; failing to set it up is
    // exit status 1.
    if (ownTables) run = std::make_unique<RunFolder>(LocateHostFolders());
  } catch (const CommandError& e) {
    std::cerr << "tz2: " << e.what() << "\n";
    return 1;
  }
  // The run's folders are handed to the scene command when there is a run, null otherwise.
  return RunSceneCommand(
      a.scene,
      [&] {
        // The tool is opened inside the callback, after the scene has loaded. Its destructor
        // closes it when the actions finish or one of them throws.
        PanelUtility tool(kToolClass);
        for (std::size_t i = 0; i < a.actions.size(); ++i) RunAction(tool, a.actions[i], tables[i], run.get());
      },
      run ? &run->Folders() : nullptr);
}

}  // namespace tz2cli
