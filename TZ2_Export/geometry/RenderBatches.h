// Render batches: the live faces of a ProgressiveMesh as draw batches of one material and one
// palette of at most 25 bones, each with its own vertex array and triangle list.
//
// ExtractBatches gives every triangle to the batch of exactly its palette (AddTriangle), with
// texture coordinates shifted by whole units towards ±15 and vertices welded within the batch
// (AddToBatch). MergeBatches then folds batches of one material together greedily by palette
// overlap (BatchSimilarity, MergeInto) in four phases, and TextureScaleClass rates how far each
// batch's texture is stretched.
//
// Welding returns the first vertex, in array order, that matches within the tolerances; an
// index per batch (BatchWelding.h) finds it, so the result is that of a linear scan.
// Triangle indices are kept at 32 bits here; a batch must stay within 65535 vertices and
// triangles to be written (CheckBatchLimits).
//
// Ownership: a LodModel owns its batches and their level chains (LevelChains.h); a level entry
// (owner set) shares its owner's vertex array and has none of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TZ2_Export/format/BatchHeader.h"
#include "TZ2_Export/geometry/BatchWelding.h"
#include "TZ2_Export/shell/ExportTypes.h"
#include "collect/GrowArray.h"

class ProgressiveMesh;
struct PmFace;

namespace tz2 {

inline constexpr int kSkinClasses = 6;
inline constexpr std::uint16_t kNoDetail = 0xFFFF;

struct BatchVertex {
  float position[3];
  float weights[4];
  std::uint8_t bones[4];  // palette slots
  float normal[3];
  float uv0[2];
  float uv1[2];
};


struct BatchTriangle {
  std::uint32_t v[3];
};

struct MeshBatch;
// A welding function: the index of the first matching vertex, or the appended vertex's index.
using WeldFn = std::uint32_t (*)(MeshBatch& batch, const BatchVertex& v);

struct MeshBatch {
  BatchHeader header;
  GrowArray<BatchTriangle> triangles;
  GrowArray<BatchVertex> vertices;
  std::uint8_t channels = 1;
  std::uint8_t weightsPerVertex = 1;
  MeshBatch* next = nullptr;   // entry for the next level
  MeshBatch* owner = nullptr;  // for a level entry, the batch whose vertices it indexes
  BatchWeldIndex welds;   // finds the vertex a new one welds onto
  WeldFn weld = nullptr;  // null: the search of `welds`
  // Every vertex's bones and weights from this slot on are 0 (4: not known), so that a
  // palette change that keeps every slot has nothing to clear.
  std::uint8_t clearFrom = 4;
};

struct LodModel {
  LodModel() = default;
  LodModel(const LodModel&) = delete;
  LodModel& operator=(const LodModel&) = delete;
  ~LodModel();
  std::uint8_t levelCount = 0;
  GrowArray<MeshBatch*> batches;  // base batches; each owns its chain
  WeldFn weld = nullptr;          // given to every batch the model creates
};

// Deletes a batch and its chain of level entries.
void DestroyBatch(MeshBatch* b);

// The bone part records of an export, or none (no batch is part-bound then).
struct PartRecords {
  const BonePartRecord* records = nullptr;
  std::size_t count = 0;
  static PartRecords Of(const std::vector<BonePartRecord>& v) { return {v.data(), v.size()}; }
  bool Present() const { return records != nullptr && count > 0; }
};

// Skin class 0 to 5: (weights per vertex − 1) × 2 + (channels − 1).
int SkinClass(const MeshBatch& b);
// Every bone of the palette has grh set (an empty palette counts); false without records.
bool PartBound(const PartRecords& r, const MeshBatch& b);

// The batches of the mesh's live faces, in array order.
std::unique_ptr<LodModel> ExtractBatches(const ProgressiveMesh& mesh, WeldFn weld = nullptr);
// The batches of the given faces, in that order.
std::unique_ptr<LodModel> ExtractBatches(const std::vector<const PmFace*>& faces, WeldFn weld = nullptr);
// What welding answered for a corner's source vertex in one batch, so that its next corner in
// that batch needs no search: while a batch only grows, the first vertex that a value welds
// onto stays the same. A corner's value is a function of its source vertex and the batch (its
// palette) unless its triangle's texture coordinates were shifted, and only a value that welds
// onto itself (no NaN or infinite number) is remembered.
struct WeldMemo {
  struct Entry {
    const MeshBatch* batch = nullptr;
    std::uint32_t vertex = 0;
  };
  std::vector<Entry> entries;  // by source vertex
};
// memo and sources (the source vertex of each corner, an index into memo->entries) go together;
// without them every corner is welded by search.
void AddTriangle(LodModel& model, BatchVertex corners[3], std::uint16_t material,
                 std::uint16_t marker, const std::uint8_t weightCounts[3], std::uint8_t channels,
                 std::uint8_t flag, WeldMemo* memo = nullptr, const std::uint32_t* sources = nullptr);
void AddToBatch(MeshBatch& batch, BatchVertex corners[3], WeldMemo* memo = nullptr,
                const std::uint32_t* sources = nullptr);
// The texture shift of AddToBatch step 1, over the three corners; whether a coordinate was
// beyond the shift limit (and so perhaps moved).
bool ShiftTextureCoordinates(BatchVertex corners[3]);
// The weld match: position, normal, uv0, uv1 within 0.0001, equal bones, weights within 0.01.
bool WeldMatch(const BatchVertex& a, const BatchVertex& b);
// Index of the first vertex of the batch that matches v; otherwise appends v (vertex range and
// vertex count become the new number of vertices) and returns its index.
std::uint32_t WeldVertex(MeshBatch& batch, const BatchVertex& v);

float BatchSimilarity(const PartRecords& r, const MeshBatch& a, const MeshBatch& b);
// Merges batch b into batch a (both base batches of the model), then removes and frees b.
void MergeInto(LodModel& model, MeshBatch* a, MeshBatch* b);
// A batch's palette becomes `palette`; a base batch's vertices name the same bones through it
// (each old slot goes to its bone's slot in the new palette, or stays where the bone is absent
// or the slot lies past the old palette) and lose the bones and weights past weightsPerVertex.
void SetPalette(MeshBatch& batch, const std::uint8_t* palette, std::uint8_t count);
// The merged ascending union of two palettes; false when it would exceed 25 bones.
bool PaletteUnion(const BatchHeader& a, const BatchHeader& b, std::uint8_t* out, std::uint8_t& count);
void MergeBatches(LodModel& model, const PartRecords& r);
void TextureScaleClass(LodModel& model);

}  // namespace tz2
