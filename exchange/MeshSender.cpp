// Sending to the level editor: the meshes stream built from the selection, and the requests.
//
// Each selected geometric node becomes one object record (several when its mesh has more
// faces than a 16-bit count holds): its material names, then every face's three corners in
// world space written x, z, y (corner order 2, 1, 0 for a mirrored node), the face's
// sub-material index and smoothed flag, then the texture corners u, 1 − v. The selection is
// taken once before the walk, so deleting sent nodes cannot make the walk skip or repeat one.
#include "exchange/MeshSender.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "collect/ByteStream.h"
#include "exchange/ExchangeModule.h"
#include "exchange/Protocol.h"
#include "host/Hold.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Mtl.h"
#include "host/Object.h"

namespace qnexchange {
namespace {

// The material names an object record lists, and how face material IDs map onto them.
struct MaterialNames {
  std::vector<std::string> names;
  int subCount = 0;  // 0: every face gets index 0
};

MaterialNames NamesOf(Mtl* mtl) {
  MaterialNames out;
  if (mtl == nullptr) {
    out.names = {"Default"};
  } else if (mtl->NumSubMtls() == 0) {
    out.names = {mtl->GetName().data()};
  } else {
    out.subCount = mtl->NumSubMtls();
    for (int i = 0; i < out.subCount; ++i) {
      Mtl* sub = mtl->GetSubMtl(i);
      out.names.emplace_back(sub != nullptr ? sub->GetName().data() : "undefined");
    }
  }
  return out;
}

void WriteString(ByteStream& s, const std::string& text) {
  WriteBytes(s, text.c_str(), static_cast<std::uint32_t>(std::strlen(text.c_str())) + 1);
}

// One or more object records for a mesh: at most 65535 faces each, every record with the
// same material names.
void WriteObjectRecords(ByteStream& s, const Mesh& mesh, const Matrix3& tm, bool mirrored, const MaterialNames& mtl) {
  static constexpr int kCornerOrder[2][3] = {{0, 1, 2}, {2, 1, 0}};
  const int* order = kCornerOrder[mirrored ? 1 : 0];
  const int faceCount = mesh.getNumFaces();
  const bool textured = mesh.getNumTVerts() > 0;
  int first = 0;
  do {
    const int n = std::min<int>(faceCount - first, static_cast<int>(kMaxFacesPerObjectRecord));
    WriteU16(s, kObjectMarker);
    WriteI32(s, static_cast<std::int32_t>(mtl.names.size()));
    for (const std::string& name : mtl.names) WriteString(s, name);
    WriteU16(s, static_cast<std::uint16_t>(n));
    for (int f = first; f < first + n; ++f) {
      const Face& face = mesh.faces[static_cast<size_t>(f)];
      for (int k = 0; k < 3; ++k) {
        const Point3 p = tm.PointTransform(mesh.getVert(static_cast<int>(face.v[order[k]])));
        WriteF32(s, p.x);
        WriteF32(s, p.z);
        WriteF32(s, p.y);
      }
      WriteI32(s, mtl.subCount > 0 ? static_cast<std::int32_t>((face.getMatID() & 0xFFFF) % mtl.subCount) : 0);
      WriteU8(s, face.getSmGroup() != 0 ? 1 : 0);
    }
    for (int f = first; f < first + n; ++f) {
      const bool hasTFace = textured && static_cast<size_t>(f) < mesh.tvFace.size();
      for (int k = 0; k < 3; ++k) {
        const DWORD t = hasTFace ? mesh.tvFace[static_cast<size_t>(f)].t[order[k]] : 0;
        const bool valid = hasTFace && t < static_cast<DWORD>(mesh.getNumTVerts());
        const UVVert uv = valid ? mesh.getTVert(static_cast<int>(t)) : UVVert();
        WriteF32(s, valid ? uv.x : 0.0f);
        WriteF32(s, valid ? 1.0f - uv.y : 0.0f);
      }
    }
    first += n;
  } while (first < faceCount);
}

// Writes a node's object records; false when the node is no geometry or gives no triangle
// mesh (it is then neither sent nor deleted).
bool WriteNode(ByteStream& s, INode* node) {
  Object* obj = node->EvalWorldState(0, TRUE).obj;
  if (obj == nullptr || obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return false;
  const Matrix3 tm = node->GetObjectTM(0);
  const bool mirrored = DotProd(CrossProd(tm.GetRow(0), tm.GetRow(1)), tm.GetRow(2)) < 0.0f;
  if (!obj->CanConvertToType(triObjectClassID)) return false;
  auto* tri = static_cast<TriObject*>(obj->ConvertToType(0, triObjectClassID));
  if (tri == nullptr) return false;
  Mesh& mesh = tri->GetMesh();
  mesh.buildNormals();
  WriteObjectRecords(s, mesh, tm, mirrored, NamesOf(node->GetMtl()));
  if (tri != obj) tri->DeleteMe();
  return true;
}

// The editor window of that class, or null after "Unable to find DUVOVUZ window." (owned by
// owner).
HWND FindEditorWindow(const char* className, HWND owner) {
  HWND editor = FindWindowA(className, nullptr);
  if (editor == nullptr) MessageBoxA(owner, kNoEditorWindow, kErrorCaption, MB_ICONEXCLAMATION);
  return editor;
}

void SendCopyData(HWND to, WPARAM wParam, std::uint32_t tag, const void* bytes, std::uint32_t size) {
  COPYDATASTRUCT data;
  data.dwData = tag;
  data.cbData = size;
  data.lpData = const_cast<void*>(bytes);
  SendMessageA(to, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data));
}

}  // namespace

MeshSender& TheMeshSender() {
  static MeshSender sender(GetCOREInterface());
  return sender;
}

void MeshSender::SendSelection(HWND panel) {
  HWND editor = FindEditorWindow(kEditorWindowClass, panel);
  if (editor == nullptr) return;
  ByteStream stream(10000, 10000);
  WriteU16(stream, MESH_STREAM_SIGNATURE);
  const int count = ip_->GetSelNodeCount();
  if (count == 0) {
    MessageBoxA(panel, "Nothing selected.", kErrorCaption, MB_ICONEXCLAMATION);
    return;
  }
  std::vector<INode*> selection;
  for (int i = 0; i < count; ++i) selection.push_back(ip_->GetSelNode(i));
  const bool andDelete = IsDlgButtonChecked(panel, IDC_AND_DELETE) == BST_CHECKED;
  for (INode* node : selection) {
    if (node == nullptr || !WriteNode(stream, node)) continue;
    if (andDelete) {
      theHold.Begin();
      ip_->DeleteNode(node);
      theHold.Accept("Transfer");
    }
  }
  WriteU16(stream, kEndMarker);
  SendCopyData(editor, reinterpret_cast<WPARAM>(panel), CD_MESHES_TO_EDITOR, stream.Buffer(), stream.Size());
}

void MeshSender::RequestFaces(HWND panel, WPARAM flags) {
  if (HWND editor = FindEditorWindow(kEditorWindowClass, panel))
    SendMessageA(editor, LE_REQUEST_FACES, flags, reinterpret_cast<LPARAM>(panel));
}

void MeshSender::RequestObjects(HWND panel) {
  if (HWND editor = FindEditorWindow(kEditorWindowClass, panel))
    SendMessageA(editor, LE_REQUEST_OBJECTS, 0, reinterpret_cast<LPARAM>(panel));
}

void MeshSender::RequestLightingMesh(HWND reply) {
  HWND editor = FindWindowA(kSecondEditorWindowClass, nullptr);
  if (editor == nullptr) editor = FindEditorWindow(kEditorWindowClass, nullptr);
  if (editor == nullptr) return;
  const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(reply));
  const std::uint8_t payload[4] = {static_cast<std::uint8_t>(handle), static_cast<std::uint8_t>(handle >> 8),
                                   static_cast<std::uint8_t>(handle >> 16), static_cast<std::uint8_t>(handle >> 24)};
  SendCopyData(editor, 0, CD_REQUEST_LIGHTING_MESH, payload, sizeof payload);
}

void MeshSender::SendProgressText(HWND panel, const std::string& text) {
  HWND editor = FindEditorWindow(kSecondEditorWindowClass, nullptr);
  if (editor == nullptr) return;
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text.c_str()));
  SendCopyData(editor, reinterpret_cast<std::uintptr_t>(panel) & 0xFFFF, CD_PROGRESS_TEXT, text.c_str(), length + 1);
}

void MeshSender::StartTest() {
  HWND editor = FindEditorWindow(kEditorWindowClass, nullptr);
  if (editor == nullptr) return;
  PostMessageA(editor, LE_START_TEST, 0, 0);
  Sleep(1000);
}

}  // namespace qnexchange
