// The host's export command: the notifications around it, the export file dialog and the
// choice of the exporter by the file's extension.
#include "host/standalone/ExportCommand.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "host/Interface.h"
#include "host/Notify.h"
#include "host/Plugin.h"
#include "host/standalone/PluginRegistry.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/Modules.h"

namespace {

// The record that LastExportCommand reads. It is reset at the start of every run, so a cancelled
// run leaves the file name and exporter fields empty.
ExportCommandRecord g_last;

// One entry of "Save as type": an extension of a public scene-export class.
struct ExportFileType {
  Class_ID classID;
  std::string className;
  std::string ext;    // as the exporter answers it, without the dot
  std::string label;  // "TZ2 File (*.TZ2)"
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Each public scene-export class is created once, only to ask its description and extensions, and
// unique_ptr deletes it at the end of the loop body. Types come in registry order, then extension
// order. The dialog's list row is used as an index into this vector, so both must keep the same
// order. Example: description "TZ2 File" and extension "tz2" make the label "TZ2 File (*.TZ2)".
std::vector<ExportFileType> ExportFileTypes() {
  std::vector<ExportFileType> types;
  for (const PluginClass& c : ThePluginRegistry().Classes()) {
    if (c.superClassID != SCENE_EXPORT_CLASS_ID || !c.isPublic) continue;
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(c.desc->Create(FALSE)));
    if (exporter == nullptr) continue;
    const char* desc = exporter->ShortDesc();
    for (int n = 0; n < exporter->ExtCount(); ++n) {
      const char* ext = exporter->Ext(n);
      // A null or empty extension gives nothing to match a name against, so it is not offered.
      if (ext == nullptr || *ext == '\0') continue;
      types.push_back({c.classID, c.className, ext, std::string(desc != nullptr ? desc : "") + " (*." + Upper(ext) + ")"});
    }
  }
  return types;
}

// The extension of the file-name part of a path (without the dot); empty when none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder. "C:\out.v2\scene" has no extension,
  // "scene.tz2" gives "tz2", and "scene." gives an empty one.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

const ExportFileType* TypeForExtension(const std::vector<ExportFileType>& types, const std::string& ext) {
  // Both sides are upper-cased, so "TZ2" matches "tz2". The first match wins when two classes
  // claim one extension.
  auto it = std::find_if(types.begin(), types.end(), [&](const ExportFileType& t) { return Upper(t.ext) == Upper(ext); });
  return it == types.end() ? nullptr : &*it;
}

std::string Trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Only spaces and tabs are trimmed: "  a b\t" becomes "a b".
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The name as a file dialog answers it: a full path (relative names against the current
// folder); the name itself when it cannot be resolved.
std::string FullPathOf(const std::string& name) {
  // The first call, with no buffer, answers the size needed, terminator included. The second
  // answers the length written, without it. A length not below the size means the answer changed
  // between the calls, so the name is kept as typed.
  const DWORD size = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  return full;
}

// What the dialog works on: the types it offers, and the name and type chosen.
struct FileDialogContext {
  const std::vector<ExportFileType>* types = nullptr;
  std::string name;
  int typeIndex = 0;
};

DialogTemplate ExportFileDialog() {
  DialogTemplate d;
  d.title = kExportFileDialogTitle;
  d.cx = 280;
  d.cy = 120;
  d.style = DS_MODALFRAME;
  using K = ControlKind;
  d.controls = {
      {.id = -1, .kind = K::Static, .text = "File name:", .x = 7, .y = 9, .cx = 50, .cy = 8},
      {.id = IDC_EXPORT_FILE_NAME, .kind = K::Edit, .style = WS_TABSTOP | ES_AUTOHSCROLL, .x = 60, .y = 7, .cx = 150, .cy = 12},
      {.id = -1, .kind = K::Static, .text = "Save as type:", .x = 7, .y = 27, .cx = 50, .cy = 8},
      {.id = IDC_EXPORT_FILE_TYPES, .kind = K::ListBox, .style = WS_TABSTOP | WS_VSCROLL, .x = 60, .y = 25, .cx = 150, .cy = 60},
      {.id = IDOK, .kind = K::DefPushButton, .text = "Save", .style = WS_TABSTOP, .x = 220, .y = 6, .cx = 50, .cy = 14},
      {.id = IDCANCEL, .kind = K::PushButton, .text = "Cancel", .style = WS_TABSTOP, .x = 220, .y = 24, .cx = 50, .cy = 14},
  };
  return d;
}

INT_PTR CALLBACK ExportFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the context, which is why WM_COMMAND checks it.
  auto* context = reinterpret_cast<FileDialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      context = reinterpret_cast<FileDialogContext*>(lParam);
      const HWND list = GetDlgItem(dialog, IDC_EXPORT_FILE_TYPES);
      for (const ExportFileType& type : *context->types)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.label.c_str()));
      if (!context->types->empty()) SendMessageA(list, LB_SETCURSEL, 0, 0);
      return TRUE;  // the file-name field, the first control that takes the focus, gets it
    }
    case WM_COMMAND:
      if (context == nullptr) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        const HWND field = GetDlgItem(dialog, IDC_EXPORT_FILE_NAME);
        // One more than the text length leaves room for the terminator. The string is then cut to
        // the count actually copied.
        std::string text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
        text = Trimmed(text);
        if (text.empty()) return TRUE;  // nothing to save to: the dialog stays
        context->name = text;
        const LRESULT selected = SendDlgItemMessageA(dialog, IDC_EXPORT_FILE_TYPES, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL answers a negative value when nothing is selected; that falls back to the
        // first type.
        context->typeIndex = selected < 0 ? 0 : static_cast<int>(selected);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Every return of RunExportCommand after the pre-export broadcast passes through here. Each
// NOTIFY_PRE_EXPORT is therefore paired with one of the two closing broadcasts.
BOOL Finish(ExportCommandRecord::Outcome outcome) {
  g_last.outcome = outcome;
  const bool ok = outcome == ExportCommandRecord::Outcome::Succeeded;
  BroadcastNotification(ok ? NOTIFY_POST_EXPORT : NOTIFY_EXPORT_FAILED);
  return ok ? TRUE : FALSE;
}

}  // namespace

BOOL RunExportCommand(Interface* ip, DWORD options) {
  using Outcome = ExportCommandRecord::Outcome;
  g_last = ExportCommandRecord();
  BroadcastNotification(NOTIFY_PRE_EXPORT);

  const std::vector<ExportFileType> types = ExportFileTypes();
  const HINSTANCE host = GetModuleHandleA(nullptr);
  // The template is registered on each run under the host's own module, which is where
  // DialogBoxParamA looks for IDD_EXPORT_FILE.
  RegisterDialogTemplate(host, IDD_EXPORT_FILE, ExportFileDialog());
  FileDialogContext context;
  context.types = &types;
  // Modal: the call returns only once the dialog ends, so the stack context outlives every message
  // that reads it.
  const INT_PTR choice = DialogBoxParamA(host, MAKEINTRESOURCEA(IDD_EXPORT_FILE), ip->GetMAXHWnd(), ExportFileDialogProc,
                                         reinterpret_cast<LPARAM>(&context));
  if (choice != IDOK) return Finish(Outcome::Cancelled);

  std::string name = context.name;
  std::string ext = ExtensionOf(name);
  // The dialog refuses an empty name, so the name is not empty here. A trailing dot is dropped
  // first, so "scene." becomes "scene.tz2" and not "scene..tz2". With no types loaded, the name
  // keeps no extension and matches nothing.
  if (ext.empty() && context.typeIndex < static_cast<int>(types.size())) {
    if (name.back() == '.') name.pop_back();
    ext = types[static_cast<std::size_t>(context.typeIndex)].ext;
    name += "." + ext;
  }
  name = FullPathOf(name);
  g_last.fileName = name;
  // The exporter is chosen by the name's extension, not by the list row. Typing "scene.obj" with
  // another type selected still picks an obj exporter.
  const ExportFileType* type = TypeForExtension(types, ext);
  std::unique_ptr<SceneExport> exporter;
  if (type != nullptr)
    exporter.reset(static_cast<SceneExport*>(ThePluginRegistry().CreateInstance(SCENE_EXPORT_CLASS_ID, type->classID)));
  if (exporter == nullptr) {
    // Example: with types tz2 and obj and the name "scene.abc", the box reads: No exporter writes
    // ".abc" files; the known types are .tz2, .obj. The same text appears when a matching class
    // fails to create an instance.
    std::string text = types.empty() ? std::string("No exporter plug-in is loaded.")
                                     : "No exporter writes \"." + ext + "\" files; the known types are";
    for (const ExportFileType& t : types) text += (&t == &types.front() ? " ." : ", .") + t.ext;
    if (!types.empty()) text += ".";
    MessageBoxA(ip->GetMAXHWnd(), text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return Finish(Outcome::NoExporter);
  }
  g_last.exporterClass = type->className;
  g_last.exporterClassID = type->classID;
  ExpInterface scene;
  // DoExport gets a default ExpInterface, prompts are not suppressed, and the options pass through
  // unchanged.
  g_last.doExportResult = exporter->DoExport(name.c_str(), &scene, ip, FALSE, options);
  return Finish(g_last.doExportResult != 0 ? Outcome::Succeeded : Outcome::Failed);
}

const ExportCommandRecord& LastExportCommand() { return g_last; }
