// The QNExchange utility: its class descriptor, the one utility object with its panel on
// the Utilities command panel (dialog 104), and the panel's dialog procedure, which starts
// the exchanges and is the only receiver of the editor's answers.
//
// The panel's "and delete" box is kept in "QNExchange.ini" beside the module (section
// "OPTIONS", key "Delete", default 1): loaded each time the panel opens, saved on every
// click.
#pragma once

#include "host/ClassDesc.h"
#include "host/RollupUtility.h"

namespace qnexchange {

class ExchangeUtility : public RollupUtility {
 public:
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  // Shows the selection count on the panel.
  void SelectionSetChanged(Interface* ip, IUtil* iu) override;
  // The one static object is never deleted.
  void DeleteThis() override {}
};

// The one utility object.
ExchangeUtility& TheExchangeUtility();
ClassDesc* GetExchangeDesc();

inline constexpr ULONG kExchangeClassIdA = 0x4a2f3edd;
inline constexpr ULONG kExchangeClassIdB = 0x2c9f2062;

}  // namespace qnexchange
