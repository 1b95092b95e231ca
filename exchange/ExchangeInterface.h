// QNExchangeInterface: the exchange's functions for scripts, published as a core interface
// (ID 0x456730be, 0x4f216833) for as long as the module is loaded.
//
//   0 RequestMeshForLighting()   clears gotMesh; asks the editor for its lighting mesh,
//                                answered to the panel ("Utility should be opened" without it)
//   1 ShowMessageBox(message)    "STARTTEST" starts the editor's test; other texts: a box
//                                captioned "test"
//   2 ShowProgress(message)      the text to the editor's second window (panel or not)
//   3 GotMesh() -> int           1 once a requested lighting mesh was read to its end
#pragma once

#include "host/FunctionPublishing.h"

namespace qnexchange {

inline constexpr Interface_ID kExchangeInterfaceId{0x456730be, 0x4f216833};

enum ExchangeFunction : FunctionID {
  kRequestMeshForLighting = 0,
  kShowMessageBox = 1,
  kShowProgress = 2,
  kGotMesh = 3,
};

class QNExchangeInterface : public FPStaticInterface {
 public:
  QNExchangeInterface();

  unsigned char gotMesh = 0;

 protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

QNExchangeInterface& TheExchangeInterface();

}  // namespace qnexchange
