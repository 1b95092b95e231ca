// tz2: the command line of the content-pipeline suite. It runs the standalone host with the
// staged plug-ins: `tz2 export` exports a scene, `tz2 import` turns a model file into a scene
// file, `tz2 batch` exports many files at once; `tz2 info`, `tz2 check`, `tz2 dump` and
// `tz2 gltf` show what a TZ2 file holds, whether it is sound, every value, and the model in
// any glTF viewer; `tz2 props` lists and edits export properties with the TZ2Tool utility,
// `tz2 scenemain` hangs a scene under a SceneMain dummy and `tz2 nus` lists (and selects) the
// nodes with a non-uniform scale; `tz2 exchange` exchanges geometry with the level editor's
// stand-in, and `tz2 call` calls a function a plug-in publishes.
#include <CLI/CLI.hpp>

#include "apps/tz2/BatchCommand.h"
#include "apps/tz2/CallCommand.h"
#include "apps/tz2/CheckCommand.h"
#include "apps/tz2/DumpCommand.h"
#include "apps/tz2/ExchangeCommand.h"
#include "apps/tz2/ExportCommand.h"
#include "apps/tz2/GltfCommand.h"
#include "apps/tz2/ImportCommand.h"
#include "apps/tz2/InfoCommand.h"
#include "apps/tz2/PropsCommand.h"
#include "apps/tz2/UtilityCommands.h"

int main(int argc, char** argv) {
  CLI::App app{"tz2: export scenes to TZ2 model files and inspect them"};
  app.require_subcommand(1);
  tz2cli::ExportArgs exportArgs;
  tz2cli::InfoArgs infoArgs;
  tz2cli::ImportArgs importArgs;
  tz2cli::GltfArgs gltfArgs;
  tz2cli::CheckArgs checkArgs;
  tz2cli::DumpArgs dumpArgs;
  tz2cli::BatchArgs batchArgs;
  tz2cli::PropsArgs propsArgs;
  tz2cli::SceneMainArgs sceneMainArgs;
  tz2cli::NusArgs nusArgs;
  tz2cli::ExchangeArgs exchangeArgs;
  tz2cli::CallArgs callArgs;
  tz2cli::AddExportCommand(app, exportArgs);
  tz2cli::AddInfoCommand(app, infoArgs);
  tz2cli::AddImportCommand(app, importArgs);
  tz2cli::AddGltfCommand(app, gltfArgs);
  tz2cli::AddCheckCommand(app, checkArgs);
  tz2cli::AddDumpCommand(app, dumpArgs);
  tz2cli::AddBatchCommand(app, batchArgs);
  tz2cli::AddPropsCommand(app, propsArgs);
  tz2cli::AddSceneMainCommand(app, sceneMainArgs);
  tz2cli::AddNusCommand(app, nusArgs);
  tz2cli::AddExchangeCommand(app, exchangeArgs);
  tz2cli::AddCallCommand(app, callArgs);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 1;
  }
  if (app.got_subcommand("export")) return tz2cli::RunExportCommand(exportArgs);
  if (app.got_subcommand("info")) return tz2cli::RunInfoCommand(infoArgs);
  if (app.got_subcommand("import")) return tz2cli::RunImportCommand(importArgs);
  if (app.got_subcommand("gltf")) return tz2cli::RunGltfCommand(gltfArgs);
  if (app.got_subcommand("check")) return tz2cli::RunCheckCommand(checkArgs);
  if (app.got_subcommand("dump")) return tz2cli::RunDumpCommand(dumpArgs);
  if (app.got_subcommand("batch")) return tz2cli::RunBatchCommand(batchArgs);
  if (app.got_subcommand("props")) return tz2cli::RunPropsCommand(propsArgs);
  if (app.got_subcommand("scenemain")) return tz2cli::RunSceneMainCommand(sceneMainArgs);
  if (app.got_subcommand("nus")) return tz2cli::RunNusCommand(nusArgs);
  if (app.got_subcommand("exchange")) return tz2cli::RunExchangeCommand(exchangeArgs);
  if (app.got_subcommand("call")) return tz2cli::RunCallCommand(callArgs);
  return 1;
}
