// tz2 call: a published function called by name, its result printed.
#include "apps/tz2/CallCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "host/FunctionPublishing.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {
namespace {

// Lookup callback used when a node argument is converted from its name; the context pointer is not
// used.
INode* FindNode(const std::string& name, void*) { return GetCOREInterface()->GetINodeByName(name.c_str()); }

// What a caller can name instead: the published interfaces, or the interface's functions.
std::string KnownNames(const std::string& interfaceName) {
  std::string names;
  // A known interface lists its functions. Otherwise every published interface is listed, or
  // "none" when there are none.
  if (FPInterface* fpi = GetCOREInterfaceByName(interfaceName)) {
    for (const FPFunctionDef& f : fpi->GetDesc()->Functions()) names += (names.empty() ? "" : ", ") + f.internal_name;
    return " (functions: " + names + ")";
  }
  for (int i = 0; i < NumCOREInterfaces(); ++i)
    names += (names.empty() ? "" : ", ") + GetCOREInterfaceAt(i)->GetDesc()->internal_name;
  return " (interfaces: " + (names.empty() ? std::string("none") : names) + ")";
}

std::string ResultText(const FPValue& v) {
  // Host strings and node names are code page 1251 and are converted for the terminal. A null node
  // prints "undefined".
  if (v.type == TYPE_TSTR) return Cp1251ToUtf8(v.s());
  if (v.type == TYPE_INODE) return v.n() != nullptr ? Cp1251ToUtf8(v.n()->GetName()) : "undefined";
  return v.ToString();
}

}  // namespace

void AddCallCommand(CLI::App& app, CallArgs& a) {
  CLI::App* cmd = app.add_subcommand("call", "Call a function a plug-in publishes (INTERFACE.FUNCTION)");
  AddSceneOutputOptions(cmd, a.scene);
  cmd->add_option("function", a.function, "INTERFACE.FUNCTION, e.g. QNExchangeInterface.GotMesh")->required();
  cmd->add_option("args", a.args, "Arguments, converted by the function's parameter types");
  cmd->footer("The scene is saved only when the call changed it: to -o OUT or, with --in-place, over SCENE.\n"
              "Exit status: 0 the call succeeded; 1 an unknown interface or function, arguments that do not\n"
              "fit, a failed call, or an unreadable scene.");
}

int RunCallCommand(const CallArgs& a) {
  const std::size_t dot = a.function.find('.');
  // Rejects a missing dot, or an empty interface or function name. Only the first dot splits, so
  // "A.B.C" calls function "B.C" of interface "A".
  if (dot == std::string::npos || dot == 0 || dot + 1 == a.function.size()) {
    std::cerr << "tz2: \"" << a.function << "\" is not INTERFACE.FUNCTION\n";
    return 1;
  }
  const std::string interfaceName = a.function.substr(0, dot), functionName = a.function.substr(dot + 1);
  std::vector<std::string> args;
  // Arguments are converted before the scene is opened, so text outside code page 1251 ends with 1
  // without loading anything.
  for (const std::string& arg : a.args) {
    std::string ansi;
    if (!Utf8ToCp1251(arg, ansi)) {
      std::cerr << "tz2: argument \"" << arg << "\" holds characters outside code page 1251\n";
      return 1;
    }
    args.push_back(ansi);
  }
  // RunSceneCommand loads the scene, runs this call and decides whether to save. A CommandError
  // thrown inside becomes the failure.
  return RunSceneCommand(a.scene, [&] {
    FPValue result;
    std::string error;
    const FPStatus status = InvokeByName(interfaceName, functionName, args, result, error, FindNode);
    if (status != FPS_OK)
      throw CommandError(Cp1251ToUtf8(error) + (status == FPS_NO_SUCH_FUNCTION ? KnownNames(interfaceName) : ""));
    if (result.type != TYPE_VOID) std::cout << ResultText(result) << "\n";
  });
}

}  // namespace tz2cli
