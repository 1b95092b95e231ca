// The Utilities panel of the standalone host's command panel. It offers the public utility
// classes of a plug-in registry by class name; opening one makes its object through the
// class descriptor (Create) and calls BeginEditParams with the core interface and the
// panel's IUtil, so the utility adds its rollup pages; closing it calls EndEditParams (the
// utility removes its pages) and then DeleteThis. One utility is open at a time: opening
// another one closes the open one first, as the panel does.
//
// The pages are the core interface's rollup pages (Interface::RollupPages): modeless dialogs
// on the standalone desktop, worked through the desktop's messages.
#pragma once

#include <string>
#include <vector>

#include "host/Plugin.h"
#include "host/standalone/PluginRegistry.h"

class UtilitiesPanel : public IUtil {
 public:
  explicit UtilitiesPanel(PluginRegistry& registry = ThePluginRegistry()) : registry_(registry) {}
  ~UtilitiesPanel() override;
  UtilitiesPanel(const UtilitiesPanel&) = delete;
  UtilitiesPanel& operator=(const UtilitiesPanel&) = delete;

  // The class names of the public utility classes, in registration order.
  std::vector<std::string> UtilityNames() const;
  // Opens the public utility of that class name (letter for letter); false with the reason
  // when there is none or its descriptor gives no object.
  bool Open(const std::string& className, std::string* error = nullptr);
  // Closes the open utility, if any.
  void Close();
  bool IsOpen() const { return utility_ != nullptr; }
  // The open utility and its class name (null and "" when none is open).
  UtilityObj* OpenUtility() const { return utility_; }
  const std::string& OpenClassName() const { return className_; }
  // The path of the module the open utility comes from ("" for none or a built-in one).
  const std::string& OpenModulePath() const { return modulePath_; }

  // IUtil: the utility asks the panel to close it.
  void CloseUtility() override { Close(); }

 private:
  PluginRegistry& registry_;
  UtilityObj* utility_ = nullptr;
  std::string className_;
  std::string modulePath_;
};

// The host's panel (over ThePluginRegistry()). The module loader closes it before it unloads
// the module of the open utility.
UtilitiesPanel& TheUtilitiesPanel();
