// Commands that change a scene: `tz2 CMD SCENE [-o OUT.scene.json | --in-place] ...`.
//
// RunSceneCommand starts the host with the staged plug-ins, loads SCENE, runs the command's
// work on it (with the command line's interaction driver, so message boxes are printed) and
// then saves the scene only when the work succeeded and changed it: to OUT, or over SCENE
// with --in-place. A scene that did not change is not written; a changed one without -o or
// --in-place is not saved either (a note on standard error says so). Work stops by throwing
// CommandError: its text is printed as one line "tz2: <text>", the exit status is 1 and
// nothing is written. An unreadable scene ends the same way.
//
//   SceneOutputArgs out;                 // in the command's arguments
//   AddSceneOutputOptions(cmd, out);     // SCENE, -o, --in-place
//   return RunSceneCommand(out, [&] {
//     PanelUtility tool("MainDummyTool");
//     tool.Press("SceneMain", 1001);
//   });
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "host/standalone/HostFolders.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct SceneOutputArgs {
  std::string scene;
  std::string output;
  bool inPlace = false;
};

// A failure of a command's work: one line for the user.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds the SCENE argument, -o/--output and --in-place (one of the two) to a command.
void AddSceneOutputOptions(CLI::App* cmd, SceneOutputArgs& args);
// Runs work on the loaded scene and saves it as above; returns the exit status. folders,
// when given, are the host folders to run with instead of the located ones.
int RunSceneCommand(const SceneOutputArgs& args, const std::function<void()>& work,
                    const HostFolders* folders = nullptr);

}  // namespace tz2cli
