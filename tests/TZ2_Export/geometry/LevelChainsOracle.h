// LevelChainsOracle: level chains, palette harmonisation and batch order written literally from
// their description, the reference the tests compare the fast LevelChains with: candidates found
// by a scan of every base batch, entries found by walking the chains, vertices welded by a scan
// of the owner's vertices, the batch order by repeated passes of neighbour exchanges (bubble
// sort) and the class boundaries by repeated exchange passes.
//
// Shared with the production code: the render batches' own operations (BatchSimilarity,
// PaletteUnion, SetPalette, SkinClass, PartBound, WeldMatch through oracle::Weld), which have
// their own tests and references.
#pragma once

#include "TZ2_Export/geometry/RenderBatches.h"

namespace chains_oracle {

void MergeLevel(tz2::LodModel& model, tz2::LodModel& level, const tz2::PartRecords& r);
void AddLevelEntry(tz2::MeshBatch& a, tz2::MeshBatch& b);
void AppendToLastEntry(tz2::MeshBatch& a, tz2::MeshBatch& b);
void HarmonisePalettes(tz2::LodModel& model, const tz2::PartRecords& r);
void SortBatches(tz2::LodModel& model, const tz2::PartRecords& r);

}  // namespace chains_oracle
