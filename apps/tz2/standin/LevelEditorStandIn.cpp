// The stand-in level editor: two windows, queued answers, a record of what arrived.
#include "apps/tz2/standin/LevelEditorStandIn.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "exchange/Protocol.h"
#include "host/standalone/Cp1251.h"

namespace tz2standin {
namespace {

using namespace qnexchange;

// Posted to itself: the queued answers are due.
constexpr UINT kSendAnswers = WM_APP + 1;

std::string Hex(std::uintptr_t v) {
  char text[32];
  // Upper-case hex with a 0x prefix, e.g. 255 gives "0xFF".
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

const char* TagName(std::uint32_t tag) {
  switch (tag) {
    case CD_MESHES_TO_EDITOR: return "CD_MESHES_TO_EDITOR";
    case CD_REQUEST_LIGHTING_MESH: return "CD_REQUEST_LIGHTING_MESH";
    case CD_PROGRESS_TEXT: return "CD_PROGRESS_TEXT";
    case CD_EDITOR_FACES: return "CD_EDITOR_FACES";
    case CD_LIGHTING_MESH: return "CD_LIGHTING_MESH";
    case CD_EDITOR_OBJECTS: return "CD_EDITOR_OBJECTS";
    // Null for any other tag. DescribeEditorMessage then falls back to the dwData value, and
    // QueueAnswer and SendQueuedAnswers are only called with the three answer tags.
    default: return nullptr;
  }
}

// The reply window a lighting mesh request names (its 4-byte payload); null when the payload
// is not 4 bytes.
HWND RequestedReplyWindow(const std::string& payload) {
  if (payload.size() != 4) return nullptr;
  std::uint32_t v = 0;
  // Little-endian: byte 0 is the lowest. For example, bytes 78 56 34 12 (hex) give 0x12345678.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(payload[static_cast<size_t>(i)]);
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v));
}

}  // namespace

std::string DescribeEditorMessage(const EditorMessage& m) {
  std::string line = m.window + " ";
  switch (m.message) {
    case LE_REQUEST_FACES:
      return line + "LE_REQUEST_FACES flags=" + std::to_string(m.wParam) + " reply=" + Hex(static_cast<std::uintptr_t>(m.lParam));
    case LE_REQUEST_OBJECTS: return line + "LE_REQUEST_OBJECTS reply=" + Hex(static_cast<std::uintptr_t>(m.lParam));
    case LE_START_TEST: return line + "LE_START_TEST";
    // WM_COPYDATA leaves the switch so it can be described by its tag below.
    case WM_COPYDATA: break;
    default:
      return line + "message " + std::to_string(m.message) + " wParam=" + Hex(m.wParam) +
             " lParam=" + Hex(static_cast<std::uintptr_t>(m.lParam));
  }
  const char* name = TagName(m.tag);
  line += name != nullptr ? std::string(name) : "WM_COPYDATA dwData=" + Hex(m.tag);
  if (m.tag == CD_PROGRESS_TEXT) {
    // The text ends at the first NUL; with no NUL, find gives npos and the whole payload is used.
    const std::string text = m.payload.substr(0, m.payload.find('\0'));
    return line + " wParam=" + Hex(m.wParam) + " \"" + Cp1251ToUtf8(text) + "\"";
  }
  // A lighting mesh request whose payload is not 4 bytes falls through to the generic byte-count
  // line.
  if (m.tag == CD_REQUEST_LIGHTING_MESH && m.payload.size() == 4)
    return line + " reply=" + Hex(reinterpret_cast<std::uintptr_t>(RequestedReplyWindow(m.payload)));
  return line + " wParam=" + Hex(m.wParam) + " " + std::to_string(m.payload.size()) + " bytes";
}

LevelEditorStandIn::LevelEditorStandIn(StandInOptions options) : options_(std::move(options)) {
  if (!options_.logFile.empty()) WriteFile(options_.logFile, "", false);
  main_ = CreateDesktopWindow(kEditorWindowClass, "Duvovuz", &LevelEditorStandIn::WindowProc);
  // The instance pointer lets the static WindowProc route messages to Handle. Messages arriving
  // before it is set go to DefWindowProcA.
  SetWindowLongPtrA(main_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (options_.secondWindow) {
    second_ = CreateDesktopWindow(kSecondEditorWindowClass, "Duvovuz", &LevelEditorStandIn::WindowProc);
    SetWindowLongPtrA(second_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

LevelEditorStandIn::~LevelEditorStandIn() {
  for (HWND window : {second_, main_})
    if (window != nullptr && IsWindow(window)) {
      // The pointer is cleared before DestroyWindow, so messages sent during destruction reach
      // DefWindowProcA and not Handle.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
}

// A later call for the same tag replaces the earlier bytes.
void LevelEditorStandIn::SetAnswer(std::uint32_t tag, std::string bytes) { answers_[tag] = std::move(bytes); }

bool LevelEditorStandIn::LoadAnswer(std::uint32_t tag, const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  SetAnswer(tag, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  return true;
}

std::vector<EditorMessage> LevelEditorStandIn::ReceivedOf(UINT message, std::uint32_t tag) const {
  std::vector<EditorMessage> out;
  for (const EditorMessage& m : received_)
    if (m.message == message && (message != WM_COPYDATA || m.tag == tag)) out.push_back(m);
  return out;
}

LRESULT CALLBACK LevelEditorStandIn::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<LevelEditorStandIn*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(window, message, wParam, lParam);
}

LRESULT LevelEditorStandIn::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The self-posted trigger is handled first and is never recorded.
  if (message == kSendAnswers) {
    SendQueuedAnswers();
    return 0;
  }
  // Only WM_COPYDATA and messages at WM_USER or above are recorded. System messages get default
  // handling.
  if (message != WM_COPYDATA && message < WM_USER) return DefWindowProcA(window, message, wParam, lParam);
  EditorMessage m;
  // Any window other than main_ is reported as the second class.
  m.window = window == main_ ? kEditorWindowClass : kSecondEditorWindowClass;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data != nullptr) {
      m.tag = static_cast<std::uint32_t>(data->dwData);
      // The payload is copied because WM_COPYDATA data is valid only while the message is being
      // processed.
      if (data->lpData != nullptr) m.payload.assign(static_cast<const char*>(data->lpData), data->cbData);
    }
  }
  Record(m);
  // LE requests name their reply window in lParam; the lighting mesh request names it in its
  // payload.
  if (message == LE_REQUEST_FACES) QueueAnswer(window, CD_EDITOR_FACES, reinterpret_cast<HWND>(lParam));
  if (message == LE_REQUEST_OBJECTS) QueueAnswer(window, CD_EDITOR_OBJECTS, reinterpret_cast<HWND>(lParam));
  if (message == WM_COPYDATA && m.tag == CD_REQUEST_LIGHTING_MESH)
    QueueAnswer(window, CD_LIGHTING_MESH, RequestedReplyWindow(m.payload));
  if (message == WM_COPYDATA && m.tag == CD_MESHES_TO_EDITOR && !options_.streamFile.empty())
    WriteFile(options_.streamFile, m.payload, false);
  // TRUE tells a WM_COPYDATA sender that the data was processed.
  return message == WM_COPYDATA ? TRUE : 0;
}

void LevelEditorStandIn::Record(EditorMessage m) {
  Log(DescribeEditorMessage(m));
  received_.push_back(std::move(m));
}

void LevelEditorStandIn::QueueAnswer(HWND window, std::uint32_t tag, HWND reply) {
  // With no bytes set for the tag, the request is logged and dropped, and nothing is queued.
  if (!answers_.count(tag)) {
    Log(std::string(window == main_ ? kEditorWindowClass : kSecondEditorWindowClass) + " has no " + TagName(tag) +
        " payload to answer with");
    return;
  }
  pending_.push_back({window, tag, reply});
  // Posting instead of sending defers the answer until messages are pumped, so the requester's own
  // send returns first.
  PostMessageA(window, kSendAnswers, 0, 0);
}

void LevelEditorStandIn::SendQueuedAnswers() {
  // The queue is taken whole before sending, so an answer queued during a SendMessageA below joins
  // a fresh pending_ served by its own post. clear() is needed because a moved-from vector's state
  // is unspecified.
  const std::vector<PendingAnswer> due = std::move(pending_);
  pending_.clear();
  for (const PendingAnswer& a : due) {
    const std::string& bytes = answers_[a.tag];
    Log(std::string(a.from == main_ ? kEditorWindowClass : kSecondEditorWindowClass) + " answers " + TagName(a.tag) +
        " " + std::to_string(bytes.size()) + " bytes to " + Hex(reinterpret_cast<std::uintptr_t>(a.reply)));
    COPYDATASTRUCT data;
    data.dwData = a.tag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    // wParam names the answering window. SendMessageA returns only after the reply window has
    // handled the message, so data and bytes outlive its use.
    SendMessageA(a.reply, WM_COPYDATA, reinterpret_cast<WPARAM>(a.from), reinterpret_cast<LPARAM>(&data));
  }
}

void LevelEditorStandIn::Log(const std::string& line) {
  if (!options_.logFile.empty()) WriteFile(options_.logFile, line + "\n", true);
}

void LevelEditorStandIn::WriteFile(const std::string& path, const std::string& bytes, bool append) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << bytes;
  out.flush();
  // Only the first failure is kept; later writes still go ahead.
  if (!out && fileError_.empty()) fileError_ = path + ": cannot be written";
}

}  // namespace tz2standin
