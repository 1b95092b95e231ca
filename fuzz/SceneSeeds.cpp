// fuzz_scene_seeds IN.scene.json... OUTDIR: writes each scene file as the packed scene
// document the importer's child hands back (OUTDIR/NAME.bin), the seeds of
// fuzz_scene_binary. A scene file that `tz2 import` wrote gives the very document the child
// sent for that model.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_scene_seeds IN.scene.json... OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[argc - 1];
  int failed = 0;
  for (int i = 1; i < argc - 1; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error, packed;
    std::unique_ptr<Scene> scene = ParseScene(text.str(), argv[i], &error);
    if (scene == nullptr || !WriteSceneBinary(*scene, packed, &error)) {
      std::fprintf(stderr, "fuzz_scene_seeds: %s\n", error.c_str());
      ++failed;
      continue;
    }
    std::string name = std::filesystem::path(argv[i]).filename().string();
    name = name.substr(0, name.find('.')) + ".bin";
    std::ofstream(out / name, std::ios::binary) << packed;
  }
  return failed == 0 ? 0 : 1;
}
