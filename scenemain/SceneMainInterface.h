// SceneMainInterface: the SceneMain tool's function interface for scripts. Its one function,
// CreateSceneMain, only shows a message box ("CreateSceneMain", caption "requestmesh", no
// owner); it creates nothing.
#pragma once

#include "host/FunctionPublishing.h"

namespace scenemain {

inline constexpr Interface_ID kSceneMainInterfaceID(0x31eb4d51, 0x291e08ed);
inline constexpr FunctionID kCreateSceneMainFn = 0;

// Published in the core-interface registry for the lifetime of the object (the module keeps
// one static instance).
class SceneMainInterface : public FPStaticInterface {
 public:
  SceneMainInterface();
  void CreateSceneMain();

 protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

}  // namespace scenemain
