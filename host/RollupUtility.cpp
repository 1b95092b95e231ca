// A utility with one rollup page: opening and closing the page.
#include "host/RollupUtility.h"

#include "host/Interface.h"

void RollupUtility::OpenPage(Interface* ip, HINSTANCE module, int dialogId, DLGPROC proc, const char* title) {
  ip_ = ip;
  if (ip_ != nullptr) panel_ = ip_->AddRollupPage(module, MAKEINTRESOURCEA(dialogId), proc, title, 0, 0, ROLLUP_CAT_STANDARD);
}

void RollupUtility::ClosePage(Interface* ip) {
  Interface* host = ip_ != nullptr ? ip_ : ip;
  ip_ = nullptr;
  if (host != nullptr && panel_ != nullptr) host->DeleteRollupPage(panel_);
  panel_ = nullptr;
}
