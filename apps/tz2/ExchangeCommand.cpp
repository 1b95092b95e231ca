// tz2 exchange: the utility's panel opened in the host, its buttons pressed, the stand-in
// editor answering; the scene saved when the exchange went through.
#include "apps/tz2/ExchangeCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>

#include "apps/tz2/CliDriver.h"
#include "apps/tz2/ExchangeDump.h"
#include "apps/tz2/HostSession.h"
#include "apps/tz2/standin/LevelEditorStandIn.h"
#include "exchange/Payloads.h"
#include "exchange/Protocol.h"
#include "host/FunctionPublishing.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Plugin.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/PluginRegistry.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"

namespace tz2cli {
namespace {

using namespace qnexchange;

// The panel's controls.
constexpr int kToEditor = 1001, kFromEditor = 1002, kAndDelete = 1003, kGetObjects = 1006;

// A utility opened in the host's Utilities panel by its class name, closed again when the
// object goes; Page() is the rollup page it added.
class OpenUtility {
 public:
  explicit OpenUtility(const std::string& className) {
    for (const PluginClass& c : ThePluginRegistry().Classes())
      if (c.superClassID == UTILITY_CLASS_ID && c.className == className) {
        utility_ = static_cast<UtilityObj*>(c.desc->Create(FALSE));
        break;
      }
    if (utility_ == nullptr) return;
    Interface* ip = GetCOREInterface();
    const std::size_t before = ip->RollupPages().size();
    utility_->BeginEditParams(ip, &panel_);
    if (ip->RollupPages().size() > before) page_ = ip->RollupPages()[before].hwnd;
  }
  ~OpenUtility() {
    if (utility_ != nullptr) utility_->EndEditParams(GetCOREInterface(), &panel_);
  }
  OpenUtility(const OpenUtility&) = delete;
  OpenUtility& operator=(const OpenUtility&) = delete;

  HWND Page() const { return page_; }

 private:
  IUtil panel_;
  UtilityObj* utility_ = nullptr;
  HWND page_ = nullptr;
};

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Selects the named nodes (UTF-8 names) in order, replacing the scene's selection.
bool SelectNodes(const std::vector<std::string>& names, std::string& error) {
  Interface* ip = GetCOREInterface();
  std::vector<INode*> nodes;
  for (const std::string& name : names) {
    std::string ansi;
    INode* node = Utf8ToCp1251(name, ansi) ? ip->GetINodeByName(ansi.c_str()) : nullptr;
    if (node == nullptr) {
      error = "no node named \"" + name + "\"";
      return false;
    }
    nodes.push_back(node);
  }
  ip->ClearNodeSelection();
  for (INode* node : nodes) ip->SelectNode(node, 0);
  return true;
}

std::string Utf8Name(INode* node) { return Cp1251ToUtf8(node->GetName()); }

void PrintSent(const std::string& stream, const std::vector<INode*>& deleted) {
  MeshesStream s;
  PayloadError e;
  if (!ReadMeshesStream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), s, e)) return;
  std::size_t faces = 0;
  for (const SentObject& o : s.objects) faces += o.faces.size();
  std::cout << "sent " << s.objects.size() << " object record(s), " << faces << " face(s)\n";
  for (INode* node : deleted) std::cout << "deleted " << Utf8Name(node) << "\n";
}

void PrintReceived(const std::vector<INode*>& made) {
  for (INode* node : made) {
    const Mesh* mesh = GetObjectMesh(node->GetObjectRef());
    Mtl* mtl = node->GetMtl();
    std::cout << "received " << Utf8Name(node) << ": " << (mesh ? mesh->getNumFaces() : 0) << " face(s), "
              << (mtl ? mtl->NumSubMtls() : 0) << " sub-material(s)\n";
  }
}

int RunDump(const ExchangeArgs& a) {
  std::string bytes, error;
  if (!ReadFile(a.file, bytes)) {
    std::cerr << "tz2: " << a.file << ": cannot be read\n";
    return 1;
  }
  if (!DumpPayload(a.kind, bytes, std::cout, error)) {
    std::cerr << "tz2: " << a.file << ": " << error << "\n";
    return 1;
  }
  return 0;
}

// The editor answer the from-editor run asked for: its tag and file.
std::pair<std::uint32_t, std::string> WantedAnswer(const ExchangeArgs& a) {
  if (!a.faces.empty()) return {CD_EDITOR_FACES, a.faces};
  if (!a.objects.empty()) return {CD_EDITOR_OBJECTS, a.objects};
  return {CD_LIGHTING_MESH, a.lighting};
}

// Runs one exchange on the open panel; false when the panel could not be worked.
bool WorkPanel(const ExchangeArgs& a, HWND page, std::uint32_t answer, std::string& error) {
  const bool ticked = IsDlgButtonChecked(page, kAndDelete) == BST_CHECKED;
  if (a.andDelete && *a.andDelete != ticked && !PressDialogButton(page, kAndDelete)) {
    error = "the panel's \"and delete\" box cannot be clicked";
    return false;
  }
  // "To  Duvovuz", "From Duvovuz" and "Get objects mesh" are buttons; the lighting mesh is
  // asked for through the function interface, as scripts ask for it.
  int button = 0;
  if (a.action == "to-editor") button = kToEditor;
  else if (answer == CD_EDITOR_FACES) button = kFromEditor;
  else if (answer == CD_EDITOR_OBJECTS) button = kGetObjects;
  if (button != 0) {
    if (PressDialogButton(page, button)) return true;
    error = "the panel's button \"" + WindowText(GetDlgItem(page, button)) + "\" cannot be pressed";
    return false;
  }
  FPValue result;
  if (InvokeByName("QNExchangeInterface", "RequestMeshForLighting", {}, result, error) != FPS_OK) return false;
  PumpMessages();
  if (InvokeByName("QNExchangeInterface", "GotMesh", {}, result, error) != FPS_OK) return false;
  std::cout << "GotMesh " << result.i() << "\n";
  return true;
}

int RunExchange(const ExchangeArgs& a) {
  HostSession session;
  if (!session.StartWithScene(a.scene, a.trace)) return 1;
  std::string error;
  if (!a.select.empty() && !SelectNodes(a.select, error)) {
    std::cerr << "tz2: " << a.scene << ": " << error << "\n";
    return 1;
  }
  const auto [answerTag, answerFile] = WantedAnswer(a);
  std::unique_ptr<tz2standin::LevelEditorStandIn> editor;
  if (!a.noEditor) {
    editor = std::make_unique<tz2standin::LevelEditorStandIn>(
        tz2standin::StandInOptions{true, a.editorLog, a.streamOut});
    if (a.action == "from-editor" && !editor->LoadAnswer(answerTag, answerFile, error)) {
      std::cerr << "tz2: " << error << "\n";
      return 1;
    }
  }
  CliDriver driver;
  driver.interactive = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  ScopedInteractionDriver scoped(driver);

  const std::vector<INode*> before = TheScene().Nodes();
  const std::size_t boxesBefore = MessageBoxRecords().size();
  {
    OpenUtility utility("QNExchange");
    if (utility.Page() == nullptr) {
      std::cerr << "tz2: no QNExchange plug-in was loaded from " << session.Folders().plugins << "\n";
      return 1;
    }
    const bool worked = WorkPanel(a, utility.Page(), answerTag, error);
    PumpMessages();
    if (!worked) {
      std::cerr << "tz2: " << error << "\n";
      return 1;
    }
  }
  if (editor && !editor->FileError().empty()) {
    std::cerr << "tz2: " << editor->FileError() << "\n";
    return 1;
  }
  const std::vector<MessageBoxRecord> boxes = MessageBoxRecords();
  if (boxes.size() > boxesBefore) {
    std::string bytes;
    if (a.action == "from-editor" && ReadFile(answerFile, bytes)) {
      const std::string why = CheckEditorAnswer(answerTag, bytes);
      if (!why.empty()) std::cerr << "tz2: " << answerFile << ": " << why << "\n";
    }
    return 1;
  }

  const std::vector<INode*> after = TheScene().Nodes();
  const std::set<INode*> now(after.begin(), after.end()), was(before.begin(), before.end());
  if (a.action == "to-editor") {
    std::vector<INode*> deleted;
    for (INode* node : before)
      if (!now.count(node)) deleted.push_back(node);
    const auto streams = editor ? editor->ReceivedOf(WM_COPYDATA, CD_MESHES_TO_EDITOR) : std::vector<tz2standin::EditorMessage>{};
    if (!streams.empty()) PrintSent(streams.back().payload, deleted);
  } else {
    std::vector<INode*> made;
    for (INode* node : after)
      if (!was.count(node)) made.push_back(node);
    PrintReceived(made);
  }
  if (!a.output.empty() && !SaveSceneFile(a.output, &error)) {
    std::cerr << "tz2: " << error << "\n";
    return 1;
  }
  return 0;
}

void AddEditorOptions(CLI::App* cmd, ExchangeArgs& a) {
  cmd->add_option("scene", a.scene, "Scene file (.scene.json) or model file")->required();
  cmd->add_flag_callback("--and-delete", [&a] { a.andDelete = true; }, "Tick the panel's \"and delete\" box first");
  cmd->add_flag_callback("--keep", [&a] { a.andDelete = false; }, "Clear the panel's \"and delete\" box first");
  cmd->add_flag("--no-editor", a.noEditor, "Run without the stand-in level editor");
  cmd->add_option("--editor-log", a.editorLog, "Write every message the stand-in editor receives to this file");
  cmd->add_flag("--trace", a.trace, "Print the plug-ins' trace lines");
}

}  // namespace

void AddExchangeCommand(CLI::App& app, ExchangeArgs& a) {
  CLI::App* cmd = app.add_subcommand("exchange", "Exchange geometry with the level editor (a stand-in runs in its place)");
  cmd->require_subcommand(1);

  CLI::App* to = cmd->add_subcommand("to-editor", "Send the selected geometry to the level editor");
  AddEditorOptions(to, a);
  to->add_option("--stream-out", a.streamOut, "File the stand-in editor writes the received meshes stream to");
  to->add_option("--select", a.select, "Select these nodes (by name) instead of the scene's selection")->expected(1, -1);
  to->add_option("-o,--output", a.output, "Save the scene afterwards (without the sent nodes when they were deleted)");
  to->callback([&a] { a.action = "to-editor"; });

  CLI::App* from = cmd->add_subcommand("from-editor", "Build meshes from the level editor's answer");
  AddEditorOptions(from, a);
  auto* faces = from->add_option("--faces", a.faces, "Press \"From Duvovuz\"; the editor answers with this faces payload");
  auto* objects = from->add_option("--objects", a.objects, "Press \"Get objects mesh\"; the editor answers with this chunk stream");
  auto* lighting = from->add_option("--lighting", a.lighting, "Call RequestMeshForLighting; the editor answers with this chunk stream");
  faces->excludes(objects)->excludes(lighting);
  objects->excludes(lighting);
  from->add_option("-o,--output", a.output, "Scene file to write with the received meshes")->required();
  from->callback([&a, faces, objects, lighting] {
    a.action = "from-editor";
    if (faces->count() + objects->count() + lighting->count() != 1)
      throw CLI::ValidationError("from-editor", "give one of --faces, --objects, --lighting");
  });

  CLI::App* dump = cmd->add_subcommand("dump", "Check a payload file and print it readably");
  dump->add_option("file", a.file, "Payload file (the bytes of one WM_COPYDATA payload)")->required();
  dump->add_option("--kind", a.kind, "meshes (to the editor), faces (editor faces), chunks (lighting mesh, editor objects)")
      ->required()
      ->check(CLI::IsMember({"meshes", "faces", "chunks"}));
  dump->callback([&a] { a.action = "dump"; });

  cmd->footer(
      "Payload files hold the bytes of one WM_COPYDATA payload exactly (docs/exchange-payloads.md).\n"
      "Exit status: 0 done; 1 the exchange showed a message (no editor, nothing selected, refused\n"
      "data, an empty answer: no scene is written then), a damaged payload, or bad arguments.");
}

int RunExchangeCommand(const ExchangeArgs& a) { return a.action == "dump" ? RunDump(a) : RunExchange(a); }

}  // namespace tz2cli
