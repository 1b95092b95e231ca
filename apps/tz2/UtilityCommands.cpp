// tz2 scenemain and tz2 nus: the two utilities worked through their panels, and what they
// changed printed.
#include "apps/tz2/UtilityCommands.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "apps/tz2/PanelUtility.h"
#include "host/Control.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "platform/Debug.h"

namespace tz2cli {
namespace {

// Both ids are 1001, but each belongs to a different panel's dialog.
constexpr int kCreateSceneMain = 1001;  // the SceneMain panel's button
constexpr int kSelectNus = 1001;        // the Select NUS panel's button

std::string Name(INode* node) { return Cp1251ToUtf8(node->GetName()); }

// Every target of every Link Constraint that names node: "NAME (from frame F)".
std::vector<std::string> LinksTo(INode* node) {
  // Scans every node's transform controller, and checks only those that expose the Link Constraint
  // interface. A node named at several target slots gives one line per slot, each with that slot's
  // frame.
  std::vector<std::string> links;
  for (INode* n : TheScene().Nodes()) {
    Control* ctrl = n->GetTMController();
    auto* link = ctrl != nullptr ? static_cast<ILinkCtrl*>(ctrl->GetInterface(LINK_CONSTRAINT_INTERFACE)) : nullptr;
    if (link == nullptr) continue;
    for (int i = 0; i < link->GetNumTargets(); ++i)
      if (link->GetNode(i) == node) links.push_back(Name(n) + " (from frame " + std::to_string(link->GetFrameNumber(i)) + ")");
  }
  return links;
}

void PrintTrace() {
  // The line is copied so the trailing newline can be trimmed without touching the log; then it is
  // converted from CP1251.
  for (std::string line : TraceLog()) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::cerr << "trace: " << Cp1251ToUtf8(line) << "\n";
  }
}

}  // namespace

void AddSceneMainCommand(CLI::App& app, SceneMainArgs& a) {
  CLI::App* cmd = app.add_subcommand("scenemain", "Hang the scene under a new SceneMain dummy (MainDummyTool)");
  AddSceneOutputOptions(cmd, a.scene);
  cmd->add_flag("--trace", a.trace, "Print the tool's trace lines");
}

int RunSceneMainCommand(const SceneMainArgs& a) {
  return RunSceneCommand(a.scene, [&a] {
    // Clearing first makes --trace print only the lines of this press.
    ClearTraceLog();
    {
      // The inner block limits the PanelUtility to the press, so it is destroyed before the trace
      // and the scene are read.
      PanelUtility tool("SceneMain");
      tool.Press("Parameters", kCreateSceneMain);
    }
    if (a.trace) PrintTrace();
    // Takes the first selected node as the new dummy. With no selection the work throws, so the
    // scene is not saved.
    INode* sceneMain = GetCOREInterface()->GetSelNode(0);  // the new dummy, selected alone
    if (sceneMain == nullptr) throw CommandError("SceneMain: no dummy was created");
    for (INode* child : sceneMain->Children()) std::cout << "moved: " << Name(child) << "\n";
    for (const std::string& link : LinksTo(sceneMain)) std::cout << "linked: " << link << "\n";
  });
}

void AddNusCommand(CLI::App& app, NusArgs& a) {
  CLI::App* cmd = app.add_subcommand("nus", "Select the nodes with a non-uniform scale (Select NUS) and list them");
  // nus adds SCENE and -o itself, without --in-place, so inPlace stays false and only -o can save.
  cmd->add_option("scene", a.scene.scene, "Scene file (.scene.json)")->required();
  cmd->add_option("-o,--output", a.scene.output, "Save the scene with the selection to this file");
}

int RunNusCommand(const NusArgs& a) {
  return RunSceneCommand(a.scene, [] {
    {
      PanelUtility tool("Select NUS");
      tool.Press("Select NUS", kSelectNus);
    }
    Interface* ip = GetCOREInterface();
    // Names print in the order the interface reports the selection.
    for (int i = 0; i < ip->GetSelNodeCount(); ++i) std::cout << Name(ip->GetSelNode(i)) << "\n";
  });
}

}  // namespace tz2cli
