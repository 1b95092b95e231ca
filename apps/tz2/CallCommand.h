// `tz2 call SCENE INTERFACE.FUNCTION [ARG...] [-o OUT]`: calls a function that a plug-in
// publishes as a core interface, through the host's function-publishing dispatch, by the
// interface's and the function's names. Arguments are converted by the function's declared
// parameter types (int, float, bool, string, node by name, point3 as x,y,z); text is UTF-8 on
// the command line and code page 1251 in the host. The result is printed on standard output
// (nothing for a void function).
//
// Exit status: 0 the function answered success; 1 an unknown interface or function (one line
// naming what exists), arguments that do not fit, a failed call, an unreadable scene.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tz2cli {

struct CallArgs {
  std::string scene;
  std::string function;  // INTERFACE.FUNCTION
  std::vector<std::string> args;
  std::string output;
  bool trace = false;
};

void AddCallCommand(CLI::App& app, CallArgs& args);
int RunCallCommand(const CallArgs& args);

}  // namespace tz2cli
