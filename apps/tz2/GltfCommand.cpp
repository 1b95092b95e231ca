// tz2 gltf: read, convert, write; one line naming the file and the reason on failure.
#include "apps/tz2/GltfCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <tiny_gltf.h>

#include "TZ2_Export/format/Tz2Reader.h"
#include "apps/tz2/InfoCommand.h"

namespace tz2cli {

void AddGltfCommand(CLI::App& app, GltfArgs& a) {
  CLI::App* cmd = app.add_subcommand("gltf", "Convert a TZ2 file to glTF 2.0 for any glTF viewer");
  cmd->add_option("file", a.file, "TZ2 file")->required();
  cmd->add_option("-o,--output", a.output, "Output file: .glb (binary) or .gltf (text, buffer embedded)")->required();
  // CLI11 rejects only negative levels here; ConvertToGltf rejects a level the file lacks and
  // names the levels it has.
  auto* level = cmd->add_option("--level", a.options.level, "The level of detail to convert, 0 the base level (default 0)")
                    ->check(CLI::NonNegativeNumber);
  // excludes makes CLI11 refuse --all-levels given together with --level.
  cmd->add_flag("--all-levels", a.options.allLevels, "Every level as its own mesh and node LOD0, LOD1, ... (MSFT_lod)")
      ->excludes(level);
  // The flag only clears options.animation; without it the option keeps its default.
  cmd->add_flag_callback("--no-animation", [&a] { a.options.animation = false; }, "Leave the animation out (bind pose only)");
  // Frame times are f / fps, so the lower bound keeps the rate positive and the times finite.
  cmd->add_option("--fps", a.options.fps, "Frames per second of the animation (default 30)")->check(CLI::Range(0.001, 4800.0));
}

int RunGltfCommand(const GltfArgs& a) {
  tz2::Tz2File file;
  if (!ReadTz2ForCommand(a.file, file)) return 1;
  std::string error;
  tinygltf::Model model;
  // Conversion errors, such as a missing level or damaged geometry, get the input's name;
  // WriteGltf's errors already start with the output path.
  if (!ConvertToGltf(file, a.options, model, error)) {
    std::cerr << "tz2: " << a.file << ": " << error << "\n";
    return 1;
  }
  // WriteGltf writes a temporary file and renames it over the output, so a failed write leaves an
  // existing output unchanged.
  if (!WriteGltf(model, a.output, error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tz2cli
