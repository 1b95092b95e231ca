// Any text as a scene file: the checked loader refuses it with a reason or builds a scene;
// a built scene is exported whole (the options as the scene stores them, every node) and whatever file the export writes the TZ2 reader must accept, with
// every vertex position and the bounding box finite.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TZ2_Export/format/Tz2Reader.h"
#include "TZ2_Export/shell/ExportDriver.h"
#include "TZ2_Export/shell/ExportOptions.h"
#include "TZ2_Export/shell/Module.h"
#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "platform/Desktop.h"
#include "platform/Modules.h"

namespace {

std::filesystem::path g_dir;

bool FileIsSound(const std::string& path) {
  tz2::Tz2File file;
  std::string error;
  if (!tz2::ReadTz2File(path, file, error)) {
    std::fprintf(stderr, "the reader refused the exported file: %s\n", error.c_str());
    return false;
  }
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(file.header.boundsMin[a]) || !std::isfinite(file.header.boundsMax[a])) return false;
  for (const tz2::MeshBaseBatch& batch : file.meshes.batches)
    for (const tz2::MeshVertex& v : batch.vertices)
      for (float p : v.position)
        if (!std::isfinite(p)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = std::filesystem::temp_directory_path() / ("tz2-fuzz-export-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::unique_ptr<Scene> scene = ParseScene(text, "fuzz.scene.json", &error);
  if (scene == nullptr) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  ResetPlatform();  // message boxes of the last run, the module's ini file beside it
  tz2::SetModuleInstance(RegisterModule((g_dir / "TZ2_Export.dle").string()));
  SetCurrentScene(std::move(scene));
  tz2::ExportOptions options;
  tz2::LoadOptions(options, GetCOREInterface());  // the scene's stored options, quality and scale included
  options.ExportSelectedOnly = false;               // every node, whatever the selection
  options.Preview = false;
  const std::string output = (g_dir / "model.tz2").string();
  const tz2::ExportResult result = tz2::RunExport(&options, output.c_str(), GetCOREInterface());
  const bool written = result == tz2::Ok || result == tz2::NoValidObjects || result == tz2::TooManyGroups;
  if (written && !FileIsSound(output)) __builtin_trap();
  std::error_code ec;
  std::filesystem::remove(output, ec);
  std::filesystem::remove(g_dir / "TZ2_Export.ini", ec);
  tz2::SetModuleInstance(nullptr);
  ResetScene();
  return 0;
}
