// ReadFrameRange: the export's frame range from the scene's animation range. An exported
// animation always starts at frame 0; a range that starts elsewhere is exported from frame 0
// after the user agreed.
#include "TZ2_Export/skeleton/Animation.h"

#include "host/Interface.h"
#include "host/Time.h"
#include "platform/Windows.h"

namespace tz2 {
namespace {

const char* const kNonZeroStartQuestion =
    // Вы пытаетесь выгрузить анимацию, начиная с ненулевого кадра.\n
    "\xC2\xFB \xEF\xFB\xF2\xE0\xE5\xF2\xE5\xF1\xFC \xE2\xFB\xE3\xF0\xF3\xE7\xE8\xF2\xFC "
    "\xE0\xED\xE8\xEC\xE0\xF6\xE8\xFE, \xED\xE0\xF7\xE8\xED\xE0\xFF \xF1 "
    "\xED\xE5\xED\xF3\xEB\xE5\xE2\xEE\xE3\xEE \xEA\xE0\xE4\xF0\xE0.\n"
    // Это на данный момент не поддерживается,\n
    "\xDD\xF2\xEE \xED\xE0 \xE4\xE0\xED\xED\xFB\xE9 \xEC\xEE\xEC\xE5\xED\xF2 \xED\xE5 "
    "\xEF\xEE\xE4\xE4\xE5\xF0\xE6\xE8\xE2\xE0\xE5\xF2\xF1\xFF,\n"
    // поэтому анимация будет выгружена, начиная с нулевого кадра.\n
    "\xEF\xEE\xFD\xF2\xEE\xEC\xF3 \xE0\xED\xE8\xEC\xE0\xF6\xE8\xFF \xE1\xF3\xE4\xE5\xF2 "
    "\xE2\xFB\xE3\xF0\xF3\xE6\xE5\xED\xE0, \xED\xE0\xF7\xE8\xED\xE0\xFF \xF1 "
    "\xED\xF3\xEB\xE5\xE2\xEE\xE3\xEE \xEA\xE0\xE4\xF0\xE0.\n"
    // Продолжить ?
    "\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC ?";

}  // namespace

bool ReadFrameRange(ExportState& s) {
  const Interval range = s.host->GetAnimRange();
  const int ticks = GetTicksPerFrame();
  s.firstFrame = range.Start() / ticks;
  s.lastFrame = range.End() / ticks;
  if (s.firstFrame != 0) {
    if (MessageBoxA(GetActiveWindow(), kNonZeroStartQuestion, "Warning !", MB_YESNO) != IDYES) return false;
    s.firstFrame = 0;
  }
  return true;
}

}  // namespace tz2
