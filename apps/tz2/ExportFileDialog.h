// How the command line answers the host's export file dialog (File > Export,
// host/standalone/ExportCommand.h), whose file-name field the output-name keeper may have
// filled with the scene's last output name by the time the dialog is worked:
// - with -o, OUT is typed into the field, replacing whatever was pasted;
// - without it, the field's content is the answer, so a scene exported once exports to the
//   same file again; an empty field gets the fallback (the scene's name with ".tz2");
// - on a terminal, that name is offered as the default and another may be typed.
// Then Save is pressed. File names are handed over as bytes, as the file system takes them.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace tz2cli {

struct ExportFileAnswer {
  std::string output;    // -o, empty when not given
  std::string fallback;  // for an empty field
  bool ask = false;      // offer the name on the terminal
};

// Works the live export file dialog as above.
void AnswerExportFileDialog(HWND dialog, const ExportFileAnswer& answer);

}  // namespace tz2cli
