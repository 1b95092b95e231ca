// `tz2 gltf FILE.tz2 -o OUT.glb|OUT.gltf`: converts a TZ2 file to glTF 2.0 (GltfConvert).
#pragma once

#include <string>

#include "apps/tz2/GltfConvert.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct GltfArgs {
  std::string file;
  std::string output;
  GltfOptions options;
};

void AddGltfCommand(CLI::App& app, GltfArgs& args);
int RunGltfCommand(const GltfArgs& args);

}  // namespace tz2cli
