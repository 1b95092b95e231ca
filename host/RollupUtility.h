// RollupUtility: a utility of the Utilities panel whose whole panel is one rollup page. It
// keeps the host interface it was opened with and the page's window, both null while it is
// closed: opening adds the page (the module's dialog template and procedure, a title, no
// parameter, no flags, the standard category), closing removes it. Selection changes and
// start-up parameters mean nothing to it; DeleteThis is left to the concrete utility.
#pragma once

#include "host/Plugin.h"
#include "platform/Dialogs.h"

class RollupUtility : public UtilityObj {
 public:
  void SelectionSetChanged(Interface*, IUtil*) override {}
  void SetStartupParam(const char*) override {}

  // The page while the utility is open, else null.
  HWND Panel() const { return panel_; }
  // The host interface given to BeginEditParams while the utility is open, else null.
  Interface* Host() const { return ip_; }

 protected:
  // BeginEditParams and EndEditParams of the concrete utility call these.
  void OpenPage(Interface* ip, HINSTANCE module, int dialogId, DLGPROC proc, const char* title);
  void ClosePage(Interface* ip);

 private:
  HWND panel_ = nullptr;
  Interface* ip_ = nullptr;
};
