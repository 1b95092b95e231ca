// The host's custom controls as plug-ins use them: the custom edit box (window class
// "CustEdit", reached through ICustEdit), window centring, and the initialisation that
// registers the host's control classes.
//
// A custom edit keeps a text like an edit control. When the user presses Enter in it, it
// sends its parent (the page or dialog) WM_CUSTEDIT_ENTER with the control's id as wParam
// and its window as lParam: that is how a page learns that an entry was confirmed.
#pragma once

#include "host/CStr.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

inline constexpr const char* CUSTEDITWINDOWCLASS = "CustEdit";
inline constexpr UINT WM_CUSTEDIT_ENTER = WM_USER + 685;

class ICustEdit {
 public:
  virtual ~ICustEdit() = default;
  virtual void SetText(const char* text) = 0;
  virtual void SetText(int value) = 0;
  virtual void SetText(float value, int precision = 3) = 0;
  // Copies the text (at most size − 1 characters and a terminator).
  virtual void GetText(char* buffer, int size) = 0;
  virtual int GetTextLength() = 0;
  // The text read as a number; valid (when given) is FALSE when it is not one, and the
  // number is then 0.
  virtual float GetFloat(BOOL* valid = nullptr) = 0;
  virtual int GetInt(BOOL* valid = nullptr) = 0;
  virtual HWND GetHwnd() = 0;
};

// The custom edit over control hwnd (a custom edit, or any window with a text such as an
// edit control); null when hwnd is not a window.
// Give it back with ReleaseICustEdit.
ICustEdit* GetICustEdit(HWND hwnd);
void ReleaseICustEdit(ICustEdit* edit);
// Custom edits handed out and not yet released.
int OpenICustEditCount();

// Moves child to the centre of parent (of the desktop when parent is null).
void CenterWindow(HWND child, HWND parent);
// Registers the host's control classes ("CustEdit") when they are not registered yet; the
// host calls it at start-up and every module once when it loads.
void InitCustomControls(HINSTANCE instance);
int InitCustomControlsCount();
