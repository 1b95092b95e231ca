// `tz2 exchange`: the QNExchange utility driven as a user drives it, against the stand-in
// level editor (apps/tz2/standin/LevelEditorStandIn.h) on the standalone desktop.
//
//   tz2 exchange to-editor SCENE [--stream-out FILE] [--select NAME...] [--and-delete | --keep]
//                          [-o OUT | --in-place]
//       opens the utility in the Utilities panel and presses "To  Duvovuz"; the stand-in
//       writes the meshes stream it receives to FILE; with deletion, the scene is saved
//       without the sent nodes.
//   tz2 exchange from-editor SCENE (--faces FILE | --objects FILE | --lighting FILE) (-o OUT | --in-place)
//       presses "From Duvovuz" or "Get objects mesh", or calls
//       QNExchangeInterface.RequestMeshForLighting; the stand-in answers with FILE's bytes.
//   tz2 exchange dump FILE --kind meshes|faces|chunks
//
// `--no-editor` runs without the stand-in, `--editor-log FILE` writes every message the
// stand-in receives. The scene is saved as every scene command saves it (apps/tz2/
// SceneCommand.h): only when it changed. A message box during the exchange (a missing
// editor, refused data, an empty answer) makes the exit status 1, and then nothing is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/tz2/SceneCommand.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct ExchangeArgs {
  std::string action;  // "to-editor", "from-editor", "dump"
  SceneOutputArgs scene;
  std::string streamOut;
  std::vector<std::string> select;
  std::optional<bool> andDelete;
  std::string faces, objects, lighting;
  bool noEditor = false;
  std::string editorLog;
  std::string file;  // dump
  std::string kind;  // dump
};

void AddExchangeCommand(CLI::App& app, ExchangeArgs& args);
int RunExchangeCommand(const ExchangeArgs& args);

}  // namespace tz2cli
