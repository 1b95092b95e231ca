// tz2 exchange: the utility opened in the Utilities panel, its buttons pressed, the stand-in
// editor answering; the scene saved when the exchange went through and changed it.
#include "apps/tz2/ExchangeCommand.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>

#include "apps/tz2/ExchangeDump.h"
#include "apps/tz2/PanelUtility.h"
#include "apps/tz2/standin/LevelEditorStandIn.h"
#include "exchange/Payloads.h"
#include "exchange/Protocol.h"
#include "host/FunctionPublishing.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "platform/Windows.h"

namespace tz2cli {
namespace {

using namespace qnexchange;

// The utility, its page and its controls, as a user finds them.
constexpr const char* kUtilityClass = "QNExchange";
// The page of the utility's panel that holds the buttons and the check box below.
constexpr const char* kPage = "Parameters";
// Control ids on that page. kAndDelete is the check box that WorkPanel reads with
// IsDlgButtonChecked and toggles by pressing.
constexpr int kToEditor = 1001, kFromEditor = 1002, kAndDelete = 1003, kGetObjects = 1006;

// Reads the whole file as bytes. It returns false only when the file cannot be opened, so an empty
// file succeeds with an empty string.
bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Selects the named nodes (UTF-8 names) in order, replacing the scene's selection.
void SelectNodes(const std::vector<std::string>& names) {
  // Every name is converted to CP1251 and looked up before the selection is touched. A name that
  // cannot be converted, or that is not found, throws a CommandError and leaves the old selection
  // as it was. The found nodes are then selected in the order given.
  Interface* ip = GetCOREInterface();
  std::vector<INode*> nodes;
  for (const std::string& name : names) {
    std::string ansi;
    INode* node = Utf8ToCp1251(name, ansi) ? ip->GetINodeByName(ansi.c_str()) : nullptr;
    if (node == nullptr) throw CommandError("no node named \"" + name + "\"");
    nodes.push_back(node);
  }
  ip->ClearNodeSelection();
  for (INode* node : nodes) ip->SelectNode(node, 0);
}

std::string Utf8Name(INode* node) { return Cp1251ToUtf8(node->GetName()); }

// Reads the stream the editor received again, only to count its records and faces. If it does not
// parse, neither the summary nor the "deleted" lines are printed.
void PrintSent(const std::string& stream, const std::vector<INode*>& deleted) {
  MeshesStream s;
  PayloadError e;
  if (!ReadMeshesStream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), s, e)) return;
  std::size_t faces = 0;
  for (const SentObject& o : s.objects) faces += o.faces.size();
  std::cout << "sent " << s.objects.size() << " object record(s), " << faces << " face(s)\n";
  for (INode* node : deleted) std::cout << "deleted " << Utf8Name(node) << "\n";
}

// A node with no mesh counts 0 faces, and a node with no material counts 0 sub-materials.
void PrintReceived(const std::vector<INode*>& made) {
  for (INode* node : made) {
    const Mesh* mesh = GetObjectMesh(node->GetObjectRef());
    Mtl* mtl = node->GetMtl();
    std::cout << "received " << Utf8Name(node) << ": " << (mesh ? mesh->getNumFaces() : 0) << " face(s), "
              << (mtl ? mtl->NumSubMtls() : 0) << " sub-material(s)\n";
  }
}

// Exit status 1 when the file cannot be opened or the payload is damaged. In the second case,
// DumpPayload's "byte N: reason" follows the file name.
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
  // Precedence is faces, then objects, then lighting. The from-editor callback ensures exactly one
  // of them is given. For to-editor all three are empty, so the lighting tag with an empty name
  // comes back, but neither WorkPanel nor the answer loading uses it for that action.
  if (!a.faces.empty()) return {CD_EDITOR_FACES, a.faces};
  if (!a.objects.empty()) return {CD_EDITOR_OBJECTS, a.objects};
  return {CD_LIGHTING_MESH, a.lighting};
}

// Runs one exchange on the open panel.
void WorkPanel(const ExchangeArgs& a, const PanelUtility& panel, std::uint32_t answer) {
  // The box is pressed only when a state was asked for and differs from the current one. Without
  // --and-delete or --keep it is left as it is.
  const bool ticked = IsDlgButtonChecked(panel.Page(kPage), kAndDelete) == BST_CHECKED;
  if (a.andDelete && *a.andDelete != ticked) panel.Press(kPage, kAndDelete);
  // "To  Duvovuz", "From Duvovuz" and "Get objects mesh" are buttons; the lighting mesh is
  // asked for through the function interface, as scripts ask for it.
  if (a.action == "to-editor") return panel.Press(kPage, kToEditor);
  if (answer == CD_EDITOR_FACES) return panel.Press(kPage, kFromEditor);
  if (answer == CD_EDITOR_OBJECTS) return panel.Press(kPage, kGetObjects);
  // The lighting mesh is requested through QNExchangeInterface rather than a button. PumpMessages
  // runs between RequestMeshForLighting and GotMesh. A non-OK status from either call throws with
  // the error text, and GotMesh's integer result is printed.
  FPValue result;
  std::string error;
  if (InvokeByName("QNExchangeInterface", "RequestMeshForLighting", {}, result, error) != FPS_OK)
    throw CommandError(error);
  PumpMessages();
  if (InvokeByName("QNExchangeInterface", "GotMesh", {}, result, error) != FPS_OK) throw CommandError(error);
  std::cout << "GotMesh " << result.i() << "\n";
}

// The line that says why the exchange stopped: where a refused payload file is damaged, or
// the message the utility showed.
std::string FailureLine(const ExchangeArgs& a, std::uint32_t answer, const std::string& file,
                        const MessageBoxRecord& box) {
  // For a from-editor run with the editor, the answer file is checked first. Damage there is
  // reported with the file path, for example "faces.bin: byte 12: reason". Otherwise the text of
  // the last message box is used.
  std::string bytes;
  if (a.action == "from-editor" && !a.noEditor && ReadFile(file, bytes)) {
    const std::string why = CheckEditorAnswer(answer, bytes);
    if (!why.empty()) return file + ": " + why;
  }
  return "the exchange stopped: " + Cp1251ToUtf8(box.text);
}

// The node list and the message box count are taken before the panel is worked. Any box shown
// during the exchange throws, citing the last one. After that, the scene is compared with the
// snapshot: for to-editor, nodes that have disappeared are reported as deleted; otherwise, new
// nodes are reported as received, in scene order.
void Exchange(const ExchangeArgs& a) {
  if (!a.select.empty()) SelectNodes(a.select);
  const auto [answer, answerFile] = WantedAnswer(a);
  std::unique_ptr<tz2standin::LevelEditorStandIn> editor;
  if (!a.noEditor) {
    editor = std::make_unique<tz2standin::LevelEditorStandIn>(tz2standin::StandInOptions{true, a.editorLog, a.streamOut});
    std::string error;
    // The answer is loaded before any button is pressed, so the editor object can reply with those
    // bytes. A file that cannot be loaded stops the run before the panel opens.
    if (a.action == "from-editor" && !editor->LoadAnswer(answer, answerFile, error)) throw CommandError(error);
  }
  const std::vector<INode*> before = TheScene().Nodes();
  const std::size_t boxesBefore = MessageBoxRecords().size();
  {
    // The panel exists only inside this block, so its destructor has run before the editor's file
    // error and the message boxes are checked.
    PanelUtility panel(kUtilityClass);
    WorkPanel(a, panel, answer);
  }
  // The editor's own file error is checked before the message boxes, so it takes precedence over a
  // box shown at the same time.
  if (editor && !editor->FileError().empty()) throw CommandError(editor->FileError());
  const std::vector<MessageBoxRecord> boxes = MessageBoxRecords();
  if (boxes.size() > boxesBefore) throw CommandError(FailureLine(a, answer, answerFile, boxes.back()));

  const std::vector<INode*> after = TheScene().Nodes();
  const std::set<INode*> now(after.begin(), after.end()), was(before.begin(), before.end());
  if (a.action == "to-editor") {
    std::vector<INode*> deleted;
    for (INode* node : before)
      if (!now.count(node)) deleted.push_back(node);
    // Only the last CD_MESHES_TO_EDITOR payload the editor received is summarized.
    if (editor && !editor->ReceivedOf(WM_COPYDATA, CD_MESHES_TO_EDITOR).empty())
      PrintSent(editor->ReceivedOf(WM_COPYDATA, CD_MESHES_TO_EDITOR).back().payload, deleted);
  } else {
    std::vector<INode*> made;
    for (INode* node : after)
      if (!was.count(node)) made.push_back(node);
    PrintReceived(made);
  }
}

// --and-delete and --keep set the same optional. When neither is given it stays empty, and
// WorkPanel leaves the box as it is.
void AddEditorOptions(CLI::App* cmd, ExchangeArgs& a) {
  AddSceneOutputOptions(cmd, a.scene);
  cmd->add_flag_callback("--and-delete", [&a] { a.andDelete = true; }, "Tick the panel's \"and delete\" box first");
  cmd->add_flag_callback("--keep", [&a] { a.andDelete = false; }, "Clear the panel's \"and delete\" box first");
  cmd->add_flag("--no-editor", a.noEditor, "Run without the stand-in level editor");
  cmd->add_option("--editor-log", a.editorLog, "Write every message the stand-in editor receives to this file");
}

}  // namespace

// All three subcommands fill the same ExchangeArgs, and each one's callback records its name in
// action. require_subcommand(1) makes exactly one of them required.
void AddExchangeCommand(CLI::App& app, ExchangeArgs& a) {
  CLI::App* cmd = app.add_subcommand("exchange", "Exchange geometry with the level editor (a stand-in runs in its place)");
  cmd->require_subcommand(1);

  CLI::App* to = cmd->add_subcommand("to-editor", "Send the selected geometry to the level editor");
  AddEditorOptions(to, a);
  to->add_option("--stream-out", a.streamOut, "File the stand-in editor writes the received meshes stream to");
  to->add_option("--select", a.select, "Select these nodes (by name) instead of the scene's selection")->expected(1, -1);
  to->callback([&a] { a.action = "to-editor"; });

  CLI::App* from = cmd->add_subcommand("from-editor", "Build meshes from the level editor's answer");
  AddEditorOptions(from, a);
  auto* faces = from->add_option("--faces", a.faces, "Press \"From Duvovuz\"; the editor answers with this faces payload");
  auto* objects = from->add_option("--objects", a.objects, "Press \"Get objects mesh\"; the editor answers with this chunk stream");
  auto* lighting = from->add_option("--lighting", a.lighting, "Call RequestMeshForLighting; the editor answers with this chunk stream");
  // excludes rejects any two of the three answer options together. The callback below also rejects
  // a run with none of them.
  faces->excludes(objects)->excludes(lighting);
  objects->excludes(lighting);
  from->callback([&a, faces, objects, lighting] {
    a.action = "from-editor";
    if (faces->count() + objects->count() + lighting->count() != 1)
      throw CLI::ValidationError("from-editor", "give one of --faces, --objects, --lighting");
    // from-editor must have somewhere to save the scene: -o or --in-place. to-editor does not
    // check this here.
    if (a.scene.output.empty() && !a.scene.inPlace)
      throw CLI::ValidationError("from-editor", "give -o OUT.scene.json or --in-place");
  });

  CLI::App* dump = cmd->add_subcommand("dump", "Check a payload file and print it readably");
  dump->add_option("file", a.file, "Payload file (the bytes of one WM_COPYDATA payload)")->required();
  dump->add_option("--kind", a.kind, "meshes (to the editor), faces (editor faces), chunks (lighting mesh, editor objects)")
      ->required()
      ->check(CLI::IsMember({"meshes", "faces", "chunks"}));
  dump->callback([&a] { a.action = "dump"; });

  cmd->footer(
      "Payload files hold the bytes of one WM_COPYDATA payload exactly (docs/exchange-payloads.md).\n"
      "The scene is saved only when the exchange changed it: to -o OUT or, with --in-place, over SCENE.\n"
      "Exit status: 0 done; 1 the exchange showed a message (no editor, nothing selected, refused\n"
      "data, an empty answer: nothing is written then), a damaged payload, or bad arguments.");
}

// dump reads only the payload file and never loads a scene. The other two actions run Exchange
// inside RunSceneCommand.
int RunExchangeCommand(const ExchangeArgs& a) {
  if (a.action == "dump") return RunDump(a);
  return RunSceneCommand(a.scene, [&a] { Exchange(a); });
}

}  // namespace tz2cli
