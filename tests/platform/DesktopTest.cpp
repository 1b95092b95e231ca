// The desktop: windows and lookup, sent and posted messages, WM_COPYDATA, destruction,
// activation, focus and CBT hooks.
#include <cstring>
#include <thread>

#include "PlatformFixture.h"

namespace {

using DesktopTest = PlatformTest;

// What a test window saw; reached through the window's user data.
struct Log {
  // Every message LoggingProc saw, in order of arrival.
  std::vector<UINT> messages;
  // One entry per WM_COPYDATA holding cbData bytes, embedded zero bytes included; tags runs
  // parallel to it.
  std::vector<std::string> payloads;
  std::vector<ULONG_PTR> tags;
  // The lpData pointer of the latest WM_COPYDATA. Comparing it with the sender's buffer shows
  // whether the receiver got a copy; it is null when an empty payload arrived.
  const void* payloadAddress = nullptr;
};

// Null until LoggedWindow has stored a Log, so LoggingProc then just falls through to
// DefWindowProcA.
Log* LogOf(HWND window) { return reinterpret_cast<Log*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// Answers WM_USER + 1 with 42 so a test can see SendMessageA's result. Other messages still reach
// DefWindowProcA, which is why a posted WM_CLOSE destroys the window.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Log* log = LogOf(window)) {
    log->messages.push_back(message);
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      log->tags.push_back(data->dwData);
      log->payloads.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
      log->payloadAddress = data->lpData;
      return TRUE;
    }
    if (message == WM_USER + 1) return 42;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Attaches the Log only after the window exists, so messages delivered during creation go
// unlogged. The window does not own the Log, which must stay alive while the window can still get
// messages.
HWND LoggedWindow(const std::string& cls, const std::string& title, Log& log, HWND parent = nullptr) {
  const HWND w = CreateDesktopWindow(cls, title, LoggingProc, parent);
  SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
  return w;
}

TEST_F(DesktopTest, FindsTopLevelWindowsByClassAndTitle) {
  Log log;
  const HWND viewer = LoggedWindow("TTZ2ViewMainForm", "TZ2 Viewer", log);
  const HWND other = LoggedWindow("TTZ2ViewMainForm", "Something else", log);
  const HWND child = LoggedWindow("Child", "TZ2 Viewer", log, viewer);
  EXPECT_EQ(FindWindowA("TTZ2ViewMainForm", "TZ2 Viewer"), viewer);
  EXPECT_EQ(FindWindowA("ttz2viewmainform", "TZ2 Viewer"), viewer) << "class names ignore case";
  EXPECT_EQ(FindWindowA("TTZ2ViewMainForm", "tz2 viewer"), nullptr) << "titles match exactly";
  // viewer and other both match the class, and other was created second, so it is the one
  // returned.
  EXPECT_EQ(FindWindowA("TTZ2ViewMainForm", nullptr), other) << "the newest first";
  EXPECT_EQ(FindWindowA(nullptr, "Something else"), other);
  // The child's class matches, yet it is skipped because its parent is viewer.
  EXPECT_EQ(FindWindowA("Child", nullptr), nullptr) << "children are not top-level";
  EXPECT_EQ(GetParent(child), viewer);
  EXPECT_EQ(WindowClassName(viewer), "TTZ2ViewMainForm");
}

TEST_F(DesktopTest, SendIsSynchronousAndPostWaitsForThePump) {
  Log log;
  const HWND w = LoggedWindow("W", "", log);
  // Starts from an empty log, so only the messages below are compared.
  log.messages.clear();
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 42);
  EXPECT_TRUE(PostMessageA(w, WM_USER, 0, 0));
  EXPECT_TRUE(PostMessageA(w, WM_USER + 2, 0, 0));
  // Only the sent message has been handled here; the two posted ones wait until PumpMessages
  // dispatches them in posting order and returns their count.
  EXPECT_EQ(log.messages, std::vector<UINT>{WM_USER + 1});
  EXPECT_EQ(PendingMessageCount(), 2u);
  EXPECT_EQ(PumpMessages(), 2u);
  EXPECT_EQ(log.messages, (std::vector<UINT>{WM_USER + 1, WM_USER, WM_USER + 2}));
  // A handle that no window creation returned is refused, with the last error set.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(DesktopTest, CloseDestroysByDefaultAndDropsQueuedMessages) {
  Log parentLog, childLog;
  const HWND viewer = LoggedWindow("TTZ2ViewMainForm", "TZ2 Viewer", parentLog);
  const HWND child = LoggedWindow("C", "", childLog, viewer);
  // Both messages are queued. Handling WM_CLOSE destroys viewer and its child, so the WM_USER
  // queued behind it is never delivered and WM_DESTROY stays the last logged message.
  PostMessageA(viewer, WM_CLOSE, 0, 0);
  PostMessageA(viewer, WM_USER, 0, 0);
  PumpMessages();
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(FindWindowA("TTZ2ViewMainForm", "TZ2 Viewer"), nullptr);
  EXPECT_EQ(parentLog.messages.back(), WM_DESTROY) << "nothing after WM_DESTROY";
  EXPECT_EQ(childLog.messages.back(), WM_DESTROY);
}

// The example exchange: the panel asks the editor for data with its own handle; the editor
// answers with WM_COPYDATA to that handle; the panel sees a copy while it handles it.
LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This equals WM_USER + 1031, the request the test sends. The reply carries the editor's handle
  // in wParam and sizeof payload - 1 = 9 - 1 = 8 bytes, leaving out the literal's terminating
  // zero.
  if (message == WM_USER + 1000 + 31) {  // a request: lParam is the reply window
    const char payload[] = "\x01\x00\x00\x00mesh";
    COPYDATASTRUCT answer;
    answer.dwData = 0x5342342;
    answer.cbData = sizeof payload - 1;
    answer.lpData = const_cast<char*>(payload);
    SendMessageA(reinterpret_cast<HWND>(lParam), WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                 reinterpret_cast<LPARAM>(&answer));
    // Once the synchronous send returns, the sender's buffer is checked byte for byte against its
    // original contents.
    EXPECT_EQ(std::memcmp(payload, "\x01\x00\x00\x00mesh", 8), 0) << "the sender's data is left alone";
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DesktopTest, CopyDataRoundTripBetweenTwoWindows) {
  Log panelLog;
  const HWND panel = LoggedWindow("Panel", "", panelLog);
  CreateDesktopWindow("QNDuvovuz", "", EditorProc);
  // Finds the editor by class name, so this also checks the lookup of the window just created.
  const HWND editor = FindWindowA("QNDuvovuz", nullptr);
  ASSERT_NE(editor, nullptr);
  // The editor replies inside this call, so the payload is already logged when it returns.
  SendMessageA(editor, WM_USER + 1031, 0, reinterpret_cast<LPARAM>(panel));
  ASSERT_EQ(panelLog.payloads.size(), 1u);
  EXPECT_EQ(panelLog.tags[0], 0x5342342u);
  EXPECT_EQ(panelLog.payloads[0], std::string("\x01\x00\x00\x00mesh", 8));

  COPYDATASTRUCT request;
  const char text[] = "progress";
  request.dwData = 0x2342344;
  // Here the terminating zero counts ("progress" is 8 characters plus 1), so the logged payload is
  // 9 bytes long.
  request.cbData = sizeof text;
  request.lpData = const_cast<char*>(text);
  SendMessageA(panel, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  EXPECT_NE(panelLog.payloadAddress, text) << "the receiver gets a copy";
  EXPECT_EQ(panelLog.payloads[1], std::string(text, sizeof text));
  request.cbData = 0;  // an empty payload arrives as no data
  SendMessageA(panel, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  // With cbData zero the receiver sees a null lpData and logs an empty payload.
  EXPECT_EQ(panelLog.payloadAddress, nullptr);
  EXPECT_EQ(panelLog.payloads[2], "");
  EXPECT_FALSE(PostMessageA(panel, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request))) << "sent only";
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
}

// Hooks record what they see in this test-owned list.
std::vector<std::pair<int, WPARAM>>* hookSeen = nullptr;
// The handle ChainingHook passes on to CallNextHookEx; it is set by the chaining test and cleared
// in TearDown.
HHOOK newerHook = nullptr;

// Keeps the code as given and returns 0, so the change goes ahead. It never calls CallNextHookEx,
// so older hooks are not reached through it.
LRESULT CALLBACK RecordingHook(int code, WPARAM wParam, LPARAM) {
  if (hookSeen) hookSeen->emplace_back(code, wParam);
  return 0;
}

// Records the negated code so its entries can be told apart from RecordingHook's in seen_, then
// passes the call on.
LRESULT CALLBACK ChainingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (hookSeen) hookSeen->emplace_back(-code, wParam);
  return CallNextHookEx(newerHook, code, wParam, lParam);
}

// A nonzero return for HCBT_SETFOCUS cancels the focus change; every other code is let through.
LRESULT CALLBACK BlockingHook(int code, WPARAM, LPARAM) { return code == HCBT_SETFOCUS ? 1 : 0; }

class HookTest : public DesktopTest {
protected:
  // hookSeen is pointed at seen_ only after the base setup and is cleared before the base
  // teardown. A hook running outside the test therefore records nothing.
  void SetUp() override {
    DesktopTest::SetUp();
    hookSeen = &seen_;
  }
  void TearDown() override {
    hookSeen = nullptr;
    newerHook = nullptr;
    DesktopTest::TearDown();
  }
  // Keeps only the focus entries from either hook, dropping other CBT codes such as activation.
  std::vector<std::pair<int, WPARAM>> Focus() {
    std::vector<std::pair<int, WPARAM>> out;
    for (const auto& e : seen_)
      if (e.first == HCBT_SETFOCUS || e.first == -HCBT_SETFOCUS) out.push_back(e);
    return out;
  }
  std::vector<std::pair<int, WPARAM>> seen_;
};

TEST_F(HookTest, CbtHookSeesAFocusChange) {
  Log log;
  const HWND window = LoggedWindow("Host", "", log);
  const HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window,
                                     reinterpret_cast<HMENU>(1152), nullptr, nullptr);
  const HHOOK hook = SetWindowsHookExA(WH_CBT, RecordingHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // Nothing had focus before, so the previous focus returned is null.
  EXPECT_EQ(SetFocus(field), nullptr);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_EQ(GetActiveWindow(), window) << "focus activates the top-level window";
  EXPECT_EQ(Focus(), (std::vector<std::pair<int, WPARAM>>{{HCBT_SETFOCUS, reinterpret_cast<WPARAM>(field)}}));
  ASSERT_TRUE(UnhookWindowsHookEx(hook));
  // A second unhook of the same handle fails.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  SetFocus(window);
  // Still one entry: the focus change after unhooking added nothing.
  EXPECT_EQ(Focus().size(), 1u) << "a removed hook sees nothing";
}

TEST_F(HookTest, NewestHookFirstAndOnlyThroughCallNextHookExFurther) {
  const HWND window = CreateDesktopWindow("Host", "", nullptr);
  SetWindowsHookExA(WH_CBT, RecordingHook, nullptr, GetCurrentThreadId());
  newerHook = SetWindowsHookExA(WH_CBT, ChainingHook, nullptr, GetCurrentThreadId());
  SetFocus(window);
  const auto w = reinterpret_cast<WPARAM>(window);
  // ChainingHook, installed last, runs first and records the negated code. Its CallNextHookEx then
  // reaches RecordingHook.
  EXPECT_EQ(Focus(), (std::vector<std::pair<int, WPARAM>>{{-HCBT_SETFOCUS, w}, {HCBT_SETFOCUS, w}}));
  // This RecordingHook is now the newest and does not chain, so the older hooks are skipped.
  SetWindowsHookExA(WH_CBT, RecordingHook, nullptr, GetCurrentThreadId());  // does not chain
  seen_.clear();
  SetFocus(nullptr);
  // Removing the focus reports a window handle of 0.
  EXPECT_EQ(Focus(), (std::vector<std::pair<int, WPARAM>>{{HCBT_SETFOCUS, 0}}));
}

TEST_F(HookTest, HooksOfAnotherThreadSeeNothingAndABlockingHookStopsTheChange) {
  const HWND window = CreateDesktopWindow("Host", "", nullptr);
  DWORD otherThread = 0;
  // The id of a thread that has already ended, used only as a hook target other than this thread.
  std::thread([&] { otherThread = GetCurrentThreadId(); }).join();
  ASSERT_NE(otherThread, GetCurrentThreadId());
  SetWindowsHookExA(WH_CBT, RecordingHook, nullptr, otherThread);
  SetFocus(window);
  EXPECT_TRUE(Focus().empty());
  // Clears the focus first, so the check below shows the blocked change rather than a leftover
  // focus.
  SetFocus(nullptr);
  SetWindowsHookExA(WH_CBT, BlockingHook, nullptr, GetCurrentThreadId());
  EXPECT_EQ(SetFocus(window), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(DesktopTest, ActiveWindowFollowsActivationAndDestruction) {
  const HWND host = CreateDesktopWindow("Host", "", nullptr);
  const HWND tool = CreateDesktopWindow("Tool", "", nullptr, host);
  // Creating windows does not activate any of them.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(SetActiveWindow(host), nullptr);
  EXPECT_EQ(GetActiveWindow(), host);
  SetActiveWindow(tool);
  EXPECT_EQ(GetActiveWindow(), host) << "a child activates its top-level window";
  // An owned popup, unlike the child tool, becomes the active window itself.
  const HWND popup = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
  SetActiveWindow(popup);
  EXPECT_EQ(GetActiveWindow(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), host) << "the owner becomes active again";
}

TEST_F(DesktopTest, WindowTextPositionAndFlags) {
  const HWND w = CreateDesktopWindow("W", "first", nullptr);
  char buffer[4];
  // The 4-byte buffer holds 3 characters and the terminator; the return counts the characters
  // copied.
  EXPECT_EQ(GetWindowTextA(w, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "fir");
  ASSERT_TRUE(SetWindowTextA(w, "TZ2 Export,  Build: x"));
  // The length leaves out the terminator: 3 + 1 + 7 + 2 + 6 + 1 + 1 = 21.
  EXPECT_EQ(GetWindowTextLengthA(w), 21);
  // Sets the size with the position left unchanged; MoveWindow then sets the position and repeats
  // the same size.
  SetWindowPos(w, nullptr, 0, 0, 450, 290, SWP_NOMOVE | SWP_NOZORDER);
  MoveWindow(w, 10, 20, 450, 290, TRUE);
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 450);
  EXPECT_EQ(r.bottom - r.top, 290);
  // EnableWindow returns whether the window was disabled before, and it started enabled.
  EXPECT_FALSE(EnableWindow(w, FALSE));
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, TRUE)) << "was disabled";
  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(DesktopTest, ResetDesktopLeavesNothingBehind) {
  const HWND w = CreateDesktopWindow("W", "", nullptr);
  SetFocus(w);
  PostMessageA(w, WM_USER, 0, 0);
  // Thread id 0 puts this hook beyond the current thread, yet the reset still removes it, as the
  // final focus check shows.
  SetWindowsHookExA(WH_CBT, BlockingHook, nullptr, 0);
  ResetDesktop();
  EXPECT_TRUE(DesktopWindows().empty());
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(PendingMessageCount(), 0u);
  const HWND fresh = CreateDesktopWindow("W", "", nullptr);
  // The handle freed by the reset is not given out again right away.
  EXPECT_NE(fresh, w);
  EXPECT_EQ(SetFocus(fresh), nullptr);
  EXPECT_EQ(GetFocus(), fresh) << "the blocking hook is gone";
}

}  // namespace
