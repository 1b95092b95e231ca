// The custom edit over a dialog's edit control, window centring and the custom controls'
// initialisation.
#include "host/CustomControls.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Desktop.h"
#include "platform/Dialogs.h"

namespace {

// Counts the custom edits handed out by GetICustEdit and not yet given back. A null result is
// never counted, so the count balances only when each non-null edit is released exactly once.
int g_openEdits = 0;
// Counts every InitCustomControls call, including those whose registration is refused.
int g_initCalls = 0;

// True when only spaces, tabs, CR or LF remain. GetFloat and GetInt use it so that trailing blanks
// pass, while trailing text, such as the "abc" of "12abc", makes the number invalid (0).
bool IsBlank(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return *p == '\0';
}

class CustEdit : public ICustEdit {
 public:
  explicit CustEdit(HWND hwnd) : hwnd_(hwnd) {}
  void SetText(const char* text) override { SetWindowTextA(hwnd_, text != nullptr ? text : ""); }
  void SetText(int value) override { SetText(std::to_string(value).c_str()); }
  void SetText(float value, int precision) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 0 : precision, static_cast<double>(value));
    SetText(buf);
  }
  void GetText(char* buffer, int size) override {
    if (buffer == nullptr || size <= 0) return;
    GetWindowTextA(hwnd_, buffer, size);
  }
  int GetTextLength() override { return GetWindowTextLengthA(hwnd_); }
  float GetFloat(BOOL* valid) override {
    const std::string text = WindowText(hwnd_);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    const bool ok = end != text.c_str() && IsBlank(end) && errno == 0;
    if (valid != nullptr) *valid = ok ? TRUE : FALSE;
    return ok ? v : 0.0f;
  }
  int GetInt(BOOL* valid) override {
    const std::string text = WindowText(hwnd_);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading blanks itself. The range check matters where long is wider than int:
    // "3000000000" fits a 64-bit long but is refused, and 0 is returned.
    const bool ok = end != text.c_str() && IsBlank(end) && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
    if (valid != nullptr) *valid = ok ? TRUE : FALSE;
    return ok ? static_cast<int>(v) : 0;
  }
  HWND GetHwnd() override { return hwnd_; }

 private:
  HWND hwnd_;
};

// The custom edit window: the text is the window's own (WM_SETTEXT / WM_GETTEXT); the Enter
// key tells the parent that the entry is confirmed.
LRESULT CALLBACK CustEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Enter is answered with 0, so the character never reaches DefWindowProcA. A window without a
  // parent simply drops it.
  if (message == WM_CHAR && wParam == VK_RETURN) {
    if (const HWND parent = GetParent(hwnd))
      SendMessageA(parent, WM_CUSTEDIT_ENTER, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), reinterpret_cast<LPARAM>(hwnd));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

ICustEdit* GetICustEdit(HWND hwnd) {
  if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
  ++g_openEdits;
  return new CustEdit(hwnd);
}

void ReleaseICustEdit(ICustEdit* edit) {
  if (edit == nullptr) return;
  --g_openEdits;
  delete edit;
}

int OpenICustEditCount() { return g_openEdits; }

void CenterWindow(HWND child, HWND parent) {
  if (child == nullptr || !IsWindow(child)) return;
  if (parent == nullptr || !IsWindow(parent)) parent = GetDesktopWindow();
  RECT c, p;
  if (!GetWindowRect(child, &c) || !GetWindowRect(parent, &p)) return;
  const int w = c.right - c.left, h = c.bottom - c.top;
  // The child is centred by halving the spare room: a parent from 0 to 800 and a 200-wide child
  // give x = 0 + (800 − 200) / 2 = 300. A child wider than its parent gets a negative offset and
  // overhangs both sides equally.
  const int x = p.left + ((p.right - p.left) - w) / 2;
  const int y = p.top + ((p.bottom - p.top) - h) / 2;
  MoveWindow(child, x, y, w, h, FALSE);
}

void InitCustomControls(HINSTANCE) {
  ++g_initCalls;
  WNDCLASSA custEdit;
  custEdit.lpfnWndProc = CustEditProc;
  custEdit.lpszClassName = CUSTEDITWINDOWCLASS;
  RegisterClassA(&custEdit);  // refused, harmlessly, when it is registered already
}

int InitCustomControlsCount() { return g_initCalls; }
