// Message boxes on standard error, questions from flags or the terminal, dialogs from the
// command line.
#include "apps/tz2/CliDriver.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#include "host/standalone/Cp1251.h"
#include "host/standalone/ExportCommand.h"
#include "platform/Modules.h"

namespace tz2cli {
namespace {

bool AskYesNo(const std::string& prompt) {
  std::cerr << prompt << " [y/N] " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  // Empty input, end of input and anything not starting with y or Y all count as no.
  return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

}  // namespace

int CliDriver::AnswerMessageBox(const MessageBoxRecord& box) {
  // The plug-ins' texts are code page 1251 bytes, as the names in them are; the terminal
  // reads UTF-8.
  std::cerr << Cp1251ToUtf8(box.caption) << ": " << Cp1251ToUtf8(box.text) << "\n";
  const UINT buttons = box.Buttons();
  // Only yes/no boxes go through questions; every other box gets the default answer for its type.
  if (buttons != MB_YESNO && buttons != MB_YESNOCANCEL) return DefaultMessageBoxAnswer(box.type);
  switch (questions) {
    case Answer::Yes: return IDYES;
    case Answer::No: return IDNO;
    case Answer::Ask: break;
  }
  // Without a terminal, Ask answers no.
  if (!interactive) return IDNO;
  return AskYesNo("Answer") ? IDYES : IDNO;
}

void CliDriver::WorkModalDialog(HWND dialog) {
  // The program's own export-file dialog is handled apart from the table. Without export-file
  // settings it is closed unanswered.
  if (DialogModule(dialog) == GetModuleHandleA(nullptr) && DialogTemplateId(dialog) == IDD_EXPORT_FILE) {
    if (exportFile) AnswerExportFileDialog(dialog, *exportFile);
    else CloseDialogWindow(dialog);
    return;
  }
  const auto found = dialogs.find(DialogTemplateId(dialog));
  // Dialogs with no settings are closed.
  if (found == dialogs.end()) {
    CloseDialogWindow(dialog);
    return;
  }
  const DialogSettings& settings = found->second;
  // Edits and checks are applied before prepare, so prepare sees the typed values.
  for (const auto& [id, text] : settings.edits) TypeDialogText(dialog, id, text);
  for (const auto& [id, checked] : settings.checks) SetDialogCheck(dialog, id, checked);
  if (settings.prepare) settings.prepare(dialog);
  int press = settings.pressId;
  // The dialog's text, static labels and list boxes (with their control ids) are shown before the
  // question. Only the first character of the reply, lowercased, is looked up; an unknown key or
  // an empty reply keeps pressId.
  if (settings.askOnTerminal && interactive) {
    std::cerr << Cp1251ToUtf8(WindowText(dialog)) << "\n";
    for (HWND control : DialogControls(dialog)) {
      const ControlKind kind = ControlKindOf(control);
      if (kind == ControlKind::Static) std::cerr << "  " << Cp1251ToUtf8(WindowText(control)) << "\n";
      if (kind == ControlKind::ListBox) {
        std::cerr << "  [" << GetDlgCtrlID(control) << "]";
        for (const std::string& item : ListBoxItems(control)) std::cerr << " " << Cp1251ToUtf8(item);
        std::cerr << "\n";
      }
    }
    std::cerr << settings.question << " " << std::flush;
    std::string line;
    if (std::getline(std::cin, line) && !line.empty()) {
      const auto key = settings.keys.find(static_cast<char>(std::tolower(static_cast<unsigned char>(line[0]))));
      if (key != settings.keys.end()) press = key->second;
    }
  }
  // When the button cannot be pressed, the dialog is closed instead.
  if (!PressDialogButton(dialog, press)) CloseDialogWindow(dialog);
}

// Open-file dialogs are always answered with no file name.
std::optional<std::string> CliDriver::AnswerOpenFileName(const OpenFileRecord&) { return std::nullopt; }

}  // namespace tz2cli
