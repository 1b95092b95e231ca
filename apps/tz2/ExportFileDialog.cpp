// The host's export file dialog worked from the command line.
#include "apps/tz2/ExportFileDialog.h"

#include <iostream>

#include "host/standalone/ExportCommand.h"
#include "platform/Windows.h"

namespace tz2cli {

// Only -o skips the field; otherwise the answer starts from the field's text, which may already
// hold the scene's last output name.
void AnswerExportFileDialog(HWND dialog, const ExportFileAnswer& answer) {
  std::string name = answer.output;
  if (name.empty()) {
    const HWND field = GetDlgItem(dialog, IDC_EXPORT_FILE_NAME);
    name = WindowText(field);
    // A field of only spaces or tabs counts as empty, so it gets the fallback.
    if (name.find_first_not_of(" \t") == std::string::npos) name = answer.fallback;
    if (answer.ask) {
      std::cerr << "Export to [" << name << "]: " << std::flush;
      std::string line;
      // End of input or a blank line keeps the offered name; any other line replaces it exactly as
      // typed.
      if (std::getline(std::cin, line) && line.find_first_not_of(" \t") != std::string::npos) name = line;
    }
  }
  TypeDialogText(dialog, IDC_EXPORT_FILE_NAME, name);
  PressDialogButton(dialog, IDOK);
}

}  // namespace tz2cli
