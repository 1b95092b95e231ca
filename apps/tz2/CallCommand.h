// `tz2 call SCENE INTERFACE.FUNCTION [ARG...] [-o OUT | --in-place]`: calls a function that a plug-in
// publishes as a core interface, through the host's function-publishing dispatch, by the
// interface's and the function's names. Arguments are converted by the function's declared
// parameter types (int, float, bool, string, node by name, point3 as x,y,z); text is UTF-8 on
// the command line and code page 1251 in the host. The result is printed on standard output
// (nothing for a void function). The scene is saved as every scene command saves it
// (apps/tz2/SceneCommand.h): only when the call changed it.
//
// Exit status: 0 the function answered success; 1 an unknown interface or function (one line
// naming what exists), arguments that do not fit, a failed call, an unreadable scene.
#pragma once

#include <string>
#include <vector>

#include "apps/tz2/SceneCommand.h"

namespace CLI {
class App;
}

namespace tz2cli {

struct CallArgs {
  SceneOutputArgs scene;
  std::string function;  // INTERFACE.FUNCTION
  std::vector<std::string> args;
};

void AddCallCommand(CLI::App& app, CallArgs& args);
int RunCallCommand(const CallArgs& args);

}  // namespace tz2cli
