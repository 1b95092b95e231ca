// The Utilities panel: finding a utility class by name, BeginEditParams / EndEditParams.
#include "host/standalone/UtilitiesPanel.h"

#include "host/Interface.h"

// Destroying the panel ends the open utility's editing and deletes the utility.
UtilitiesPanel::~UtilitiesPanel() { Close(); }

std::vector<std::string> UtilitiesPanel::UtilityNames() const {
  std::vector<std::string> names;
  for (const PluginClass& c : registry_.Classes())
    if (c.superClassID == UTILITY_CLASS_ID && c.isPublic) names.push_back(c.className);
  return names;
}

bool UtilitiesPanel::Open(const std::string& className, std::string* error) {
  const PluginClass* found = nullptr;
  for (const PluginClass& c : registry_.Classes())
    if (c.superClassID == UTILITY_CLASS_ID && c.isPublic && c.className == className) {
      found = &c;
      break;
    }
  // The lookup runs before Close, so an unknown name leaves the current utility open. A descriptor
  // that gives no object leaves none open.
  if (found == nullptr) {
    if (error) *error = "no utility \"" + className + "\" is loaded";
    return false;
  }
  Close();
  auto* utility = static_cast<UtilityObj*>(found->desc->Create(FALSE));
  if (utility == nullptr) {
    if (error) *error = "the utility \"" + className + "\" gave no object";
    return false;
  }
  // The state is set before BeginEditParams, so a CloseUtility made during it finds and closes
  // this utility.
  utility_ = utility;
  className_ = className;
  modulePath_ = found->modulePath;
  utility_->BeginEditParams(GetCOREInterface(), this);
  return true;
}

void UtilitiesPanel::Close() {
  if (utility_ == nullptr) return;
  UtilityObj* utility = utility_;
  utility_ = nullptr;  // a utility that asks to be closed while closing is closed once
  className_.clear();
  modulePath_.clear();
  // EndEditParams runs before DeleteThis, so the utility removes its pages while it still exists.
  utility->EndEditParams(GetCOREInterface(), this);
  utility->DeleteThis();
}

UtilitiesPanel& TheUtilitiesPanel() {
  static UtilitiesPanel* panel = new UtilitiesPanel;  // never destroyed: it may outlive the modules
  return *panel;
}
