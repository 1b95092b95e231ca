// Receiving from the level editor: the three readers turn checked payloads into scene nodes.
//
// - Editor faces: one node "Duvovuz mesh" whose faces own their three vertices, with a
//   Multi/Sub-Object material of the received materials (diffuse bitmaps); it becomes the
//   selection (undo record "Select").
// - Chunk streams (lighting mesh, editor objects): one node per mesh chunk, named by the
//   chunk, with two map channels and the corner normals; material tables before the meshes
//   make the Multi/Sub-Object material they use. Sub-materials 0 and 1 are the presets
//   (the lighting mesh takes them from the "PresetMaterial" node's two-slot material, else a
//   grey "default50"; the objects get "default80"); table record i is sub-material i + 2.
//
// The payload is read whole first (exchange/Payloads.h): a payload that does not hold what it
// says is refused before any node or material is made.
#include <string>
#include <vector>

#include "exchange/MeshSender.h"
#include "exchange/Payloads.h"
#include "exchange/Protocol.h"
#include "host/Hold.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Mtl.h"
#include "host/Object.h"

namespace qnexchange {
namespace {

// Shading values of the materials the readers make (all at time 0).
struct MaterialPreset {
  Color ambient, diffuse, specular;
  float shininess = 0.0f, shininessStrength = 0.0f;
};
constexpr MaterialPreset kReceivedMaterial{{0.7, 0.7, 0.7}, {0.7, 0.7, 0.7}, {1.0, 1.0, 1.0}, 0.1f, 0.1f};
constexpr MaterialPreset kDefault50{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}, 0.0f, 0.0f};
constexpr MaterialPreset kDefault80{{0.7, 0.7, 0.7}, {0.7, 0.7, 0.7}, {0.0, 0.0, 0.0}, 0.0f, 0.0f};

// Normals of one face whose dot products fall below this are not smooth with each other.
constexpr float kSmoothCosine = 0.99f;

StdMat* NewMaterial(const std::string& name, const MaterialPreset& preset) {
  StdMat* m = NewDefaultStdMat();
  m->SetName(name);
  m->SetAmbient(preset.ambient, 0);
  m->SetDiffuse(preset.diffuse, 0);
  m->SetSpecular(preset.specular, 0);
  m->SetShininess(preset.shininess, 0);
  m->SetShinStr(preset.shininessStrength, 0);
  m->SetTwoSided(FALSE);
  return m;
}

BitmapTex* NewBitmap(const std::string& file) {
  BitmapTex* t = NewDefaultBitmapTex();
  t->SetMapName(file.c_str());
  return t;
}

// Alpha from the file's alpha channel, used as mono; filtering off unless kept.
void UseAlphaChannel(BitmapTex* t, bool keepFiltering) {
  t->SetAlphaSource(ALPHA_FILE);
  t->SetAlphaAsMono(TRUE);
  if (!keepFiltering) t->SetFilterType(FILTER_NADA);
}

// Puts the map in the slot and shows it in the viewports.
void ShowMap(Mtl* m, int slot, Texmap* t) {
  m->SetSubTexmap(slot, t);
  m->SetActiveTexmap(t);
  m->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED);
}

Point3 ToPoint(const Vec3& v) { return {v.x, v.y, v.z}; }

// Face f on vertices of its own (3f, 3f + 1, 3f + 2) with every edge visible.
Face& OwnVerticesFace(Mesh& mesh, int f) {
  Face& face = mesh.faces[static_cast<size_t>(f)];
  const DWORD v0 = static_cast<DWORD>(3 * f);
  face.setVerts(v0, v0 + 1, v0 + 2);
  face.setEdgeVisFlags(true, true, true);
  return face;
}

// Finishes a built mesh and puts it in the scene as a new node; null (the object destroyed)
// when the host makes no node.
INode* AddMeshNode(Interface* ip, TriObject* obj) {
  Mesh& mesh = obj->GetMesh();
  mesh.buildNormals();
  mesh.buildBoundingBox();
  mesh.InvalidateEdgeList();
  INode* node = ip->CreateObjectNode(obj);
  if (node == nullptr) obj->DeleteMe();
  return node;
}

void RefuseInvalidData(HWND panel, const char* what, const PayloadError& error) {
  OutputDebugStringA(("QNExchange: " + std::string(what) + " refused, " + FormatPayloadError(error) + "\n").c_str());
  MessageBoxA(panel, kInvalidData, kErrorCaption, MB_ICONEXCLAMATION);
}

const std::uint8_t* Bytes(const COPYDATASTRUCT& data) { return static_cast<const std::uint8_t*>(data.lpData); }

// The Multi/Sub-Object material a chunk stream's meshes take, and its table's size K.
struct ChunkMaterials {
  Mtl* multi = nullptr;
  int count = 0;
};

// Preset table: sub-materials 0 and 1 from the "PresetMaterial" node's two-slot material
// (the scene's material is left as it is: the table extends a copy of it), else "default50";
// record i is a copy of sub-material 0 showing the record's texture as opacity map.
ChunkMaterials BuildPresetTable(Interface* ip, const Chunk& chunk) {
  const int k = static_cast<int>(chunk.records.size());
  INode* presetNode = ip->GetINodeByName("PresetMaterial");
  Mtl* preset = presetNode != nullptr ? presetNode->GetMtl() : nullptr;
  MultiMtl* multi = nullptr;
  if (preset != nullptr && preset->ClassID() == MULTI_MATERIAL_CLASS_ID && preset->NumSubMtls() == 2) {
    multi = static_cast<MultiMtl*>(preset->CloneMtl());
  } else {
    multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(2);
    StdMat* grey = NewMaterial("default50", kDefault50);
    multi->SetSubMtl(0, grey);
    multi->SetSubMtl(1, grey);
  }
  multi->SetNumSubMtls(k + 2);
  for (int i = 0; i < k; ++i) {
    const TableRecord& record = chunk.records[static_cast<size_t>(i)];
    Mtl* source = multi->GetSubMtl(0);
    if (source == nullptr) {
      assert1(__LINE__, "meshsender");
      continue;
    }
    // The copy shows one material's maps: a nested Multi/Sub-Object gives its first slot.
    while (source->NumSubMtls() > 0 && source->GetSubMtl(0) != nullptr) source = source->GetSubMtl(0);
    Mtl* copy = source->CloneMtl();
    BitmapTex* texture = NewBitmap(record.texture);
    UseAlphaChannel(texture, (record.flags & kPresetKeepsFiltering) != 0);
    ShowMap(copy, ID_OP, texture);
    multi->SetSubMtl(i + 2, copy);
  }
  return {multi, k};
}

// Material table: "default80" as sub-materials 0 and 1, record i a received material with
// its diffuse bitmap (also the opacity map, alpha from the file, when its flags say so).
ChunkMaterials BuildMaterialTable(const Chunk& chunk) {
  const int k = static_cast<int>(chunk.records.size());
  MultiMtl* multi = NewDefaultMultiMtl();
  multi->SetNumSubMtls(k + 2);
  StdMat* grey = NewMaterial("default80", kDefault80);
  multi->SetSubMtl(0, grey);
  multi->SetSubMtl(1, grey);
  for (int i = 0; i < k; ++i) {
    const TableRecord& record = chunk.records[static_cast<size_t>(i)];
    StdMat* m = NewMaterial(record.name, kReceivedMaterial);
    BitmapTex* texture = NewBitmap(record.texture);
    m->SetSubTexmap(ID_DI, texture);
    if (record.flags != 0) {
      m->SetSubTexmap(ID_OP, texture);
      UseAlphaChannel(texture, false);
    }
    ShowMap(m, ID_DI, texture);
    multi->SetSubMtl(i + 2, m);
  }
  return {multi, k};
}

// One mesh chunk as a node; false when the host made no object or node.
bool BuildMeshChunk(Interface* ip, const Chunk& chunk, const ChunkMaterials& materials) {
  const int faceCount = static_cast<int>(chunk.faces.size());
  TriObject* obj = CreateNewTriObject();
  if (obj == nullptr) return false;
  Mesh& mesh = obj->GetMesh();
  mesh.setNumVerts(3 * faceCount, FALSE);
  mesh.setNumFaces(faceCount, FALSE);
  for (int channel = 1; channel <= 2; ++channel) {
    mesh.setMapSupport(channel, true);
    mesh.setNumMapVerts(channel, 3 * faceCount, FALSE);
    mesh.setNumMapFaces(channel, faceCount, FALSE);
  }
  bool reported = false;
  for (int f = 0; f < faceCount; ++f) {
    const ChunkFace& in = chunk.faces[static_cast<size_t>(f)];
    const DWORD v0 = static_cast<DWORD>(3 * f);
    Face& face = OwnVerticesFace(mesh, f);
    for (int k = 0; k < 3; ++k) {
      mesh.setVert(static_cast<int>(v0) + k, ToPoint(in.positions[k]));
      mesh.setNormal(static_cast<int>(v0) + k, ToPoint(in.normals[k]));
      mesh.setMapVert(1, static_cast<int>(v0) + k, UVVert(in.uv1[k].u, in.uv1[k].v, 0.0f));
      mesh.setMapVert(2, static_cast<int>(v0) + k, UVVert(in.uv2[k].u, in.uv2[k].v, 0.0f));
    }
    mesh.mapFaces(1)[f].setTVerts(v0, v0 + 1, v0 + 2);
    mesh.mapFaces(2)[f].setTVerts(v0, v0 + 1, v0 + 2);
    const Point3 n0 = ToPoint(in.normals[0]);
    const bool smooth = DotProd(n0, ToPoint(in.normals[1])) < kSmoothCosine ||
                        DotProd(n0, ToPoint(in.normals[2])) < kSmoothCosine;
    face.setSmGroup(smooth ? 1 : 0);
    if (in.material == PRESET_SLOT_0) {
      face.setMatID(0);
    } else if (in.material == PRESET_SLOT_1) {
      face.setMatID(1);
    } else {
      // An index outside the table is reported once per mesh.
      if ((in.material < 0 || in.material >= materials.count) && !reported) {
        assert1(__LINE__, "meshsender");
        reported = true;
      }
      face.setMatID(static_cast<MtlID>(in.material + 2));
    }
  }
  INode* node = AddMeshNode(ip, obj);
  if (node == nullptr) return false;
  node->SetName(chunk.name.c_str());
  node->SetNodeTM(0, Matrix3());
  node->SetMtl(materials.multi);
  return true;
}

// Builds a read chunk stream; answers the number of mesh chunks.
int BuildChunkStream(Interface* ip, const ChunkStream& stream) {
  ChunkMaterials materials;
  int meshes = 0;
  for (const Chunk& chunk : stream.chunks) {
    if (chunk.tag == CHUNK_PRESET_MATERIALS) materials = BuildPresetTable(ip, chunk);
    if (chunk.tag == CHUNK_MATERIALS) materials = BuildMaterialTable(chunk);
    if (chunk.tag == CHUNK_MESH) {
      ++meshes;
      BuildMeshChunk(ip, chunk, materials);
    }
  }
  // A tag the stream does not allow ends the message there.
  if (!stream.stop.atEnd) assert1(__LINE__, "meshsender");
  ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL);
  return meshes;
}

}  // namespace

void MeshSender::ReceiveFaces(HWND panel, const COPYDATASTRUCT& data) {
  EditorFaces faces;
  PayloadError error;
  if (!ReadEditorFaces(Bytes(data), data.cbData, faces, error)) {
    RefuseInvalidData(panel, "editor faces", error);
    return;
  }
  if (faces.faces.empty()) {
    MessageBoxA(nullptr, "No faces selected in level editor.", kErrorCaption, MB_ICONEXCLAMATION);
    return;
  }
  const int faceCount = static_cast<int>(faces.faces.size());
  TriObject* obj = CreateNewTriObject();
  if (obj == nullptr) return;
  Mesh& mesh = obj->GetMesh();
  mesh.setNumVerts(3 * faceCount, FALSE);
  mesh.setNumTVerts(3 * faceCount, FALSE);
  mesh.setNumFaces(faceCount, FALSE);
  mesh.setNumTVFaces(faceCount, FALSE);
  for (int f = 0; f < faceCount; ++f) {
    const EditorFace& in = faces.faces[static_cast<size_t>(f)];
    Face& face = OwnVerticesFace(mesh, f);
    for (int k = 0; k < 3; ++k) mesh.setVert(3 * f + k, ToPoint(in.corners[k]));
    face.setSmGroup(in.smoothing);
    face.setMatID(in.materialId);
  }
  for (int f = 0; f < faceCount; ++f) {
    const EditorFace& in = faces.faces[static_cast<size_t>(f)];
    const DWORD v0 = static_cast<DWORD>(3 * f);
    mesh.tvFace[static_cast<size_t>(f)].setTVerts(v0, v0 + 1, v0 + 2);
    for (int k = 0; k < 3; ++k) mesh.setTVert(static_cast<int>(v0) + k, in.uv[k].u, in.uv[k].v, 0.0f);
  }
  INode* node = AddMeshNode(ip_, obj);
  if (node == nullptr) return;
  node->SetNodeTM(0, Matrix3());
  node->SetName("Duvovuz mesh");
  MultiMtl* multi = NewDefaultMultiMtl();
  multi->SetNumSubMtls(static_cast<int>(faces.materials.size()));
  for (size_t i = 0; i < faces.materials.size(); ++i) {
    StdMat* m = NewMaterial(faces.materials[i].name, kReceivedMaterial);
    ShowMap(m, ID_DI, NewBitmap(faces.materials[i].texture));
    multi->SetSubMtl(static_cast<int>(i), m);
  }
  node->SetMtl(multi);
  theHold.Begin();
  ip_->SelectNode(node, 1);
  theHold.Accept("Select");
  ip_->RedrawViews(ip_->GetTime(), REDRAW_NORMAL);
}

bool MeshSender::ReceiveLightingMesh(HWND panel, const COPYDATASTRUCT& data) {
  ChunkStream stream;
  PayloadError error;
  if (!ReadChunkStream(Bytes(data), data.cbData, ChunkStreamKind::LightingMesh, stream, error)) {
    RefuseInvalidData(panel, "lighting mesh", error);
    return false;
  }
  BuildChunkStream(ip_, stream);
  return stream.stop.atEnd;
}

void MeshSender::ReceiveObjects(HWND panel, const COPYDATASTRUCT& data) {
  ChunkStream stream;
  PayloadError error;
  if (!ReadChunkStream(Bytes(data), data.cbData, ChunkStreamKind::EditorObjects, stream, error)) {
    RefuseInvalidData(panel, "editor objects", error);
    return;
  }
  const int meshes = BuildChunkStream(ip_, stream);
  if (stream.stop.atEnd && meshes == 0)
    MessageBoxA(nullptr, "No objects selected in level editor.", kErrorCaption, MB_ICONEXCLAMATION);
}

}  // namespace qnexchange
