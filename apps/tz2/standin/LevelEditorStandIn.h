// LevelEditorStandIn: a stand-in for the engine's level editor on the standalone desktop, so
// that every exchange of the QNExchange utility runs through its real panel, its dialog
// procedure and the desktop's messages.
//
// It opens a window of class "QNDuvovuz" and, unless told not to, one of class "QNDuvovuzA".
// It answers LE_REQUEST_FACES, LE_REQUEST_OBJECTS and CD_REQUEST_LIGHTING_MESH with a
// WM_COPYDATA (CD_EDITOR_FACES, CD_EDITOR_OBJECTS, CD_LIGHTING_MESH) sent to the reply window
// the request names, carrying the payload bytes it was given; a request without a payload to
// answer with gets no answer. Like a separate program it answers later: the answer is queued
// and sent when the desktop's messages are delivered (PumpMessages, Sleep).
//
// Everything it receives is recorded in order (Received()); with a log file every message is
// also written there as one line, and with a stream file every meshes stream received
// (CD_MESHES_TO_EDITOR) is written there byte for byte.
//
//   LevelEditorStandIn editor;
//   editor.SetAnswer(qnexchange::CD_EDITOR_FACES, facesBytes);
//   PressDialogButton(panel, 1002);   // LE_REQUEST_FACES
//   PumpMessages();                   // the answer reaches the panel
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace tz2standin {

// One message the stand-in received.
struct EditorMessage {
  std::string window;        // "QNDuvovuz" or "QNDuvovuzA"
  UINT message = 0;          // LE_REQUEST_FACES, LE_START_TEST, LE_REQUEST_OBJECTS, WM_COPYDATA, ...
  std::uint32_t tag = 0;     // dwData of a WM_COPYDATA
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::string payload;       // the bytes of a WM_COPYDATA
};

struct StandInOptions {
  bool secondWindow = true;  // open "QNDuvovuzA" as well
  std::string logFile;       // one line per message received ("" for none); truncated at start
  std::string streamFile;    // the last meshes stream received ("" for none)
};

class LevelEditorStandIn {
 public:
  explicit LevelEditorStandIn(StandInOptions options = {});
  ~LevelEditorStandIn();
  LevelEditorStandIn(const LevelEditorStandIn&) = delete;
  LevelEditorStandIn& operator=(const LevelEditorStandIn&) = delete;

  // The payload answering a request: tag CD_EDITOR_FACES, CD_EDITOR_OBJECTS or
  // CD_LIGHTING_MESH.
  void SetAnswer(std::uint32_t tag, std::string bytes);
  // The same from a file; false (and the reason) when it cannot be read.
  bool LoadAnswer(std::uint32_t tag, const std::string& path, std::string& error);

  HWND MainWindow() const { return main_; }
  HWND SecondWindow() const { return second_; }
  const std::vector<EditorMessage>& Received() const { return received_; }
  // The messages of one kind (and tag, for WM_COPYDATA).
  std::vector<EditorMessage> ReceivedOf(UINT message, std::uint32_t tag = 0) const;
  // The first failure to write the log or stream file ("" when none).
  const std::string& FileError() const { return fileError_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(EditorMessage m);
  void QueueAnswer(HWND window, std::uint32_t tag, HWND reply);
  void SendQueuedAnswers();
  void Log(const std::string& line);
  void WriteFile(const std::string& path, const std::string& bytes, bool append);

  struct PendingAnswer {
    HWND from = nullptr;
    std::uint32_t tag = 0;
    HWND reply = nullptr;
  };

  StandInOptions options_;
  HWND main_ = nullptr;
  HWND second_ = nullptr;
  std::map<std::uint32_t, std::string> answers_;
  std::vector<PendingAnswer> pending_;
  std::vector<EditorMessage> received_;
  std::string fileError_;
};

// A line describing a received message, as the log file holds it.
std::string DescribeEditorMessage(const EditorMessage& m);

}  // namespace tz2standin
