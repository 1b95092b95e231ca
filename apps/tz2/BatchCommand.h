// `tz2 batch INPUT... -o OUTDIR [--jobs N] [--report FILE.json] [export flags]`: exports many
// scene and model files (folders are walked for the known extensions) into OUTDIR.
//
// Each export is a child process of this program (`tz2 export`) with a host folder of its own:
// TZ2_HOME points at a temporary root whose plugins/ links the staged modules and holds copies
// of their ini files, so the stored options and ini files of one export never reach another,
// and the bytes of every output depend neither on --jobs nor on the order of the inputs
// (inputs are sorted, each output is named after its input). Every export flag is handed to
// every export, with --no-preview.
//
// On a terminal a progress line is printed as each file ends; then a summary table (file,
// result, levels, frames, bytes, seconds) and, with --report, the same as JSON. A file that
// fails is reported in its row and does not stop the others. Exit status: 0 when every file
// was written, else the highest status among the files (an export's own status; 1 for an
// input that could not be exported at all).
#pragma once

#include <string>
#include <vector>

#include "apps/tz2/ExportCommand.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct BatchArgs {
  std::vector<std::string> inputs;
  std::string outputDir;
  int jobs = 0;  // 0: the number of cores
  std::string report;
  ExportArgs exportFlags;         // parsed to check them; handed on as typed
  CLI::App* command = nullptr;    // the subcommand, to read back the export flags given
};

void AddBatchCommand(CLI::App& app, BatchArgs& args);
int RunBatchCommand(const BatchArgs& args);

// The files a batch exports: files as given, folders walked for scene files (.scene.json)
// and model files, sorted and without duplicates. Paths that do not exist are kept (they
// fail in their row).
std::vector<std::string> CollectBatchInputs(const std::vector<std::string>& inputs);

}  // namespace tz2cli
