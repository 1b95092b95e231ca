// The TZ3 exporter: registered for "tz3" files, it writes no file yet; its export selects
// the nodes with a non-uniform scale (TZ3Export/NusSelection.h) and reports success.
#pragma once

#include "host/ClassDesc.h"
#include "host/Plugin.h"

namespace tz3 {

inline const Class_ID kTz3ExporterClassID(0x280d4a49, 0x4abe3694);

class Tz3Exporter : public SceneExport {
 public:
  int ExtCount() override { return 1; }
  const char* Ext(int n) override { return n == 0 ? "tz3" : ""; }
  const char* LongDesc() override { return "Export to TZ3 files plugin"; }
  const char* ShortDesc() override { return "TZ3 exporter"; }
  const char* AuthorName() override { return "Quarn Engine tools team"; }
  const char* CopyrightMessage() override { return "Copyright (c) Quarn Engine tools team"; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 100; }
  void ShowAbout(HWND hWnd) override;
  // Selects the non-uniformly scaled nodes of i's scene; the file name is not used. Always 1.
  int DoExport(const char* name, ExpInterface* ei, Interface* i, BOOL suppressPrompts = FALSE,
               DWORD options = 0) override;
  BOOL SupportsOptions(int, DWORD) override { return FALSE; }
};

class Tz3ExporterClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override { return "Export to TZ3"; }
  SClass_ID SuperClassID() override { return SCENE_EXPORT_CLASS_ID; }
  Class_ID ClassID() override { return kTz3ExporterClassID; }
  const char* Category() override { return "Quarn Engine"; }
  HINSTANCE HInstance() override;
};

ClassDesc2* GetTz3ExporterDesc();

}  // namespace tz3
