// Scene commands: the shared SCENE / -o / --in-place options, change detection and saving.
#include "apps/tz2/SceneCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/tz2/CliDriver.h"
#include "apps/tz2/HostSession.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"

namespace tz2cli {
namespace {

// The scene as its file would hold it: two snapshots differ exactly when the scene changed.
std::string Snapshot() {
  std::string text, error;
  // Writing the whole scene with the file writer turns "did it change" into a text comparison,
  // with no per-field tracking. A writer failure becomes a CommandError, so it ends like any
  // failed work.
  if (!WriteScene(TheScene(), text, &error)) throw CommandError("the scene cannot be written: " + error);
  return text;
}

}  // namespace

void AddSceneOutputOptions(CLI::App* cmd, SceneOutputArgs& a) {
  cmd->add_option("scene", a.scene, "Scene file (.scene.json)")->required();
  CLI::Option* output = cmd->add_option("-o,--output", a.output, "Save the changed scene to this file");
  // excludes makes CLI11 reject a command line that gives both -o and --in-place.
  cmd->add_flag("--in-place", a.inPlace, "Save the changed scene over SCENE")->excludes(output);
}

int RunSceneCommand(const SceneOutputArgs& a, const std::function<void()>& work, const HostFolders* folders) {
  HostSession session;
  if (!session.Start(false, folders)) return 1;
  std::string error;
  if (!session.LoadScene(a.scene, error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  CliDriver driver;
  // Prompts are interactive only when both standard input and standard error are terminals; piping
  // either makes the run non-interactive.
  driver.interactive = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  ScopedInteractionDriver scoped(driver);
  bool changed = false;
  try {
    // The first snapshot is taken inside the try, so its failure also exits with 1 and saves
    // nothing.
    const std::string before = Snapshot();
    work();
    changed = Snapshot() != before;
  } catch (const std::exception& e) {
    std::cerr << "tz2: " << e.what() << "\n";
    return 1;
  }
  // --in-place targets SCENE itself; otherwise the target is output, which stays empty without -o.
  const std::string target = a.inPlace ? a.scene : a.output;
  if (!changed) {
    // The note appears only with -o. With --in-place an unchanged scene is skipped silently.
    if (!target.empty() && !a.inPlace) std::cerr << "tz2: the scene did not change; " << target << " is not written\n";
    return 0;
  }
  // A changed but unsaved scene still exits with 0; only the note on standard error reports it.
  if (target.empty()) {
    std::cerr << "tz2: the scene changed but is not saved (give -o OUT.scene.json or --in-place)\n";
    return 0;
  }
  if (!SaveSceneFile(target, &error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tz2cli
