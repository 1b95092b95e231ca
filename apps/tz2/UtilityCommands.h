// `tz2 scenemain` and `tz2 nus`: the SceneMain tool and the "Select NUS" utility opened in the
// host's Utilities panel, their one button pressed as a user presses it.
//
// tz2 scenemain SCENE [-o OUT.scene.json | --in-place] [--trace]
//   Presses `Create "SceneMain" dummy` and prints what it did, one line each:
//   "moved: NAME" for every node hung under the new SceneMain, "linked: NAME (from frame F)"
//   for every Link Constraint target that now names it. --trace prints the tool's own trace
//   lines on standard error. The scene is saved as every scene command saves it.
// tz2 nus SCENE [-o OUT.scene.json]
//   Presses "Select NUS objects" and prints the selected nodes' names, one a line; -o saves
//   the scene with that selection.
// Names are printed in UTF-8.
#pragma once

#include "apps/tz2/SceneCommand.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct SceneMainArgs {
  SceneOutputArgs scene;
  bool trace = false;
};

struct NusArgs {
  SceneOutputArgs scene;
};

void AddSceneMainCommand(CLI::App& app, SceneMainArgs& args);
int RunSceneMainCommand(const SceneMainArgs& args);
void AddNusCommand(CLI::App& app, NusArgs& args);
int RunNusCommand(const NusArgs& args);

}  // namespace tz2cli
