// The host's export command (File > Export): what Interface::FileExport runs.
//
//   1. NOTIFY_PRE_EXPORT is broadcast.
//   2. The export file dialog "Select File to Export" (IDD_EXPORT_FILE, a dialog of the host
//      program) opens. Its file-name field starts empty and takes the keyboard focus as the
//      dialog opens, so a CBT hook sees HCBT_SETFOCUS with the field; messages posted then
//      (a paste) are delivered before the user works the dialog. The "Save as type" list
//      names every file type of the loaded public scene-export classes ("TZ2 File (*.TZ2)"),
//      the first selected. Save with an empty field does nothing; Cancel ends the command.
//   3. A name without an extension gets the selected type's; a relative name is made a full
//      path against the current folder, as a file dialog answers. The exporter is the first
//      public scene-export class one of whose extensions equals the name's (without regard
//      to case); when there is none an "Error" box says so.
//   4. The exporter's DoExport runs with the name (selected-only for Export Selected).
//   5. NOTIFY_POST_EXPORT is broadcast when DoExport answered nonzero, NOTIFY_EXPORT_FAILED
//      otherwise (cancelled, no exporter, DoExport answered 0).
//
// The record of the last command tells drivers (the command line) what happened.
#pragma once

#include <string>

#include "host/ClassID.h"
#include "platform/WinTypes.h"

class Interface;

// The export file dialog and its controls.
inline constexpr int IDD_EXPORT_FILE = 1536;
inline constexpr int IDC_EXPORT_FILE_NAME = 1152;
inline constexpr int IDC_EXPORT_FILE_TYPES = 1136;
inline constexpr const char* kExportFileDialogTitle = "Select File to Export";

struct ExportCommandRecord {
  enum class Outcome {
    NotRun,      // no export command ran yet
    Cancelled,   // the file dialog was cancelled
    NoExporter,  // no exporter writes the chosen extension
    Failed,      // DoExport answered 0
    Succeeded,   // DoExport answered nonzero
  };
  Outcome outcome = Outcome::NotRun;
  std::string fileName;       // the full path handed to DoExport (empty when cancelled)
  std::string exporterClass;  // the class name of the exporter that ran
  Class_ID exporterClassID;
  int doExportResult = 0;
};

// Runs the export command on ip (options: SCENE_EXPORT_SELECTED for Export Selected);
// TRUE when an exporter ran and answered success.
BOOL RunExportCommand(Interface* ip, DWORD options);
// What the last export command of the process did.
const ExportCommandRecord& LastExportCommand();
