// PluginModule: what a plug-in module keeps about itself. Its instance handle, recorded when
// the library is entered, through which its strings, dialogs and ini file are found; the
// host's custom controls (and, when the module asks, the common controls) initialised once,
// on the first entry; and its string table read into one 256-byte buffer that the next read
// overwrites. Each module keeps one static PluginModule of its own.
#pragma once

#include "host/CustomControls.h"
#include "platform/CommonDialogs.h"
#include "platform/Resources.h"
#include "platform/WinTypes.h"

class PluginModule {
 public:
  void SetInstance(HINSTANCE instance) { instance_ = instance; }
  HINSTANCE Instance() const { return instance_; }

  // The library's entry (DLL_PROCESS_ATTACH): initialises the controls the first time only.
  void InitControlsOnce(HINSTANCE instance, bool commonControls) {
    if (controlsInitialised_) return;
    controlsInitialised_ = true;
    InitCustomControls(instance);
    if (commonControls) InitCommonControls();
  }

  // String id of the module's table; null when the instance is not set or the string does
  // not exist.
  const char* GetString(UINT id) {
    if (instance_ == nullptr || LoadStringA(instance_, id, buffer_, sizeof buffer_) <= 0) return nullptr;
    return buffer_;
  }

 private:
  HINSTANCE instance_ = nullptr;
  bool controlsInitialised_ = false;
  char buffer_[256] = {};
};
