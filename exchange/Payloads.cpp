// Payload readers: one bounds-checked cursor walks the payload; the first field that does
// not fit stops the reading with its offset and the reason.
#include "exchange/Payloads.h"

#include <cmath>
#include <cstring>

#include "exchange/Protocol.h"

namespace qnexchange {
namespace {

// Reads a payload front to back. Every multi-byte value is little-endian. Only the first failure
// is recorded in the caller's PayloadError. After that, every read returns false and leaves the
// recorded error alone, so callers can simply stop at the first false.
class Cursor {
 public:
  // Null data counts as an empty payload, so the first read fails with "needs n bytes, 0 left" and
  // never dereferences the pointer.
  Cursor(const std::uint8_t* data, std::size_t size, PayloadError& error)
      : data_(data), size_(data != nullptr ? size : 0), error_(error) {}

  std::size_t Offset() const { return at_; }
  std::size_t Left() const { return size_ - at_; }
  bool Failed() const { return failed_; }

  // Returns false so that a caller can write `return c.Fail(...)`. A second call does not replace
  // the offset and reason of the first failure.
  bool Fail(std::size_t offset, std::string reason) {
    if (!failed_) error_ = {offset, std::move(reason)};
    failed_ = true;
    return false;
  }

  // Checks that n more bytes lie in the payload.
  bool Need(std::size_t n, const char* what) {
    if (failed_) return false;
    // Compares against what is left instead of computing at_ + n, so a large n cannot wrap around.
    // at_ only moves after this check passes, so Left() never underflows.
    if (n <= Left()) return true;
    return Fail(at_, std::string(what) + ": needs " + std::to_string(n) + " bytes, " +
                         std::to_string(Left()) + " left");
  }
  // Checks that count records of recordSize bytes lie in the payload.
  bool NeedRecords(std::uint64_t count, std::uint32_t recordSize, const char* what) {
    if (failed_) return false;
    // Checks the whole block before any resize, so a large count cannot make the reader allocate
    // room that the payload could never fill. The product is taken in 64 bits: a count up to
    // INT32_MAX times a 32-bit record size stays below 2^63.
    const std::uint64_t need = count * recordSize;
    if (need <= Left()) return true;
    return Fail(at_, std::to_string(count) + " " + what + " need " + std::to_string(need) + " bytes, " +
                         std::to_string(Left()) + " left");
  }

  bool U8(std::uint8_t& v, const char* what) {
    if (!Need(1, what)) return false;
    v = data_[at_++];
    return true;
  }
  bool U16(std::uint16_t& v, const char* what) {
    if (!Need(2, what)) return false;
    // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
    v = static_cast<std::uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v, const char* what) {
    if (!Need(4, what)) return false;
    v = static_cast<std::uint32_t>(data_[at_]) | static_cast<std::uint32_t>(data_[at_ + 1]) << 8 |
        static_cast<std::uint32_t>(data_[at_ + 2]) << 16 | static_cast<std::uint32_t>(data_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool I32(std::int32_t& v, const char* what) {
    std::uint32_t u = 0;
    if (!U32(u, what)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool F32(float& v, const char* what) {
    // Keeps the float's starting offset, so a NaN or infinity is reported at its first byte, not
    // at the byte after it.
    const std::size_t at = at_;
    std::uint32_t bits = 0;
    if (!U32(bits, what)) return false;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) return Fail(at, std::string(what) + ": not a finite number");
    return true;
  }
  bool Point(Vec3& p, const char* what) { return F32(p.x, what) && F32(p.y, what) && F32(p.z, what); }
  bool Corner(Uv& t, const char* what) { return F32(t.u, what) && F32(t.v, what); }
  // A string ended by NUL inside the payload.
  bool String(std::string& s, const char* what) {
    if (failed_) return false;
    // Searches only the bytes left, so a missing NUL fails instead of reading past the payload. An
    // empty string is a lone NUL, one byte.
    const void* nul = Left() > 0 ? std::memchr(data_ + at_, 0, Left()) : nullptr;
    if (nul == nullptr) return Fail(at_, std::string(what) + ": no terminating NUL inside the payload");
    const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (data_ + at_));
    s.assign(reinterpret_cast<const char*>(data_ + at_), n);
    // Steps past the NUL as well, so the next field starts right after it.
    at_ += n + 1;
    return true;
  }
  // A signed count between 0 (or `least`) and `most`.
  bool Count(std::int32_t& n, std::int32_t least, std::int32_t most, const char* what) {
    // As with F32, a count out of range is reported at the count's own offset. Example: an object
    // record with material count 0 fails the least-1 check.
    const std::size_t at = at_;
    if (!I32(n, what)) return false;
    if (n < least || n > most)
      return Fail(at, std::string(what) + " " + std::to_string(n) + " is outside " + std::to_string(least) + ".." +
                          std::to_string(most));
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool failed_ = false;
  PayloadError& error_;
};

// Mirrors the layout that MeshSender writes: the names, a 16-bit face count, every face's corners,
// index and flag, and only then every face's texture corners. The two passes must stay in this
// order.
bool ReadObjectRecord(Cursor& c, SentObject& object) {
  std::int32_t m = 0;
  if (!c.Count(m, 1, kMaxFacesMaterials, "material count")) return false;
  object.materials.resize(static_cast<std::size_t>(m));
  for (std::string& name : object.materials)
    if (!c.String(name, "material name")) return false;
  std::uint16_t f = 0;
  if (!c.U16(f, "face count")) return false;
  // The face block and the texture block are checked together, so a truncated record fails before
  // the faces are resized.
  if (!c.NeedRecords(f, kMeshFaceRecordSize + kMeshTextureRecordSize, "faces")) return false;
  object.faces.resize(f);
  for (SentFace& face : object.faces) {
    for (Vec3& p : face.corners)
      if (!c.Point(p, "face corner")) return false;
    if (!c.I32(face.material, "material index") || !c.U8(face.smoothed, "smoothed")) return false;
  }
  for (SentFace& face : object.faces)
    for (Uv& t : face.uv)
      if (!c.Corner(t, "texture corner")) return false;
  return true;
}

bool ReadMeshChunk(Cursor& c, Chunk& chunk) {
  std::int32_t f = 0;
  // A face count of 0 is allowed and gives an empty mesh chunk.
  if (!c.String(chunk.name, "object name") || !c.Count(f, 0, INT32_MAX, "face count")) return false;
  if (!c.NeedRecords(static_cast<std::uint64_t>(f), kChunkFaceRecordSize, "faces")) return false;
  chunk.faces.resize(static_cast<std::size_t>(f));
  for (ChunkFace& face : chunk.faces) {
    for (Vec3& p : face.positions)
      if (!c.Point(p, "position")) return false;
    for (Vec3& n : face.normals)
      if (!c.Point(n, "normal")) return false;
    for (Uv& t : face.uv1)
      if (!c.Corner(t, "texture corner")) return false;
    for (Uv& t : face.uv2)
      if (!c.Corner(t, "texture corner")) return false;
    if (!c.I32(face.material, "material index")) return false;
  }
  return true;
}

bool ReadTableChunk(Cursor& c, Chunk& chunk) {
  // Only material tables carry a name per record. The minimum record size is therefore 3 bytes
  // (name NUL, flags, texture NUL) for a named record and 2 bytes for a preset record.
  const bool named = chunk.tag == CHUNK_MATERIALS;
  std::int32_t k = 0;
  if (!c.Count(k, 0, kMaxTableMaterials, "material count")) return false;
  // Every record takes at least its NULs and its flags byte.
  if (!c.NeedRecords(static_cast<std::uint64_t>(k), named ? 3 : 2, "material records")) return false;
  chunk.records.resize(static_cast<std::size_t>(k));
  for (TableRecord& r : chunk.records) {
    if (named && !c.String(r.name, "material name")) return false;
    if (!c.U8(r.flags, "flags") || !c.String(r.texture, "texture file name")) return false;
  }
  return true;
}

// Mesh chunks are allowed in every stream. A preset table is refused only in editor objects, and a
// plain material table only in the lighting mesh.
bool Allowed(std::int32_t tag, ChunkStreamKind kind) {
  switch (tag) {
    case CHUNK_MESH: return true;
    case CHUNK_PRESET_MATERIALS: return kind != ChunkStreamKind::EditorObjects;
    case CHUNK_MATERIALS: return kind != ChunkStreamKind::LightingMesh;
    default: return false;
  }
}

}  // namespace

std::string FormatPayloadError(const PayloadError& error) {
  return "byte " + std::to_string(error.offset) + ": " + error.reason;
}

// The signature is read first. After it comes a 16-bit marker before each object and a final end
// marker. Each object keeps the offset of its marker.
bool ReadMeshesStream(const std::uint8_t* data, std::size_t size, MeshesStream& out, PayloadError& error) {
  out = {};
  Cursor c(data, size, error);
  std::uint16_t signature = 0;
  if (!c.U16(signature, "signature")) return false;
  if (signature != MESH_STREAM_SIGNATURE) return c.Fail(0, "signature " + std::to_string(signature) + " is not 0x3452");
  for (;;) {
    const std::size_t at = c.Offset();
    std::uint16_t marker = 0;
    if (!c.U16(marker, "object marker or end marker")) return false;
    if (marker == kEndMarker) return true;
    if (marker != kObjectMarker) return c.Fail(at, "marker " + std::to_string(marker) + " is neither 1 (object) nor 0 (end)");
    SentObject& object = out.objects.emplace_back();
    object.offset = at;
    if (!ReadObjectRecord(c, object)) return false;
  }
}

bool ReadEditorFaces(const std::uint8_t* data, std::size_t size, EditorFaces& out, PayloadError& error) {
  out = {};
  Cursor c(data, size, error);
  std::uint16_t f = 0;
  if (!c.U16(f, "face count")) return false;
  // With no faces, nothing more is read, and true is returned with an empty list. ReceiveFaces
  // then reports that no faces were selected.
  if (f == 0) return true;
  if (!c.NeedRecords(f, kEditorFaceRecordSize + kEditorTextureRecordSize, "faces")) return false;
  out.faces.resize(f);
  for (EditorFace& face : out.faces) {
    for (Vec3& p : face.corners)
      if (!c.Point(p, "face corner")) return false;
    if (!c.U32(face.smoothing, "smoothing groups") || !c.U16(face.materialId, "material ID")) return false;
  }
  for (EditorFace& face : out.faces)
    for (Uv& t : face.uv)
      if (!c.Corner(t, "texture corner")) return false;
  std::int32_t m = 0;
  if (!c.Count(m, 0, kMaxFacesMaterials, "material count")) return false;
  // Each material record is at least its two NULs.
  if (!c.NeedRecords(static_cast<std::uint64_t>(m), 2, "material records")) return false;
  out.materials.resize(static_cast<std::size_t>(m));
  for (EditorMaterial& mtl : out.materials)
    if (!c.String(mtl.name, "material name") || !c.String(mtl.texture, "texture file name")) return false;
  return true;
}

bool ReadChunkStream(const std::uint8_t* data, std::size_t size, ChunkStreamKind kind, ChunkStream& out,
                     PayloadError& error) {
  out = {};
  Cursor c(data, size, error);
  for (;;) {
    const std::size_t at = c.Offset();
    std::int32_t tag = 0;
    if (!c.I32(tag, "chunk tag")) return false;
    // stop stays as it was reset by out = {}. This is the case that ReceiveLightingMesh reports as
    // read to its end.
    if (tag == CHUNK_END) return true;
    if (!Allowed(tag, kind)) {
      // Not a read error: the chunks before the tag are kept and still built. BuildChunkStream
      // asserts on this stop, and ReceiveObjects then skips its "No objects selected" box.
      out.stop = {false, tag, at};
      return true;
    }
    Chunk& chunk = out.chunks.emplace_back();
    chunk.tag = tag;
    chunk.offset = at;
    // Allowed has already passed only the mesh tag and the two table tags, so every other tag that
    // reaches this line is a table.
    if (!(tag == CHUNK_MESH ? ReadMeshChunk(c, chunk) : ReadTableChunk(c, chunk))) return false;
  }
}

}  // namespace qnexchange
