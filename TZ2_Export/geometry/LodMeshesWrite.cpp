// WriteModel: a LodModel in the mesh section's layout (after the leading byte count): the
// 22-byte section header, every base batch (header, triangles, vertices) by skin class, then
// for each level every batch's level entry (header, triangles) in the same order.
#include <bit>

#include "TZ2_Export/geometry/LevelChains.h"
#include "TZ2_Export/geometry/LodMeshes.h"

namespace tz2 {

namespace {

// Little-endian fields gathered in a buffer and written to the stream in one piece, since a
// section holds hundreds of thousands of small fields.
class Fields {
 public:
  explicit Fields(ByteStream& out) : out_(out) {}
  ~Fields() { Flush(); }
  void U8(std::uint8_t v) { Room(1)[0] = v; }
  void U16(std::uint16_t v) {
    std::uint8_t* p = Room(2);
    p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8);
  }
  void U32(std::uint32_t v) {
    std::uint8_t* p = Room(4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void Bytes(const std::uint8_t* b, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) U8(b[i]);
  }
  void Flush() {
    if (used_ > 0) WriteBytes(out_, buffer_, used_);
    used_ = 0;
  }

 private:
  std::uint8_t* Room(std::uint32_t n) {
    if (used_ + n > sizeof buffer_) Flush();
    std::uint8_t* p = buffer_ + used_;
    used_ += n;
    return p;
  }
  ByteStream& out_;
  std::uint8_t buffer_[4096];
  std::uint32_t used_ = 0;
};

void WriteHeader(Fields& out, const BatchHeader& h) {
  out.U16(h.material);
  out.U16(h.detailMarker);
  out.U8(h.flag);
  out.U8(h.scaleClass);
  out.U16(h.vertexRange);
  out.U16(h.vertexCount);
  out.U16(h.triangleCount);
  out.U8(h.paletteCount);
  out.Bytes(h.palette, kMaxPalette);
  out.U32(h.usageMask);
}

void WriteTriangles(Fields& out, const MeshBatch& b) {
  for (const BatchTriangle& t : b.triangles)
    for (std::uint32_t v : t.v) out.U16(static_cast<std::uint16_t>(v));
}

void WriteVertex(Fields& out, const BatchVertex& v, int weights, int channels) {
  for (float x : v.position) out.F32(x);
  for (int i = 0; i + 1 < weights; ++i) out.F32(v.weights[i]);
  out.Bytes(v.bones, 4);
  for (float x : v.normal) out.F32(x);
  out.F32(v.uv0[0]);
  out.F32(v.uv0[1]);
  if (channels == 2) {
    out.F32(v.uv1[0]);
    out.F32(v.uv1[1]);
  }
}

}  // namespace

void WriteModel(LodModel& model, const PartRecords& r, ByteStream& stream) {
  std::uint16_t counts[kSkinClasses] = {};
  for (const MeshBatch* b : model.batches) ++counts[SkinClass(*b)];
  Fields out(stream);
  for (int i = 0; i < 6; ++i) out.U8(0);
  for (std::uint16_t c : counts) out.U16(c);
  out.U16(0);
  out.U16(model.levelCount);
  SortBatches(model, r);
  for (int cls = 0; cls < kSkinClasses; ++cls)
    for (MeshBatch* b : model.batches) {
      if (SkinClass(*b) != cls) continue;
      b->header.vertexCount = static_cast<std::uint16_t>(b->vertices.Count());
      b->header.triangleCount = static_cast<std::uint16_t>(b->triangles.Count());
      WriteHeader(out, b->header);
      WriteTriangles(out, *b);
      const int w = cls / 2 + 1, c = cls % 2 + 1;
      for (const BatchVertex& v : b->vertices) WriteVertex(out, v, w, c);
    }
  for (std::uint32_t l = 1; l <= model.levelCount; ++l)
    for (int cls = 0; cls < kSkinClasses; ++cls)
      for (const MeshBatch* b : model.batches) {
        if (SkinClass(*b) != cls) continue;
        const MeshBatch* e = Entry(*b, l);
        if (e == nullptr) continue;  // every base batch has levelCount entries
        WriteHeader(out, e->header);
        WriteTriangles(out, *e);
      }
}

}  // namespace tz2
