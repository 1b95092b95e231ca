// WindowMessages: sent and posted messages. SendMessageA calls the window's procedure at
// once; PostMessageA queues and PumpMessages() delivers in order. A WM_COPYDATA is sent
// only: the receiver gets a copy of the COPYDATASTRUCT and its payload that lives while it
// handles the message and is wiped and freed right after. DefWindowProcA gives the default
// handling (WM_CLOSE destroys, WM_SETTEXT / WM_GETTEXT keep the window text).
#include <cstring>
#include <deque>

#include "platform/Desktop.h"
#include "platform/impl/Internal.h"
#include "platform/impl/WindowTable.h"

namespace tz2platform {
namespace {

// Holds the posted-message queue for the whole process. Its own mutex guards only the deque and is
// separate from the desktop mutex.
struct Queue {
  std::mutex mutex;
  std::deque<MSG> messages;
};

// This function-local static is built on first use. Every posting, pumping, dropping and counting
// function shares it.
Queue& TheQueue() {
  static Queue queue;
  return queue;
}

// Reads the window's procedure under the desktop mutex and calls it only after the lock is
// released. The procedure therefore runs without that lock held, and DefWindowProcA's text cases
// take it again.
LRESULT Dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(DesktopMutex());
    const WindowPtr w = FindWindowObject(handle);
    // For an unknown handle, no procedure runs, the last error is set and 0 is returned.
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    proc = w->proc;
  }
  // A window without a procedure gets the default handling.
  return proc ? proc(handle, message, wParam, lParam) : DefWindowProcA(handle, message, wParam, lParam);
}

// Sends a WM_COPYDATA with a private copy of the payload.
LRESULT SendCopyData(HWND handle, WPARAM wParam, LPARAM lParam) {
  const auto* original = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // A null lParam is passed on as 0, with nothing to copy.
  if (!original) return Dispatch(handle, WM_COPYDATA, wParam, 0);
  // The vector is value-initialised, so cbData 16 with a null lpData hands the receiver 16 zero
  // bytes.
  std::vector<unsigned char> payload(original->cbData);
  if (original->cbData && original->lpData) std::memcpy(payload.data(), original->lpData, original->cbData);
  COPYDATASTRUCT copy;
  copy.dwData = original->dwData;
  copy.cbData = original->cbData;
  // An empty payload is passed as a null lpData rather than whatever data() gives for an empty
  // vector.
  copy.lpData = original->cbData ? payload.data() : nullptr;
  const LRESULT result = Dispatch(handle, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&copy));
  // Once the receiver returns, the copy is overwritten with 0xDD before the vector frees it at
  // scope end.
  if (!payload.empty()) std::memset(payload.data(), 0xDD, payload.size());
  return result;
}

}  // namespace

void DropQueuedMessages(HWND handle) {
  Queue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  // Removes every posted message for this handle and keeps the rest in order. Messages posted with
  // a null handle go only when handle is null.
  std::erase_if(queue.messages, [&](const MSG& m) { return m.hwnd == handle; });
}

void ResetQueue() {
  Queue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  // Discards every pending message without delivering any.
  queue.messages.clear();
}

}  // namespace tz2platform

using namespace tz2platform;

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    // An invalid window fails here, before any payload is copied.
    if (!FindWindowObject(handle)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    return SendCopyData(handle, wParam, lParam);
  }
  return Dispatch(handle, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    // The payload copy lives only while a send is being handled, so posting it is refused.
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // A null handle is queued, and PumpMessages later drops it uncounted. Only the lParam value is
  // queued, so anything it points to must outlive the pump.
  if (handle && !FindWindowObject(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Queue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  MSG msg;
  msg.hwnd = handle;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  queue.messages.push_back(msg);
  return TRUE;
}

// Pops one message at a time and drops the queue lock before dispatching. Messages posted by a
// procedure are therefore delivered in this same call, after those already queued. Example: A goes
// to a live window and B to a null handle, then A's procedure posts C; the result is 2.
std::size_t PumpMessages() {
  std::size_t delivered = 0;
  for (;;) {
    MSG msg;
    {
      Queue& queue = TheQueue();
      std::lock_guard lock(queue.mutex);
      if (queue.messages.empty()) break;
      msg = queue.messages.front();
      queue.messages.pop_front();
    }
    if (msg.hwnd && FindWindowObject(msg.hwnd)) {
      Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      ++delivered;
    }
  }
  return delivered;
}

std::size_t PendingMessageCount() {
  Queue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  // The count includes messages for null or destroyed windows.
  return queue.messages.size();
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SETTEXT: {
      std::lock_guard lock(DesktopMutex());
      const WindowPtr w = FindWindowObject(handle);
      if (!w) return FALSE;
      // A null lParam clears the text.
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      std::lock_guard lock(DesktopMutex());
      const WindowPtr w = FindWindowObject(handle);
      if (!w) return 0;
      // wParam is the size of the caller's buffer at lParam; the result is what CopyTruncated
      // reports.
      return static_cast<LRESULT>(CopyTruncated(w->text, reinterpret_cast<LPSTR>(lParam), wParam));
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(DesktopMutex());
      const WindowPtr w = FindWindowObject(handle);
      // The result is the length without a terminator, or 0 for an unknown window.
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    default:
      return 0;
  }
}
