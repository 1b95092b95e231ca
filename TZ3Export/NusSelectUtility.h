// The "Select NUS" utility: a panel (dialog 103) with one button that selects the nodes with
// a non-uniform scale (TZ3Export/NusSelection.h). Its descriptor makes a new utility object
// at every call and keeps every one it made until the module unloads; the panel's command
// works with the most recently made one.
#pragma once

#include <memory>
#include <vector>

#include "host/ClassDesc.h"
#include "host/RollupUtility.h"

namespace tz3 {

inline const Class_ID kNusSelectClassID(0x70459cb4, 0x3a8a2d69);

class NusSelectUtility : public RollupUtility {
 public:
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  // The descriptor owns the object: nothing to do.
  void DeleteThis() override {}
};

// The panel's dialog procedure.
INT_PTR CALLBACK NusPanelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

class NusSelectClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override { return "Select NUS"; }
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return kNusSelectClassID; }
  const char* Category() override { return "Quarn Engine"; }
  const char* InternalName() override { return "Select Non Uniform Scale(NUS) objects utility"; }
  HINSTANCE HInstance() override;

  // The most recently made utility; null before the first.
  NusSelectUtility* Latest() const { return made_.empty() ? nullptr : made_.back().get(); }

 private:
  std::vector<std::unique_ptr<NusSelectUtility>> made_;
};

NusSelectClassDesc* GetNusSelectDesc();

}  // namespace tz3
