// The literal level chains, palette harmonisation and batch order (see LevelChainsOracle.h).
#include "tests/TZ2_Export/geometry/LevelChainsOracle.h"

#include <cstring>
#include <utility>
#include <vector>

#include "tests/TZ2_Export/geometry/BatchOracle.h"

namespace chains_oracle {

using namespace tz2;

namespace {

std::uint32_t Entries(const MeshBatch& a) {
  std::uint32_t n = 0;
  for (const MeshBatch* e = a.next; e != nullptr; e = e->next) n = n + 1;
  return n;
}

MeshBatch& LastOfChain(MeshBatch& a) {
  MeshBatch* e = &a;
  while (e->next != nullptr) e = e->next;
  return *e;
}

// A header with vertex range, vertex count and triangle count 0, owned by `owner`.
MeshBatch* EmptyEntry(const BatchHeader& header, MeshBatch& owner, std::uint8_t channels, std::uint8_t weights) {
  auto* e = new MeshBatch;
  e->header = header;
  e->header.vertexRange = 0;
  e->header.vertexCount = 0;
  e->header.triangleCount = 0;
  e->owner = &owner;
  e->channels = channels;
  e->weightsPerVertex = weights;
  return e;
}

// Step 1 of AddLevelEntry: u = the union of a's and b's palettes for a, each of a's entries
// and b.
void UnitePalettes(MeshBatch& a, MeshBatch& b) {
  std::uint8_t u[kMaxPalette];
  std::uint8_t count = 0;
  PaletteUnion(a.header, b.header, u, count);
  SetPalette(a, u, count);
  for (MeshBatch* e = a.next; e != nullptr; e = e->next) SetPalette(*e, u, count);
  SetPalette(b, u, count);
}

// Step 2: b's vertices (its vertex range of them) welded into a's array, one by one.
std::vector<std::uint32_t> WeldInto(MeshBatch& a, const MeshBatch& b) {
  std::vector<std::uint32_t> map(b.vertices.Count(), 0);
  for (std::uint32_t i = 0; i < b.header.vertexRange && i < b.vertices.Count(); ++i) map[i] = oracle::Weld(a, b.vertices[i]);
  return map;
}

// Equal only when the counts match and every used slot matches in order, so the same bones in
// another order count as different palettes.
bool SamePalettes(const BatchHeader& a, const BatchHeader& b) {
  if (a.paletteCount != b.paletteCount) return false;
  for (int i = 0; i < a.paletteCount; ++i)
    if (a.palette[i] != b.palette[i]) return false;
  return true;
}

// Orders by signed material, then detail marker, then part binding, with the unbound batch one
// higher. Example: material 2, detail marker 3, not part bound gives (2*32768+3)*2+1 = 131079. A
// material whose int16 view is negative gives a negative product that wraps to a large uint32.
std::uint32_t Key(const MeshBatch& b, const PartRecords& r) {
  const std::int64_t m = static_cast<std::int16_t>(b.header.material);
  const std::int64_t x = PartBound(r, b) ? 0 : 1;
  return static_cast<std::uint32_t>((m * 32768 + b.header.detailMarker) * 2 + x);
}

// Moves the batches of material m to the end of [first, last) (repeated passes exchanging an
// m batch with a following other one), or to its start (exchanging another batch with a
// following m batch).
void MoveMaterial(std::vector<MeshBatch*>& list, std::size_t first, std::size_t last, std::uint16_t m, bool toEnd) {
  // Each pass only swaps an m batch with a non-m neighbour, so batches of other materials keep
  // their relative order. Passes repeat until one makes no exchange.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t i = first; i + 1 < last; ++i) {
      const bool here = list[i]->header.material == m, after = list[i + 1]->header.material == m;
      if ((toEnd && here && !after) || (!toEnd && !here && after)) {
        std::swap(list[i], list[i + 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace

// Triangles are renumbered through the weld map into the owner's vertex array. The vertex range
// becomes the largest mapped index plus one, so indices 4, 7, 2 give 8; with no triangles it is 1.
// The vertex count stays 0 because the vertices live in the owner, and the entry goes to the end
// of the chain.
void AddLevelEntry(MeshBatch& a, MeshBatch& b) {
  UnitePalettes(a, b);
  const std::vector<std::uint32_t> map = WeldInto(a, b);
  auto* e = new MeshBatch;
  e->header = b.header;
  e->owner = &a;
  e->channels = a.channels;
  e->weightsPerVertex = a.weightsPerVertex;
  std::uint32_t largest = 0;
  bool any = false;
  for (const BatchTriangle& t : b.triangles) {
    const BatchTriangle mapped{{map[t.v[0]], map[t.v[1]], map[t.v[2]]}};
    for (std::uint32_t v : mapped.v)
      if (!any || v > largest) largest = v, any = true;
    e->triangles.Append(mapped);
  }
  e->header.triangleCount = static_cast<std::uint16_t>(e->triangles.Count());
  e->header.vertexRange = static_cast<std::uint16_t>(any ? largest + 1 : 1);
  e->header.vertexCount = 0;
  LastOfChain(a).next = e;
}

// Used when the batch already holds an entry for the current level, so b's triangles join that
// last entry instead of starting another.
void AppendToLastEntry(MeshBatch& a, MeshBatch& b) {
  UnitePalettes(a, b);
  const std::vector<std::uint32_t> map = WeldInto(a, b);
  MeshBatch& last = LastOfChain(a);
  // Starting at the current range minus one means the range can only grow. The int64 keeps a range
  // of 0 at -1 instead of wrapping, so an empty b leaves the range at 0.
  std::int64_t largest = static_cast<std::int64_t>(last.header.vertexRange) - 1;
  for (const BatchTriangle& t : b.triangles) {
    const BatchTriangle mapped{{map[t.v[0]], map[t.v[1]], map[t.v[2]]}};
    for (std::uint32_t v : mapped.v)
      if (static_cast<std::int64_t>(v) > largest) largest = v;
    last.triangles.Append(mapped);
  }
  last.header.vertexRange = static_cast<std::uint16_t>(1 + largest);
  last.header.triangleCount = static_cast<std::uint16_t>(last.triangles.Count());
}

void MergeLevel(LodModel& model, LodModel& level, const PartRecords& r) {
  // 1.
  model.levelCount = static_cast<std::uint8_t>(model.levelCount + 1);
  // After the increment, n is the number of entries every chain must hold once this level is
  // merged.
  const std::uint32_t n = model.levelCount;
  bool created = false;
  // 2.
  for (std::uint32_t i = 0; i < level.batches.Count(); ++i) {
    MeshBatch* b = level.batches[i];
    MeshBatch* chosen = nullptr;
    float best = 0.0f;
    for (std::uint32_t k = 0; k < model.batches.Count(); ++k) {
      MeshBatch* a = model.batches[k];
      const bool candidate = a->header.material == b->header.material && a->header.detailMarker == b->header.detailMarker &&
                             a->header.flag == b->header.flag && a->weightsPerVertex == b->weightsPerVertex &&
                             a->channels == b->channels;
      if (!candidate) continue;
      const float s = BatchSimilarity(r, *a, *b);
      // Only a strictly positive similarity can choose a batch. On ties the earlier base batch
      // stays chosen.
      if (s > 0.0f && s > best) {
        best = s;
        chosen = a;
      }
    }
    if (chosen != nullptr) {
      // A chain with n entries already took a triangle set from this level, so b's triangles go
      // into that same entry.
      if (Entries(*chosen) == n)
        AppendToLastEntry(*chosen, *b);
      else
        AddLevelEntry(*chosen, *b);
      continue;
    }
    // The new base batch has no triangles of its own. Its triangles must sit in the n-th entry,
    // after n-1 empty ones.
    auto* created_ = new MeshBatch;
    created_->header = b->header;
    created_->header.vertexRange = 0;
    created_->header.vertexCount = 0;
    created_->header.triangleCount = 0;
    created_->channels = b->channels;
    created_->weightsPerVertex = b->weightsPerVertex;
    created_->weld = model.weld;
    model.batches.Append(created_);
    AddLevelEntry(*created_, *b);
    // The entry AddLevelEntry built is detached, the empty entries are put in front, and then it
    // is reattached. Example: n = 3 gives base, empty, empty, entry, which is 3 entries.
    MeshBatch* entry = created_->next;
    created_->next = nullptr;
    for (std::uint32_t k = 1; k < n; ++k)
      LastOfChain(*created_).next = EmptyEntry(b->header, *created_, created_->channels, created_->weightsPerVertex);
    LastOfChain(*created_).next = entry;
    created = true;
  }
  // 3.
  for (std::uint32_t k = 0; k < model.batches.Count(); ++k) {
    // Pads every chain this level did not reach with empty entries, so each ends with exactly n.
    MeshBatch* a = model.batches[k];
    while (Entries(*a) < n) LastOfChain(*a).next = EmptyEntry(a->header, *a, a->channels, a->weightsPerVertex);
  }
  // 4.
  if (created) SortBatches(model, r);
}

void HarmonisePalettes(LodModel& model, const PartRecords& r) {
  // 1.
  SortBatches(model, r);
  // The batches are listed by skin class, and within a class in the order SortBatches left.
  std::vector<MeshBatch*> t;
  for (int cls = 0; cls < kSkinClasses; ++cls)
    for (std::uint32_t k = 0; k < model.batches.Count(); ++k)
      if (SkinClass(*model.batches[k]) == cls) t.push_back(model.batches[k]);
  // 2.
  for (bool changed = true; changed;) {
    changed = false;
    // Only neighbours with equal weights, material, detail marker and flag are united, and the
    // union goes onto each batch's whole chain. A pass that changes any pair forces another,
    // because a grown palette may now differ from its other neighbour.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      MeshBatch& p = *t[i];
      MeshBatch& q = *t[i + 1];
      if (p.weightsPerVertex != q.weightsPerVertex || p.header.material != q.header.material ||
          p.header.detailMarker != q.header.detailMarker || p.header.flag != q.header.flag)
        continue;
      if (SamePalettes(p.header, q.header)) continue;
      std::uint8_t u[kMaxPalette];
      std::uint8_t count = 0;
      // A pair whose union PaletteUnion reports as failing keeps both palettes.
      if (!PaletteUnion(p.header, q.header, u, count)) continue;
      for (MeshBatch* e = &p; e != nullptr; e = e->next) SetPalette(*e, u, count);
      for (MeshBatch* e = &q; e != nullptr; e = e->next) SetPalette(*e, u, count);
      changed = true;
    }
  }
  // 3.
  for (std::size_t i = 1; i < t.size(); ++i) {
    // Each palette is reordered so the bones it shares with the previous batch's palette sit in
    // the same slots. Example: previous [5,9] and this [9,5,2] gives [5,9,2].
    const BatchHeader& p = t[i - 1]->header;
    MeshBatch& q = *t[i];
    std::uint8_t palette[kMaxPalette];
    std::memcpy(palette, q.header.palette, kMaxPalette);
    const std::uint8_t count = q.header.paletteCount;
    bool exchanged = false;
    const int smaller = p.paletteCount < count ? p.paletteCount : count;
    for (int j = 0; j < smaller; ++j)
      for (int s = 0; s < count; ++s)
        if (palette[s] == p.palette[j]) {
          if (s != j) {
            std::swap(palette[s], palette[j]);
            exchanged = true;
          }
          break;
        }
    if (exchanged)
      for (MeshBatch* e = &q; e != nullptr; e = e->next) SetPalette(*e, palette, count);
  }
  // 4.
  for (std::uint32_t k = 0; k < model.batches.Count(); ++k) {
    MeshBatch& a = *model.batches[k];
    for (MeshBatch* e = &a; e != nullptr; e = e->next) {
      // The mask sets bit k for each bone k referenced by the entry's triangles. The vertices and
      // weight count come from the base batch, whose array all entries index, with at most 4 slots
      // read. Bones 3 and 5 give 0x28.
      std::uint32_t mask = 0;
      for (const BatchTriangle& tri : e->triangles)
        for (std::uint32_t v : tri.v)
          for (int slot = 0; slot < a.weightsPerVertex && slot < 4; ++slot) mask |= 1u << a.vertices[v].bones[slot];
      e->header.usageMask = mask;
    }
  }
}

void SortBatches(LodModel& model, const PartRecords& r) {
  std::vector<MeshBatch*> list(model.batches.begin(), model.batches.end());
  // 1. Bubble sort, descending keys.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    // Only a strictly larger key swaps, so batches with equal keys keep their order.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
      if (Key(*list[i + 1], r) > Key(*list[i], r)) {
        std::swap(list[i], list[i + 1]);
        exchanged = true;
      }
  }
  // 2. Regrouped by skin class, in class order.
  std::vector<MeshBatch*> grouped;
  std::vector<std::pair<std::size_t, std::size_t>> classes;  // the present classes' ranges
  for (int cls = 0; cls < kSkinClasses; ++cls) {
    const std::size_t first = grouped.size();
    for (MeshBatch* b : list)
      if (SkinClass(*b) == cls) grouped.push_back(b);
    if (grouped.size() > first) classes.emplace_back(first, grouped.size());
  }
  // 3. The class boundaries.
  const std::size_t n = classes.size();
  if (n > 1) {
    // Element k holds the material placed at class k's start by the previous boundary and at its
    // end by its own boundary. The initial value stands for none chosen yet.
    std::vector<std::uint16_t> e(n + 1, static_cast<std::uint16_t>(-1000));
    for (std::size_t k = 0; k < n; ++k) {
      const auto [a0, a1] = classes[k];
      // The last class pairs with the first, so the boundaries wrap around.
      const auto [b0, b1] = classes[k + 1 < n ? k + 1 : 0];
      bool found = false;
      std::uint16_t m = 0;
      for (std::size_t x = a0; x < a1 && !found; ++x)
        for (std::size_t y = b0; y < b1 && !found; ++y) {
          const std::uint16_t mx = grouped[x]->header.material;
          // The material must differ from e[k], which is already at this class's start, and from
          // e[k+1]. Moving either again would undo an earlier boundary.
          if (mx == grouped[y]->header.material && mx != e[k] && mx != e[k + 1]) {
            m = mx;
            found = true;
          }
        }
      if (found) {
        e[k] = m;
        e[k + 1] = m;
        MoveMaterial(grouped, a0, a1, m, true);
        MoveMaterial(grouped, b0, b1, m, false);
      }
      // Copies class 0's end material to the wrap slot, so the last boundary does not pull that
      // material to class 0's start.
      if (k == 0) e[n] = e[0];
    }
  }
  // The grouped order is written back over the model's batch list in place.
  for (std::uint32_t i = 0; i < model.batches.Count(); ++i) model.batches[i] = grouped[i];
}

}  // namespace chains_oracle
