// The exchange's function interface: lighting mesh requests, message boxes and progress texts
// for scripts.
#include "exchange/ExchangeInterface.h"

#include "exchange/ExchangeUtility.h"
#include "exchange/MeshSender.h"
#include "platform/Windows.h"

namespace qnexchange {
namespace {

// Warns in an ownerless box that the utility panel must be open.
void ShowUtilityClosed() {
  MessageBoxA(nullptr, "Utility should be opened", "QNExchangeInterface", MB_ICONEXCLAMATION);
}

// Published when the module is loaded, withdrawn when it goes.
QNExchangeInterface g_interface;

}  // namespace

// Publishes four functions under the IDs of ExchangeFunction. Each entry's ID must match a case in
// _dispatch_fn, which answers unknown IDs with FPS_NO_SUCH_FUNCTION.
QNExchangeInterface::QNExchangeInterface()
    : FPStaticInterface(kExchangeInterfaceId, "QNExchangeInterface", FP_CORE,
                        {
                            {kRequestMeshForLighting, "RequestMeshForLighting", TYPE_VOID, {}},
                            {kShowMessageBox, "ShowMessageBox", TYPE_VOID, {{"message", TYPE_TSTR}}},
                            {kShowProgress, "ShowProgress", TYPE_VOID, {{"message", TYPE_TSTR}}},
                            {kGotMesh, "GotMesh", TYPE_INT, {}},
                        }) {}

QNExchangeInterface& TheExchangeInterface() { return g_interface; }

FPStatus QNExchangeInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // The panel handle is null while the utility's page is not open. The lighting request needs it
  // because the editor's answer is delivered to the panel.
  const HWND panel = TheExchangeUtility().Panel();
  switch (fid) {
    case kRequestMeshForLighting:
      // Cleared before the request, so GotMesh answers 0 until ReceiveCopyData sees a lighting
      // mesh read in full.
      gotMesh = 0;
      if (panel == nullptr) {
        ShowUtilityClosed();
        return FPS_OK;
      }
      TheMeshSender().RequestLightingMesh(panel);
      return FPS_OK;
    case kShowMessageBox: {
      const std::string& message = p->params[0].s();
      // Only the exact text STARTTEST starts the test; any other text is shown.
      if (message == "STARTTEST") TheMeshSender().StartTest();
      else MessageBoxA(nullptr, message.c_str(), "test", MB_OK);
      return FPS_OK;
    }
    case kShowProgress:
      if (panel == nullptr) ShowUtilityClosed();
      TheMeshSender().SendProgressText(panel, p->params[0].s());
      return FPS_OK;
    case kGotMesh:
      // Any nonzero gotMesh is reported as 1.
      result = FPValue(gotMesh != 0 ? 1 : 0);
      return FPS_OK;
    default: return FPS_NO_SUCH_FUNCTION;
  }
}

}  // namespace qnexchange
