// The SceneMain tool's utility: one static object that the Utilities panel opens. Opening
// it adds the panel (dialog 104, "Parameters"); its button creates SceneMain in the scene
// (scenemain/Transfer.h) and redraws every viewport.
#pragma once

#include "host/ClassDesc.h"
#include "host/RollupUtility.h"

namespace scenemain {

inline const Class_ID kSceneMainClassID(0x32fb24fa, 0x76da71d5);

class SceneMainUtility : public RollupUtility {
 public:
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  // The one static object is never deleted.
  void DeleteThis() override {}
};

// The one utility object.
SceneMainUtility& TheSceneMainUtility();

// The panel's dialog procedure.
INT_PTR CALLBACK SceneMainPanelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

class SceneMainClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override;
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return kSceneMainClassID; }
  const char* Category() override { return "Quarn Engine"; }
  HINSTANCE HInstance() override;
};

ClassDesc2* GetSceneMainDesc();

}  // namespace scenemain
