// The literal mesh section (see LodDriverOracle.h).
#include "tests/TZ2_Export/geometry/LodDriverOracle.h"

#include <cstring>
#include <memory>

#include "TZ2_Export/geometry/ProgressiveMesh.h"
#include "TZ2_Export/geometry/RenderBatches.h"
#include "TZ2_Export/scene/NodeClassification.h"
#include "host/Time.h"
#include "tests/TZ2_Export/geometry/BatchOracle.h"
#include "tests/TZ2_Export/geometry/LevelChainsOracle.h"

namespace lod_oracle {

using namespace tz2;

namespace {

// Each writer appends its value little-endian, low byte first. For example, U16 with 0x1234
// appends 0x34 and then 0x12.
void U8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
void U16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The float's bit pattern is copied unchanged and written as a 32-bit word, so the bytes are its
// IEEE representation and not a converted number.
void F32(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  U32(out, bits);
}

// The 42-byte batch header, fields in order; the counts are those of the batch itself.
void Header(std::vector<std::uint8_t>& out, const MeshBatch& b) {
  const BatchHeader& h = b.header;
  U16(out, h.material);
  U16(out, h.detailMarker);
  U8(out, h.flag);
  U8(out, h.scaleClass);
  U16(out, h.vertexRange);
  // The vertex and triangle counts come from the batch's own vectors, not from header fields, and
  // are cut to 16 bits.
  U16(out, static_cast<std::uint16_t>(b.vertices.Count()));
  U16(out, static_cast<std::uint16_t>(b.triangles.Count()));
  U8(out, h.paletteCount);
  // Every one of the kMaxPalette slots is written, whatever paletteCount says.
  for (int i = 0; i < kMaxPalette; ++i) U8(out, h.palette[i]);
  U32(out, h.usageMask);
}

void Triangles(std::vector<std::uint8_t>& out, const MeshBatch& b) {
  // Each triangle becomes three 16-bit indices.
  for (const BatchTriangle& t : b.triangles)
    for (int k = 0; k < 3; ++k) U16(out, static_cast<std::uint16_t>(t.v[k]));
}

// Base mesh step c: position and normal × M and R, stored (x, z, y); texture channels; skin.
std::uint32_t AddChunkVertex(ProgressiveMesh& mesh, const ChunkVertex& v, const Matrix3& m, const Matrix3& r, bool back,
                             bool animation) {
  // The position goes through the full model matrix M. The normal goes through R, which has no
  // translation or scale. Both are then stored with y and z swapped.
  const Point3 p = Point3(v.position[0], v.position[1], v.position[2]) * m;
  const Point3 n = Point3(v.normal[0], v.normal[1], v.normal[2]) * r;
  const Point3 position(p.x, p.z, p.y);
  // The back copy negates every component after the swap, so its normal points the other way.
  const Point3 normal = back ? Point3(-n.x, -n.z, -n.y) : Point3(n.x, n.z, n.y);
  UvPair uv[kPmUvChannels] = {};
  uv[0] = {v.u, v.v};
  uv[1] = {v.detailU, v.detailV};
  // In a static export, every vertex gets bone 0 with weight 1.
  if (!animation) {
    const std::uint8_t bones[1] = {0};
    const float weights[1] = {1.0f};
    return mesh.AddVertex(position, normal, uv, bones, weights, 1);
  }
  const std::uint8_t bones[3] = {static_cast<std::uint8_t>(v.bones & 0xFF), static_cast<std::uint8_t>((v.bones >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((v.bones >> 16) & 0xFF)};
  // The low byte of the packed weights is a, and the bits above it are b, each times about 1/255.
  // The first weight is the remainder. For example, 0x3366 gives a = 102/255 = 0.4, b = 51/255 =
  // 0.2, and a first weight of 0.4.
  const float a = static_cast<float>(v.weights & 0xFF) * 0.003921569f;
  const float b = static_cast<float>(v.weights >> 8) * 0.003921569f;
  const float weights[3] = {1.0f - a - b, a, b};
  return mesh.AddVertex(position, normal, uv, bones, weights, 3);
}

// The level targets of F faces for k = 0 .. 3, exactly: 80, 55, 30 and 10 %.
std::uint32_t Share(std::uint32_t faces, int k) {
  // The 64-bit product cannot overflow, and the division truncates. For example, 1000 faces at k =
  // 1 give 550, and 170 faces at k = 3 give 17.
  const std::uint64_t f = faces;
  switch (k) {
    case 0: return static_cast<std::uint32_t>(f * 80 / 100);
    case 1: return static_cast<std::uint32_t>(f * 55 / 100);
    case 2: return static_cast<std::uint32_t>(f * 30 / 100);
    default: return static_cast<std::uint32_t>(f * 10 / 100);
  }
}

}  // namespace

void FillBaseMesh(ExportState& s, const std::vector<std::uint32_t>& table, ProgressiveMesh& base) {
  const Matrix3 m = ModelFrame(s, s.firstFrame * GetTicksPerFrame(), true);
  Matrix3 r = m;
  r.NoTrans();
  r.NoScale();
  for (const Surface& surface : s.surfaceList)
    for (const SurfaceChunk& chunk : surface.chunks) {
      // Faces are doubled only when both the material's flag and the TwoSidedLighting option are
      // set.
      const bool twoSided = s.materialList[surface.materialIndex].twoSided != 0 && s.options.TwoSidedLighting;
      const std::uint32_t passes = twoSided ? 2 : 1;
      const std::uint32_t n = static_cast<std::uint32_t>(chunk.vertices.size());
      // Pass p's vertices sit at p × n in the map, so back copies start at offset n.
      std::vector<std::uint32_t> map(passes * n);
      for (std::uint32_t p = 0; p < passes; ++p)
        for (std::uint32_t i = 0; i < n; ++i)
          map[p * n + i] = AddChunkVertex(base, chunk.vertices[i], m, r, p == 1, s.options.ExportAnimation);
      // The material is the low 16 bits of its table entry. The detail marker is 0 for detail
      // chunks and 0xFFFF otherwise.
      const PmAttributes attributes{static_cast<std::uint16_t>(table[surface.materialIndex] & 0xFFFF),
                                    static_cast<std::uint16_t>(chunk.hasDetail ? 0 : 0xFFFF)};
      for (std::uint32_t p = 0; p < passes; ++p)
        for (std::size_t f = 0; f + 2 < chunk.corners.size(); f += 3) {
          const std::uint32_t i0 = chunk.corners[f] & 0xFFFF, i1 = chunk.corners[f + 1] & 0xFFFF,
                              i2 = chunk.corners[f + 2] & 0xFFFF;
          if (p == 0)
            base.AddFace(map[i0], map[i1], map[i2], attributes, chunk.hasDetail ? 255 : 0);
          else
            base.AddFace(map[n + i1], map[n + i0], map[n + i2], attributes, chunk.hasDetail ? 255 : 0);
        }
    }
}

Section WriteLodMeshes(ExportState& s, const std::vector<std::uint32_t>& table) {
  Section out;
  // 2. The base mesh.
  ProgressiveMesh base;
  FillBaseMesh(s, table, base);
  // 3.
  const std::uint32_t faces = base.FaceCount();
  // A mesh without faces yields empty bytes and zero levels.
  if (faces == 0) return out;
  // 4.
  const PartRecords records = PartRecords::Of(s.bonePartRecords);
  base.SetFaceCount(faces, false);
  std::unique_ptr<LodModel> model = ExtractBatches(base, &oracle::Weld);
  // The index budget starts with the base mesh's three indices per face.
  std::uint32_t indexTotal = 3 * faces;
  oracle::MergeBatches(*model, records);
  TextureScaleClass(*model);
  // 5. The levels.
  bool stop = faces < 170;
  int levels = 1;
  for (int k = 0; k <= 4; ++k) {
    if (stop || !s.options.GenerateLOD) break;
    ProgressiveMesh copy;
    copy.CopyFrom(base);
    // Level k uses row k + 1 of the skeleton level map. From k = 2 on, only one weight per vertex
    // is kept.
    copy.RemapBones(s.skeletonLodMap[static_cast<std::size_t>(k + 1)].data());
    if (k >= 2) copy.LimitWeights(1);
    // For k < 4, a target below 120 is raised to 120 and ends the loop after this level. For
    // example, with 300 faces the targets are 240, 165 and then 90, which becomes 120, so levels
    // is 4. At k = 4 the target is always 120.
    std::uint32_t target = 120;
    if (k < 4) {
      target = Share(faces, k);
      if (target < 120) {
        target = 120;
        stop = true;
      }
    }
    // The limit is checked against the target before reducing. The total then grows by the live
    // face count actually reached.
    if (indexTotal + 3 * target > 127000) {
      out.limitReached = true;
      break;
    }
    copy.SetFaceCount(target, false);
    indexTotal += 3 * copy.LiveFaceCount();
    std::unique_ptr<LodModel> level = ExtractBatches(copy, &oracle::Weld);
    TextureScaleClass(*level);
    // The level count includes the base mesh, so it is the last accepted k plus 2.
    levels = k + 2;
    chains_oracle::MergeLevel(*model, *level, records);
  }
  // 6, 7.
  out.levels = static_cast<std::uint8_t>(levels);
  for (MeshBatch* a : model->batches) oracle::CacheOrder(*a);
  chains_oracle::HarmonisePalettes(*model, records);
  // 8. WriteModel: the 22-byte section header, the base batches by class, the level entries.
  std::vector<std::uint8_t> section;
  for (int i = 0; i < 6; ++i) U8(section, 0);
  for (int cls = 0; cls < kSkinClasses; ++cls) {
    std::uint16_t count = 0;
    // The per-class counts are taken before SortBatches, which changes only the order of the
    // batches.
    for (const MeshBatch* b : model->batches) count = static_cast<std::uint16_t>(count + (SkinClass(*b) == cls ? 1 : 0));
    U16(section, count);
  }
  U16(section, 0);
  U16(section, model->levelCount);
  chains_oracle::SortBatches(*model, records);
  for (int cls = 0; cls < kSkinClasses; ++cls)
    for (const MeshBatch* b : model->batches) {
      if (SkinClass(*b) != cls) continue;
      Header(section, *b);
      Triangles(section, *b);
      // The class encodes the vertex layout. w = cls / 2 + 1 is the number of weights, of which w
      // − 1 are written. c = cls % 2 + 1 is the number of texture channels. For example, class 3
      // writes one weight and both channels.
      const int w = cls / 2 + 1, c = cls % 2 + 1;
      for (const BatchVertex& v : b->vertices) {
        for (int i = 0; i < 3; ++i) F32(section, v.position[i]);
        for (int i = 0; i < w - 1; ++i) F32(section, v.weights[i]);
        for (int i = 0; i < 4; ++i) U8(section, v.bones[i]);
        for (int i = 0; i < 3; ++i) F32(section, v.normal[i]);
        F32(section, v.uv0[0]);
        F32(section, v.uv0[1]);
        if (c == 2) {
          F32(section, v.uv1[0]);
          F32(section, v.uv1[1]);
        }
      }
    }
  // Level l follows each base batch's next chain l steps. Only headers and triangles are written
  // at each level, no vertices.
  for (std::uint32_t l = 1; l <= model->levelCount; ++l)
    for (int cls = 0; cls < kSkinClasses; ++cls)
      for (const MeshBatch* b : model->batches) {
        if (SkinClass(*b) != cls) continue;
        const MeshBatch* e = b->next;
        for (std::uint32_t i = 1; i < l; ++i) e = e->next;
        Header(section, *e);
        Triangles(section, *e);
      }
  // 9. The byte count, then the bytes.
  U32(out.bytes, static_cast<std::uint32_t>(section.size()));
  out.bytes.insert(out.bytes.end(), section.begin(), section.end());
  return out;
}

}  // namespace lod_oracle
