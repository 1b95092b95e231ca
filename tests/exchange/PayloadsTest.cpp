// The payload readers on their own: sound payloads read back field for field, damaged ones
// are refused at the field that does not fit, with its offset and the reason, and a chunk
// tag that a stream does not allow ends the reading there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/exchange/PayloadBuilder.h"

namespace {

using namespace payload;

// The readers take unsigned bytes, so the string's buffer is viewed as uint8_t.
const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Each field holds a value that a narrowed or misplaced read would change. The smoothing value
// sets the top and bottom bits, and the material ID is the largest uint16.
EditorFace SomeFace() {
  EditorFace f;
  f.corners[0] = {1, 2, 3};
  f.corners[1] = {4, 5, 6};
  f.corners[2] = {7, 8, 9};
  f.smoothing = 0x80000001u;
  f.materialId = 0xFFFF;
  f.uv[2] = {0.25f, 0.75f};
  return f;
}

TEST(ExchangePayloads, EditorFacesReadBackFieldForField) {
  const std::string bytes = EditorFacesPayload({SomeFace(), EditorFace()}, {{"Wood", "wood.tga"}, {"", ""}});
  // The expected size is 2 for the face count, then 42 per face (36 corner bytes, 4 smoothing, 2
  // material ID) plus 24 of texture corners. Then come 4 for the material count, 14 for "Wood" and
  // "wood.tga" with their NULs, and 2 for the empty pair.
  ASSERT_EQ(bytes.size(), 2u + 2 * (42 + 24) + 4 + 14 + 2);
  EditorFaces out;
  PayloadError error;
  ASSERT_TRUE(ReadEditorFaces(Data(bytes), bytes.size(), out, error)) << FormatPayloadError(error);
  ASSERT_EQ(out.faces.size(), 2u);
  EXPECT_EQ(out.faces[0].corners[2].y, 8.0f);
  EXPECT_EQ(out.faces[0].smoothing, 0x80000001u);
  EXPECT_EQ(out.faces[0].materialId, 0xFFFF);
  EXPECT_EQ(out.faces[0].uv[2].v, 0.75f);
  ASSERT_EQ(out.materials.size(), 2u);
  EXPECT_EQ(out.materials[0].texture, "wood.tga");
  EXPECT_EQ(out.materials[1].name, "");

  // No faces: nothing selected in the editor; the two bytes are the whole answer.
  const std::string none("\0\0", 2);
  // A count of zero faces followed by nothing is still accepted, with no material count after it.
  EXPECT_TRUE(ReadEditorFaces(Data(none), none.size(), out, error));
  EXPECT_TRUE(out.faces.empty());
}

TEST(ExchangePayloads, ChunkStreamsReadBackFieldForField) {
  const std::string bytes = PresetTable({{"", 2, "a.tga"}}) + MeshChunk("Wall", {UnitChunkFace(PRESET_SLOT_1)}) +
                            MaterialTable({{"Brick", 1, "brick.tga"}}) + End() + "trailing bytes are not read";
  ChunkStream out;
  PayloadError error;
  ASSERT_TRUE(ReadChunkStream(Data(bytes), bytes.size(), ChunkStreamKind::Any, out, error)) << FormatPayloadError(error);
  // The reader stops at the end tag and never reaches the trailing text.
  EXPECT_TRUE(out.stop.atEnd);
  ASSERT_EQ(out.chunks.size(), 3u);
  EXPECT_EQ(out.chunks[0].records[0].flags, 2);
  EXPECT_EQ(out.chunks[0].records[0].texture, "a.tga");
  // The mesh chunk starts at 15: the preset table's 4-byte tag, 4-byte count, 1 flag byte and
  // "a.tga" plus its NUL.
  EXPECT_EQ(out.chunks[1].offset, 15u);
  EXPECT_EQ(out.chunks[1].name, "Wall");
  ASSERT_EQ(out.chunks[1].faces.size(), 1u);
  EXPECT_EQ(out.chunks[1].faces[0].material, PRESET_SLOT_1);
  EXPECT_EQ(out.chunks[1].faces[0].uv2[0].u, 0.5f);
  EXPECT_EQ(out.chunks[2].records[0].name, "Brick");
}

TEST(ExchangePayloads, ATagTheStreamDoesNotAllowEndsTheReadingThere) {
  // What follows the material table would read as absurd chunks if the reader went on.
  const std::string mesh = MeshChunk("Lit", {UnitChunkFace(0)});
  // A -5 face count follows the table, so reading past the table would fail.
  const std::string bytes = mesh + MaterialTable({{"x", 0, "x"}}) + Bytes().I32(CHUNK_MESH).I32(-5).str();
  ChunkStream out;
  PayloadError error;
  // A lighting mesh stream stops successfully at the material table's tag. The stop records that
  // tag and its offset, just past the mesh, and only the mesh chunk is kept.
  ASSERT_TRUE(ReadChunkStream(Data(bytes), bytes.size(), ChunkStreamKind::LightingMesh, out, error));
  EXPECT_FALSE(out.stop.atEnd);
  EXPECT_EQ(out.stop.tag, CHUNK_MATERIALS);
  EXPECT_EQ(out.stop.offset, mesh.size());
  ASSERT_EQ(out.chunks.size(), 1u);
  EXPECT_EQ(out.chunks[0].name, "Lit");

  // An editor objects stream stops at a preset table, and any kind of stream stops at an unknown
  // tag such as 7, both without failing.
  const std::string objects = PresetTable({}) + End();
  ASSERT_TRUE(ReadChunkStream(Data(objects), objects.size(), ChunkStreamKind::EditorObjects, out, error));
  EXPECT_EQ(out.stop.tag, CHUNK_PRESET_MATERIALS);
  const std::string unknown = Bytes().I32(7).str();
  ASSERT_TRUE(ReadChunkStream(Data(unknown), unknown.size(), ChunkStreamKind::Any, out, error));
  EXPECT_EQ(out.stop.tag, 7);
}

TEST(ExchangePayloads, MeshesStreamsReadBackObjectByObject) {
  Bytes b;
  // The marker 1 opens an object: a material count of 2, two names, then a face count of 1.
  b.U16(MESH_STREAM_SIGNATURE).U16(1).I32(2).Str("A").Str("undefined").U16(1);
  for (int i = 0; i < 9; ++i) b.F32(static_cast<float>(i));
  // The U8 that follows the corners and an I32 is read back as the face's smoothed flag.
  b.I32(1).U8(1);
  for (int i = 0; i < 6; ++i) b.F32(0.5f);
  // The second object has one material and zero faces, and the final U16 0 ends the stream.
  b.U16(1).I32(1).Str("Default").U16(0).U16(0);
  MeshesStream out;
  PayloadError error;
  ASSERT_TRUE(ReadMeshesStream(Data(b.str()), b.str().size(), out, error)) << FormatPayloadError(error);
  ASSERT_EQ(out.objects.size(), 2u);
  EXPECT_EQ(out.objects[0].materials, (std::vector<std::string>{"A", "undefined"}));
  ASSERT_EQ(out.objects[0].faces.size(), 1u);
  // The floats 0 to 8 fill three corners in order, so corner 2's z is 8.
  EXPECT_EQ(out.objects[0].faces[0].corners[2].z, 8.0f);
  EXPECT_EQ(out.objects[0].faces[0].smoothed, 1);
  // The second object's offset is where its marker sits. That is 87: signature 2, marker 2, count
  // 4, "A" 2, "undefined" 10, face count 2, 41 for the face's corners, I32 and flag, and 24 of
  // texture corners.
  EXPECT_EQ(out.objects[1].offset, 2u + 2 + 4 + 2 + 10 + 2 + 41 + 24);
  EXPECT_TRUE(out.objects[1].faces.empty());
}

// Each case pairs a damaged payload with the offset and part of the reason the reader must report.
struct Damaged {
  const char* what;
  std::string bytes;
  std::size_t offset;
  const char* reason;  // a part of the reason
};

std::string FacesHead(std::uint16_t count) { return Bytes().U16(count).str(); }
std::string OneFace() {
  // Taking 66 bytes from offset 2 keeps one default face (42 + 24) and drops both the count and
  // the trailing material count.
  return EditorFacesPayload({EditorFace()}, {}).substr(2, 66);
}
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The material count must lie in 0..65536. Each material record needs at least 2 bytes, one NUL
// per string, so 3 records need 6. Offsets: 68 is 2 + 66, 72 adds the 4-byte count, and 74 adds
// "a" and its NUL.
TEST(ExchangePayloads, DamagedEditorFacesAreRefusedWhereTheyStopFitting) {
  const Damaged cases[] = {
      {"empty payload", "", 0, "face count: needs 2 bytes, 0 left"},
      {"two faces counted, one given", FacesHead(2) + OneFace() + Bytes().I32(0).str(), 2, "2 faces need 132 bytes, 70 left"},
      {"no material count", FacesHead(1) + OneFace(), 68, "material count: needs 4 bytes, 0 left"},
      {"negative material count", FacesHead(1) + OneFace() + Bytes().I32(-1).str(), 68, "material count -1 is outside 0..65536"},
      {"absurd material count", FacesHead(1) + OneFace() + Bytes().I32(0x7FFFFFFF).str(), 68, "outside 0..65536"},
      {"more materials than bytes", FacesHead(1) + OneFace() + Bytes().I32(3).Str("a").Str("b").str(), 72, "3 material records need 6 bytes, 4 left"},
      {"name without NUL", FacesHead(1) + OneFace() + Bytes().I32(1).Str("a").str() + "tex", 74, "texture file name: no terminating NUL"},
      {"corner not a number", FacesHead(1) + Bytes().F32(0).F32(kNaN).str() + OneFace().substr(8) + Bytes().I32(0).str(), 6, "face corner: not a finite number"},
  };
  for (const Damaged& c : cases) {
    EditorFaces out;
    PayloadError error;
    EXPECT_FALSE(ReadEditorFaces(Data(c.bytes), c.bytes.size(), out, error)) << c.what;
    EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.reason;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
  }
}

// A mesh face takes 124 bytes: 36 of positions, 36 of normals, 24 for each of the two texture
// sets, and 4 of material. The count sits at 10, after the 4-byte tag and "M" with its NUL. The
// 0x7FFFFFFF case must report the full product, 266287972228, which exceeds 32 bits.
TEST(ExchangePayloads, DamagedChunkStreamsAreRefusedWhereTheyStopFitting) {
  const std::string mesh = MeshChunk("M", {UnitChunkFace(0)});
  const Damaged cases[] = {
      {"no end tag", mesh, mesh.size(), "chunk tag: needs 4 bytes, 0 left"},
      {"half a tag", mesh + std::string("\0\0", 2), mesh.size(), "chunk tag: needs 4 bytes, 2 left"},
      {"negative face count", Bytes().I32(CHUNK_MESH).Str("M").I32(-1).str() + End(), 6, "face count -1 is outside"},
      {"faces beyond the payload", Bytes().I32(CHUNK_MESH).Str("M").I32(1000000).str() + End(), 10, "1000000 faces need 124000000 bytes, 4 left"},
      {"face count wrapping when multiplied", Bytes().I32(CHUNK_MESH).Str("M").I32(0x7FFFFFFF).str() + End(), 10, "faces need 266287972228 bytes"},
      {"object name without NUL", Bytes().I32(CHUNK_MESH).str() + "Mesh", 4, "object name: no terminating NUL"},
      {"negative table", Bytes().I32(CHUNK_PRESET_MATERIALS).I32(-3).str() + End(), 4, "material count -3 is outside 0..65534"},
      {"table beyond the payload", Bytes().I32(CHUNK_MATERIALS).I32(65534).str() + End(), 8, "65534 material records need 196602 bytes, 4 left"},
      {"texture without NUL", Bytes().I32(CHUNK_PRESET_MATERIALS).I32(2).U8(0).Str("a").U8(2).str() + "b", 12, "texture file name: no terminating NUL"},
      {"normal not a number", mesh.substr(0, 10 + 36) + Bytes().F32(INFINITY).str() + mesh.substr(50) + End(), 46, "normal: not a finite number"},
  };
  for (const Damaged& c : cases) {
    ChunkStream out;
    PayloadError error;
    EXPECT_FALSE(ReadChunkStream(Data(c.bytes), c.bytes.size(), ChunkStreamKind::Any, out, error)) << c.what;
    EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.reason;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
  }
}

// The signature is reported in decimal against the expected hex value. The material count must lie
// in 1..65536. A meshes stream face needs 65 bytes (36 + 4 + 1 + 24), so two need 130, counted
// from 12, just after the face count.
TEST(ExchangePayloads, DamagedMeshesStreamsAreRefusedWhereTheyStopFitting) {
  const Damaged cases[] = {
      {"wrong signature", Bytes().U16(0x3453).U16(0).str(), 0, "signature 13395 is not 0x3452"},
      {"no end marker", Bytes().U16(MESH_STREAM_SIGNATURE).str(), 2, "object marker or end marker: needs 2 bytes"},
      {"unknown marker", Bytes().U16(MESH_STREAM_SIGNATURE).U16(7).str(), 2, "marker 7 is neither"},
      {"no material", Bytes().U16(MESH_STREAM_SIGNATURE).U16(1).I32(0).str(), 4, "material count 0 is outside 1..65536"},
      {"faces beyond the payload", Bytes().U16(MESH_STREAM_SIGNATURE).U16(1).I32(1).Str("A").U16(2).str(), 12, "2 faces need 130 bytes, 0 left"},
  };
  for (const Damaged& c : cases) {
    MeshesStream out;
    PayloadError error;
    EXPECT_FALSE(ReadMeshesStream(Data(c.bytes), c.bytes.size(), out, error)) << c.what;
    EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.reason;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
  }
  // Errors format as the byte offset followed by the reason.
  EXPECT_EQ(FormatPayloadError({12, "why"}), "byte 12: why");
}

}  // namespace
