// The TZ3 exporter and its class descriptor.
#include "TZ3Export/Tz3Exporter.h"

#include "TZ3Export/Module.h"
#include "TZ3Export/NusSelection.h"
#include "platform/MessageBox.h"

namespace tz3 {

void Tz3Exporter::ShowAbout(HWND hWnd) { MessageBoxA(hWnd, "TZ3 exporter plugin", "About", MB_OK); }

int Tz3Exporter::DoExport(const char*, ExpInterface*, Interface* i, BOOL, DWORD) {
  // SelectNonUniformlyScaled reads the interface from the shared SceneTree, so it must be stored
  // first. It stays set after the export returns.
  SceneTree::Instance().SetInterface(i);
  SelectNonUniformlyScaled();
  return 1;
}

// The explicit cast makes Create hand back the SceneExport base pointer.
void* Tz3ExporterClassDesc::Create(BOOL) { return static_cast<SceneExport*>(new Tz3Exporter); }
HINSTANCE Tz3ExporterClassDesc::HInstance() { return ModuleInstance(); }

ClassDesc2* GetTz3ExporterDesc() {
  static Tz3ExporterClassDesc desc;
  return &desc;
}

}  // namespace tz3
