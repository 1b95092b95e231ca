// MeshSender: the scene side of the level editor exchange. It turns the host selection into
// the meshes stream and sends it to the editor, sends the editor's requests (faces, objects,
// lighting mesh, progress text, start test), and turns the editor's answers into scene nodes
// with triangle meshes and Multi/Sub-Object materials.
//
// Sending: the editor's windows are looked up by class at every send; a missing one gets
// "Unable to find DUVOVUZ window." and nothing is sent (MeshSender.cpp).
// Receiving: each answer is read whole by the payload readers (exchange/Payloads.h) before
// anything is built; a payload that does not hold what it says gets "Got invalid data.
// Possible incompatible version of plugin." and leaves the scene as it was (MeshReceive.cpp).
#pragma once

#include <string>

#include "platform/Windows.h"

class Interface;

namespace qnexchange {

class MeshSender {
 public:
  explicit MeshSender(Interface* ip) : ip_(ip) {}

  // Exchange 1 ("To  Duvovuz"): the selected geometry as one meshes stream, with the panel as
  // the reply window; with the panel's "and delete" box ticked every node sent is deleted,
  // one undo record "Transfer" each.
  void SendSelection(HWND panel);
  // Exchange 2: LE_REQUEST_FACES with the flags (bit 0: "and delete").
  void RequestFaces(HWND panel, WPARAM flags);
  // Exchange 3: LE_REQUEST_OBJECTS.
  void RequestObjects(HWND panel);
  // Exchange 4: CD_REQUEST_LIGHTING_MESH naming the reply window.
  void RequestLightingMesh(HWND reply);
  // Exchange 5: CD_PROGRESS_TEXT with the low 16 bits of the panel handle (0 without panel).
  void SendProgressText(HWND panel, const std::string& text);
  // Exchange 6: LE_START_TEST posted, then a pause of 1000 ms.
  void StartTest();

  // Readers of the editor's answers; invalid data is reported in a box owned by the panel.
  void ReceiveFaces(HWND panel, const COPYDATASTRUCT& data);
  // True when the stream was read to its CHUNK_END.
  bool ReceiveLightingMesh(HWND panel, const COPYDATASTRUCT& data);
  void ReceiveObjects(HWND panel, const COPYDATASTRUCT& data);

 private:
  Interface* ip_;
};

// The module's one MeshSender, holding the host's core interface.
MeshSender& TheMeshSender();

// Message texts.
inline constexpr char kNoEditorWindow[] = "Unable to find DUVOVUZ window.";
inline constexpr char kInvalidData[] = "Got invalid data. Possible incompatible version of plugin.";
inline constexpr char kErrorCaption[] = "Error";

}  // namespace qnexchange
