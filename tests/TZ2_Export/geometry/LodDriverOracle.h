// LodDriverOracle: the level-of-detail mesh section written literally from the description of
// WriteLodMeshes and WriteModel, the reference the tests compare the exporter's section with.
//
// One pass from the surfaces to the bytes: the base mesh (two passes for a two-sided material
// with two-sided lighting, the second with negated normals and reversed winding), the batches,
// the level loop (targets of 80, 55, 30 and 10 % computed exactly, raised to 120 faces with
// the loop's end, the 127000-index limit checked before each reduction), then cache order,
// palettes and order, and the section's bytes field by field with the leading byte count.
// The material table is applied to the faces from the start.
//
// Shared with the production code: the progressive mesh, ExtractBatches, TextureScaleClass and
// ModelFrame (each with tests of its own); the plain references do the merging (BatchOracle.h),
// the level chains and order (LevelChainsOracle.h) and the cache order.
#pragma once

#include <cstdint>
#include <vector>

#include "TZ2_Export/shell/ExportState.h"

class ProgressiveMesh;

namespace lod_oracle {

struct Section {
  std::vector<std::uint8_t> bytes;  // empty without faces
  std::uint8_t levels = 0;          // the header's mesh level count
  bool limitReached = false;        // a level was refused for the 127000-index limit
};

Section WriteLodMeshes(tz2::ExportState& s, const std::vector<std::uint32_t>& materialTable);

// Step 2 alone: the base mesh of the state's surfaces.
void FillBaseMesh(tz2::ExportState& s, const std::vector<std::uint32_t>& materialTable, ProgressiveMesh& base);

}  // namespace lod_oracle
