// The SceneMain function interface: its declaration and dispatch.
#include "scenemain/SceneMainInterface.h"

#include "platform/MessageBox.h"

namespace scenemain {

SceneMainInterface::SceneMainInterface()
    : FPStaticInterface(kSceneMainInterfaceID, "SceneMainInterface", FP_CORE,
                        {{.ID = kCreateSceneMainFn, .internal_name = "CreateSceneMain", .result_type = TYPE_VOID, .params = {}}}) {}

// The body only shows a message box; nothing is created.
void SceneMainInterface::CreateSceneMain() { MessageBoxA(nullptr, "CreateSceneMain", "requestmesh", MB_OK); }

FPStatus SceneMainInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) {
  // Time, result and params are ignored. Any other ID gets FPS_NO_SUCH_FUNCTION without a call.
  if (fid != kCreateSceneMainFn) return FPS_NO_SUCH_FUNCTION;
  CreateSceneMain();
  return FPS_OK;
}

}  // namespace scenemain
