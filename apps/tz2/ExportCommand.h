// `tz2 export`: loads a scene into the standalone host with the staged plug-ins and runs the
// TZ2 exporter as the host would, with the options dialog worked from the command line.
#pragma once

#include <optional>
#include <string>

#include "import/ModelImport.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct ExportArgs {
  std::string scene;
  std::string output;
  std::optional<float> scale;
  std::optional<bool> hidden, selectedOnly, animation, twoSided, lod, skeletonLod, preview;
  std::optional<int> quality;
  std::optional<std::string> viewer;
  bool hostSelected = false;
  bool yes = false, no = false;
  std::string lodDistances;  // "file", "scene" or "" (ask on a terminal, else scene)
  bool trace = false;
  std::string saveScene;
  tz2import::ImportOptions import;
};

// The flags that choose how a scene is exported (options, questions, import options), in the
// help group kExportFlagsGroup; `tz2 batch` takes the same flags and hands them to each export.
inline constexpr const char* kExportFlagsGroup = "Export flags";
void AddExportFlags(CLI::App* cmd, ExportArgs& args);
void AddExportCommand(CLI::App& app, ExportArgs& args);
// The output name `tz2 export` uses without -o: the scene's path up to the first dot of its
// file name, with ".tz2" (crate.scene.json -> crate.tz2).
std::string DefaultOutput(const std::string& scene);
// Runs the export; returns the exit status.
int RunExportCommand(const ExportArgs& args);

}  // namespace tz2cli
