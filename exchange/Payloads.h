// Payload readers of the level editor exchange: each checks a whole WM_COPYDATA payload
// against its length and turns it into plain records, before anything is built from it.
//
// Every field is read through one cursor that never passes the payload's end. A payload
// shorter than its counts say, a negative or absurd count, a string without its NUL inside
// the payload, or a number that is not finite makes the reader fail with the byte offset of
// the field and the reason; the caller then builds nothing. Bytes after the end of what the
// layout describes are ignored.
//
// A chunk stream may stop early: a tag that its kind of stream does not allow ends the
// reading there (the chunks before it are kept, `stop` names the tag), as the receiver
// stops reading that message.
//
// The readers use the standard library only, so they can be run on any bytes (fuzzing,
// `tz2 exchange dump`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qnexchange {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct Uv {
  float u = 0, v = 0;
};

// Where and why a payload is refused.
struct PayloadError {
  std::size_t offset = 0;  // of the field that does not fit
  std::string reason;
};
// "byte N: reason"
std::string FormatPayloadError(const PayloadError& error);

// The most materials a payload may list: a face's material ID is 16-bit, so a faces payload
// can address 65536 materials and a chunk stream's table 65534 (its sub-materials start at 2).
inline constexpr std::int32_t kMaxFacesMaterials = 65536;
inline constexpr std::int32_t kMaxTableMaterials = 65534;

// ---------------------------------------------------------------------------------------
// Meshes stream (CD_MESHES_TO_EDITOR)

struct SentFace {
  Vec3 corners[3];  // as sent: x, z, y of the host world position
  std::int32_t material = 0;
  std::uint8_t smoothed = 0;
  Uv uv[3];  // as sent: u, 1 − v
};
struct SentObject {
  std::size_t offset = 0;  // of the object marker
  std::vector<std::string> materials;
  std::vector<SentFace> faces;
};
struct MeshesStream {
  std::vector<SentObject> objects;
};
bool ReadMeshesStream(const std::uint8_t* data, std::size_t size, MeshesStream& out, PayloadError& error);

// ---------------------------------------------------------------------------------------
// Editor faces (CD_EDITOR_FACES)

struct EditorFace {
  Vec3 corners[3];  // host coordinates
  std::uint32_t smoothing = 0;
  std::uint16_t materialId = 0;
  Uv uv[3];
};
struct EditorMaterial {
  std::string name;
  std::string texture;
};
struct EditorFaces {
  std::vector<EditorFace> faces;  // none: nothing is selected in the editor (the rest is not read)
  std::vector<EditorMaterial> materials;
};
bool ReadEditorFaces(const std::uint8_t* data, std::size_t size, EditorFaces& out, PayloadError& error);

// ---------------------------------------------------------------------------------------
// Chunk stream (CD_LIGHTING_MESH, CD_EDITOR_OBJECTS)

enum class ChunkStreamKind {
  LightingMesh,   // mesh and preset table chunks
  EditorObjects,  // mesh and material table chunks
  Any,            // both tables (for showing a stream)
};

struct ChunkFace {
  Vec3 positions[3];
  Vec3 normals[3];
  Uv uv1[3];
  Uv uv2[3];
  std::int32_t material = 0;  // PRESET_SLOT_0, PRESET_SLOT_1 or a table index
};
struct TableRecord {
  std::string name;  // material tables only
  std::uint8_t flags = 0;
  std::string texture;
};
struct Chunk {
  std::int32_t tag = 0;  // CHUNK_MESH, CHUNK_PRESET_MATERIALS or CHUNK_MATERIALS
  std::size_t offset = 0;  // of the tag
  std::string name;                   // mesh
  std::vector<ChunkFace> faces;       // mesh
  std::vector<TableRecord> records;   // tables
};
struct ChunkStop {
  bool atEnd = true;       // CHUNK_END was reached
  std::int32_t tag = 0;    // otherwise: the tag that is not allowed
  std::size_t offset = 0;  // and where it stands
};
struct ChunkStream {
  std::vector<Chunk> chunks;  // in stream order, CHUNK_END not included
  ChunkStop stop;
};
bool ReadChunkStream(const std::uint8_t* data, std::size_t size, ChunkStreamKind kind, ChunkStream& out,
                     PayloadError& error);

}  // namespace qnexchange
