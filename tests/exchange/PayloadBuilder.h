// Test payloads of the level editor exchange, written field by field as the layouts say:
// little-endian fields, strings ended by NUL. `FacesFromMeshesStream` turns a meshes stream
// the utility sent into the editor faces payload an editor would send back for the same
// triangles (host coordinates, texture corners as the host keeps them).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/Payloads.h"
#include "exchange/Protocol.h"

namespace payload {

using namespace qnexchange;

class Bytes {
 public:
  Bytes& U8(std::uint8_t v) { return Raw(&v, 1); }
  Bytes& U16(std::uint16_t v) { return Le(v, 2); }
  Bytes& U32(std::uint32_t v) { return Le(v, 4); }
  Bytes& I32(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
  Bytes& F32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Bytes& Str(const std::string& s) { return Raw(s.c_str(), s.size() + 1); }
  Bytes& Point(const Vec3& p) { return F32(p.x).F32(p.y).F32(p.z); }
  Bytes& Corner(const Uv& t) { return F32(t.u).F32(t.v); }
  Bytes& Raw(const void* p, std::size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  Bytes& Append(const std::string& more) { return Raw(more.data(), more.size()); }
  const std::string& str() const { return bytes_; }
  operator const std::string&() const { return bytes_; }  // NOLINT

 private:
  Bytes& Le(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return *this;
  }
  std::string bytes_;
};

inline std::string EditorFacesPayload(const std::vector<EditorFace>& faces, const std::vector<EditorMaterial>& materials) {
  Bytes b;
  b.U16(static_cast<std::uint16_t>(faces.size()));
  for (const EditorFace& f : faces) {
    for (const Vec3& p : f.corners) b.Point(p);
    b.U32(f.smoothing).U16(f.materialId);
  }
  for (const EditorFace& f : faces)
    for (const Uv& t : f.uv) b.Corner(t);
  b.I32(static_cast<std::int32_t>(materials.size()));
  for (const EditorMaterial& m : materials) b.Str(m.name).Str(m.texture);
  return b.str();
}

// Chunks of a chunk stream; concatenate them and end with End().
inline std::string MeshChunk(const std::string& name, const std::vector<ChunkFace>& faces) {
  Bytes b;
  b.I32(CHUNK_MESH).Str(name).I32(static_cast<std::int32_t>(faces.size()));
  for (const ChunkFace& f : faces) {
    for (const Vec3& p : f.positions) b.Point(p);
    for (const Vec3& n : f.normals) b.Point(n);
    for (const Uv& t : f.uv1) b.Corner(t);
    for (const Uv& t : f.uv2) b.Corner(t);
    b.I32(f.material);
  }
  return b.str();
}
inline std::string PresetTable(const std::vector<TableRecord>& records) {
  Bytes b;
  b.I32(CHUNK_PRESET_MATERIALS).I32(static_cast<std::int32_t>(records.size()));
  for (const TableRecord& r : records) b.U8(r.flags).Str(r.texture);
  return b.str();
}
inline std::string MaterialTable(const std::vector<TableRecord>& records) {
  Bytes b;
  b.I32(CHUNK_MATERIALS).I32(static_cast<std::int32_t>(records.size()));
  for (const TableRecord& r : records) b.Str(r.name).U8(r.flags).Str(r.texture);
  return b.str();
}
inline std::string End() { return Bytes().I32(CHUNK_END).str(); }

// A face of a mesh chunk: the triangle (0,0,0) (1,0,0) (0,1,0) with the given normals and
// material index.
inline ChunkFace UnitChunkFace(std::int32_t material, Vec3 n0 = {0, 0, 1}, Vec3 n1 = {0, 0, 1}, Vec3 n2 = {0, 0, 1}) {
  ChunkFace f;
  f.positions[1] = {1, 0, 0};
  f.positions[2] = {0, 1, 0};
  f.normals[0] = n0;
  f.normals[1] = n1;
  f.normals[2] = n2;
  f.uv1[1] = {1, 0};
  f.uv1[2] = {0, 1};
  f.uv2[0] = {0.5f, 0.5f};
  f.material = material;
  return f;
}

// The editor's answer for the triangles a meshes stream carries: corners back from x, z, y to
// host x, y, z, texture corners from u, 1 − v back to u, v, smoothed faces in group 1, the
// sub-material index as material ID, one material per name of the first object.
inline std::string FacesFromMeshesStream(const MeshesStream& stream) {
  std::vector<EditorFace> faces;
  std::vector<EditorMaterial> materials;
  for (const SentObject& o : stream.objects) {
    if (materials.empty())
      for (const std::string& name : o.materials) materials.push_back({name, name + ".tga"});
    for (const SentFace& s : o.faces) {
      EditorFace f;
      for (int k = 0; k < 3; ++k) {
        f.corners[k] = {s.corners[k].x, s.corners[k].z, s.corners[k].y};
        f.uv[k] = {s.uv[k].u, 1.0f - s.uv[k].v};
      }
      f.smoothing = s.smoothed;
      f.materialId = static_cast<std::uint16_t>(s.material);
      faces.push_back(f);
    }
  }
  return EditorFacesPayload(faces, materials);
}

}  // namespace payload
