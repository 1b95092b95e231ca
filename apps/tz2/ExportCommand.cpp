// tz2 export: host start-up, scene loading, the host's export command (the export file dialog
// answered with the output name, the exporter picked by its extension) and the exit status.
#include "apps/tz2/ExportCommand.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "apps/tz2/CliDriver.h"
#include "apps/tz2/HeapPages.h"
#include "apps/tz2/HostSession.h"
#include "apps/tz2/ImportCommand.h"
#include "TZ2_Export/shell/Tz2Exporter.h"
#include "TZ3Export/Tz3Exporter.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Plugin.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/ExportCommand.h"
#include "host/standalone/PluginRegistry.h"
#include "host/standalone/SceneFile.h"
#include "platform/Windows.h"

namespace tz2cli {
namespace {

// Dialog 101's controls and the two buttons of dialog 104.
constexpr int kOptionsDialog = 101, kOverwriteDialog = 104;
constexpr int kScale = 1002, kHidden = 1001, kSelectedOnly = 1015, kAnimation = 1016, kTwoSided = 1028,
              kLod = 1030, kSkeletonLod = 1031, kPreview = 1027, kViewer = 1025, kQuality = 1032;
constexpr int kUseOld = 1, kUseScene = 2;

void AddSwitch(CLI::App* cmd, const std::string& on, const std::string& off, std::optional<bool>& target,
               const std::string& help) {
  cmd->add_flag_callback("--" + on, [&target] { target = true; }, help);
  cmd->add_flag_callback("--" + off, [&target] { target = false; }, "the opposite of --" + on);
}

// Exit status for an export result code; 7 for a refusal because the model exceeds a limit
// of the file format (the exporter's Cancelled, like a declined question's 6).
int ExitStatus(int result, bool limitExceeded) {
  if (result == -3 && limitExceeded) return 7;
  switch (result) {
    case 0: return 0;    // Ok
    case 2: return 2;    // CannotCreateFile
    case 4: return 4;    // NoMaterials
    case -1: return 3;   // NoValidObjects
    case -2: return 5;   // TooManyGroups
    case -3: return 6;   // Cancelled
    default: return 1;
  }
}

DialogSettings OptionsDialogSettings(const ExportArgs& a) {
  DialogSettings d;
  if (a.scale) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(*a.scale));
    d.edits[kScale] = text;
  }
  if (a.quality) d.edits[kQuality] = std::to_string(*a.quality);
  if (a.viewer) d.edits[kViewer] = *a.viewer;
  const std::pair<int, const std::optional<bool>*> checks[] = {
      {kHidden, &a.hidden}, {kSelectedOnly, &a.selectedOnly}, {kAnimation, &a.animation},
      {kTwoSided, &a.twoSided}, {kLod, &a.lod}, {kSkeletonLod, &a.skeletonLod}, {kPreview, &a.preview}};
  for (const auto& [id, value] : checks)
    if (*value) d.checks[id] = **value;
  d.pressId = 1;  // &Ok
  return d;
}

// Whether the viewer path (code page 1251, "\\" or "/" separators) names a program that exists.
bool NamesAProgram(const std::string& viewerPath) {
  std::string path = Cp1251ToUtf8(viewerPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Without --preview or --no-preview, a preview the dialog loaded is unticked for this run when
// the viewer path names no program: the export itself is what was asked for, and the copy for
// a missing viewer could only fail. Sets `unticked` when it did.
void UntickPreviewWithoutViewer(HWND dialog, bool trace, bool& unticked) {
  if (IsDlgButtonChecked(dialog, kPreview) != BST_CHECKED) return;
  char viewer[MAX_PATH + 1] = "";
  GetDlgItemTextA(dialog, kViewer, viewer, sizeof viewer);
  if (NamesAProgram(viewer)) return;
  SetDialogCheck(dialog, kPreview, false);
  unticked = true;
  if (trace)
    std::cerr << "tz2: preview is off for this run: the viewer path \"" << Cp1251ToUtf8(viewer)
              << "\" names no program (--preview keeps it on, --viewer sets the path)\n";
}

// The stored Preview option beside the plug-in, put back after a run that unticked it.
void RestorePreviewOption(const HostFolders& folders) {
  const std::string ini = folders.plugins + "/TZ2_Export.ini";
  WritePrivateProfileStringA("TZ2EXPORT OPTIONS", "Preview", "1", ini.c_str());
}

DialogSettings OverwriteDialogSettings(const ExportArgs& a) {
  DialogSettings d;
  d.pressId = a.lodDistances == "file" ? kUseOld : kUseScene;
  d.askOnTerminal = a.lodDistances.empty();
  d.question = "Keep the distances of the [f]ile or of the [s]cene? [s]";
  d.keys = {{'f', kUseOld}, {'s', kUseScene}};
  return d;
}

}  // namespace

std::string DefaultOutput(const std::string& scene) {
  std::string base = scene;
  const std::size_t slash = base.find_last_of('/');
  const std::size_t dot = base.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot != std::string::npos) base.erase(dot);
  return base + ".tz2";
}

void AddExportFlags(CLI::App* cmd, ExportArgs& a) {
  const std::size_t before = cmd->get_options().size();
  cmd->add_option_function<float>("--scale", [&a](float v) { a.scale = v; }, "Scale coefficient in percent");
  AddSwitch(cmd, "hidden", "no-hidden", a.hidden, "Export hidden objects");
  cmd->add_flag_callback("--selected-only", [&a] { a.selectedOnly = true; }, "Export selected objects only");
  cmd->add_flag_callback("--all", [&a] { a.selectedOnly = false; }, "Export all objects, not only the selected");
  AddSwitch(cmd, "animation", "no-animation", a.animation, "Export animation and parts");
  AddSwitch(cmd, "two-sided", "one-sided", a.twoSided, "Use two-sided lighting");
  AddSwitch(cmd, "lod", "no-lod", a.lod, "Generate levels of detail");
  AddSwitch(cmd, "skeleton-lod", "no-skeleton-lod", a.skeletonLod, "Generate skeleton levels of detail");
  cmd->add_option_function<int>("--quality", [&a](int v) { a.quality = v; }, "Animation quality 1..5");
  cmd->add_flag("--selected", a.hostSelected, "Pass the host's export-selected request");
  auto* yes = cmd->add_flag("--yes", a.yes, "Answer Yes to every question");
  cmd->add_flag("--no", a.no, "Answer No to every question")->excludes(yes);
  cmd->add_option("--lod-distances", a.lodDistances,
                  "When overwriting a file with other LOD distances: keep the 'file' ones or the 'scene' ones")
      ->check(CLI::IsMember({"file", "scene"}));
  AddImportOptions(cmd, a.import);
  const std::vector<CLI::Option*> options = cmd->get_options();
  for (std::size_t i = before; i < options.size(); ++i) options[i]->group(kExportFlagsGroup);
}

void AddExportCommand(CLI::App& app, ExportArgs& a) {
  CLI::App* cmd = app.add_subcommand("export", "Export a scene to a TZ2 model file");
  cmd->add_option("scene", a.scene, "Scene file (.scene.json) or model file (.glb, .gltf, .fbx, .dae, .obj, .3ds, .x ...)")->required();
  cmd->add_option("-o,--output", a.output,
                  "Output file; its extension picks the exporter (.tz2, .tz3) (default: the file the scene was "
                  "last exported to, else the scene's name with .tz2)");
  AddExportFlags(cmd, a);
  AddSwitch(cmd, "preview", "no-preview", a.preview, "Open the model in the viewer after the export");
  cmd->add_option_function<std::string>("--viewer", [&a](const std::string& v) { a.viewer = v; },
                                         "Path to the viewer program _TZ2View.exe");
  cmd->add_flag("--trace", a.trace, "Print the exporter's trace lines");
  cmd->add_option("--save-scene", a.saveScene, "Save the scene after the export (stored options, output name)");
  cmd->footer(
      "Fields without a flag keep what the dialog loaded (the ini file beside the plug-in, then the\n"
      "scene's stored options). Without --yes or --no, questions are asked on a terminal and answered\n"
      "No otherwise. Message boxes are printed to standard error as 'caption: text'.\n\n"
      "The export runs as the host's File > Export: the output name goes into its file dialog,\n"
      "where the name the scene was last exported to is offered (on a terminal it is shown and\n"
      "another may be typed). A .tz3 name runs the TZ3 exporter: it writes no file, selects the\n"
      "nodes with a non-uniform scale and prints their names.\n\n"
      "Exit status: 0 written, 2 cannot create the file, 3 no valid objects, 4 no materials,\n"
      "5 too many groups (the file is written), 6 cancelled (a question answered No), 7 refused:\n"
      "the model exceeds a limit of the file format (bones, frames, keys, a batch's size), 1 any\n"
      "other failure.");
}

int RunExportCommand(const ExportArgs& a) {
  HostSession session;
  if (!session.Start(a.trace)) return 1;
  std::string error;
  if (!LoadModelOrScene(a.scene, a.import, error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  // Only now: a model file is read in a child process with the allocator's usual settings.
  UseLargeHeapPages();
  CliDriver driver;
  driver.interactive = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  driver.questions = a.yes ? Answer::Yes : a.no ? Answer::No : Answer::Ask;
  driver.dialogs[kOptionsDialog] = OptionsDialogSettings(a);
  driver.dialogs[kOverwriteDialog] = OverwriteDialogSettings(a);
  bool previewUnticked = false;
  if (!a.preview)
    driver.dialogs[kOptionsDialog].prepare = [&a, &previewUnticked](HWND dialog) {
      UntickPreviewWithoutViewer(dialog, a.trace, previewUnticked);
    };
  driver.exportFile = ExportFileAnswer{a.output, DefaultOutput(a.scene), driver.interactive};
  ScopedInteractionDriver scoped(driver);

  // File > Export (Export Selected for --selected), as a user runs it in the host.
  Interface* ip = GetCOREInterface();
  if (a.hostSelected) ip->FileExportSelected();
  else ip->FileExport();
  const ExportCommandRecord run = LastExportCommand();
  if (previewUnticked) RestorePreviewOption(session.Folders());

  if (!a.saveScene.empty() && !SaveSceneFile(a.saveScene, &error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  using Outcome = ExportCommandRecord::Outcome;
  if (run.outcome == Outcome::NoExporter) return 1;  // the host's box said why
  if (run.outcome == Outcome::NotRun || run.outcome == Outcome::Cancelled) return ExitStatus(-3, false);
  if (run.exporterClassID == tz2::kTz2ExportClassID)
    return ExitStatus(session.LastExportResult(), session.LastExportExceededLimit());
  if (run.exporterClassID == tz3::kTz3ExporterClassID)  // it selects the non-uniformly scaled nodes
    for (int i = 0; i < ip->GetSelNodeCount(); ++i) std::cout << Cp1251ToUtf8(ip->GetSelNode(i)->GetName()) << "\n";
  return run.outcome == Outcome::Succeeded ? 0 : 1;
}

}  // namespace tz2cli
