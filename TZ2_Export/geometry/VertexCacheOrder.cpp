// Vertex cache order with incremental corner counts (see VertexCacheOrder.h).
#include "TZ2_Export/geometry/VertexCacheOrder.h"

#include <algorithm>
#include <bit>

namespace tz2 {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A set of triangle numbers that gives its smallest member quickly: one bit per triangle and
// one summary bit per word of 64 triangles.
class TriangleSet {
 public:
  explicit TriangleSet(std::uint32_t size) : words_((size + 63) / 64, 0), summary_((words_.size() + 63) / 64, 0) {}
  // t is not a member.
  void Insert(std::uint32_t t) {
    words_[t / 64] |= Bit(t % 64);
    summary_[t / 4096] |= Bit(t / 64 % 64);
    ++count_;
  }
  // t is a member.
  void Erase(std::uint32_t t) {
    std::uint64_t& w = words_[t / 64];
    w &= ~Bit(t % 64);
    if (w == 0) summary_[t / 4096] &= ~Bit(t / 64 % 64);
    --count_;
  }
  // The smallest member, or kNone.
  std::uint32_t First() const {
    if (count_ == 0) return kNone;
    for (std::size_t s = 0; s < summary_.size(); ++s) {
      if (summary_[s] == 0) continue;
      const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(summary_[s]));
      return static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(words_[w])));
    }
    return kNone;
  }

 private:
  static std::uint64_t Bit(std::uint32_t i) { return std::uint64_t{1} << i; }
  std::vector<std::uint64_t> words_, summary_;
  std::uint32_t count_ = 0;
};

// The triangles waiting to be taken, by their corner counts in the two caches: each waiting
// triangle is in the set of its key (small count × 4 + large count), so the next one is the
// smallest member of the highest non-empty set.
class TriangleQueue {
 public:
  TriangleQueue(const GrowArray<BatchTriangle>& triangles, std::uint32_t vertexCount)
      : triangles_(triangles), key_(triangles.Count(), 0) {
    // Corner occurrences per vertex, one entry per corner (a repeated corner counts twice).
    first_.assign(vertexCount + 1, 0);
    for (const BatchTriangle& t : triangles)
      for (std::uint32_t v : t.v) ++first_[v + 1];
    waiting_.assign(first_.begin() + 1, first_.end());
    for (std::uint32_t v = 0; v < vertexCount; ++v) first_[v + 1] += first_[v];
    uses_.resize(first_[vertexCount]);
    std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
    for (std::uint32_t i = 0; i < triangles.Count(); ++i)
      for (std::uint32_t v : triangles[i].v) uses_[fill[v]++] = i;
    sets_.reserve(kKeys);
    for (int key = 0; key < kKeys; ++key) sets_.emplace_back(triangles.Count());
    for (std::uint32_t i = 0; i < triangles.Count(); ++i) sets_[0].Insert(i);  // no corner cached yet
  }

  // The triangle to take next, or kNone; it is marked done.
  std::uint32_t Take() {
    for (int key = kKeys - 1; key >= 0; --key) {
      const std::uint32_t t = sets_[key].First();
      if (t == kNone) continue;
      sets_[key].Erase(t);
      key_[t] = kDone;
      for (std::uint32_t v : triangles_[t].v) --waiting_[v];
      return t;
    }
    return kNone;
  }

  // The corner counts of v's waiting triangles moved by `step`: ±4 for the small cache, ±1 for
  // the large one, or their sum when v entered or left both. A triangle's corner counts are at
  // most 3 (one per corner: a vertex is counted in once per use while it stays in the cache).
  void Count(std::uint32_t v, int step) {
    if (waiting_[v] == 0) return;  // every triangle of v is taken
    for (std::uint32_t i = first_[v]; i < first_[v + 1]; ++i) {
      const std::uint32_t t = uses_[i];
      const std::uint8_t old = key_[t];
      if (old == kDone) continue;
      const auto key = static_cast<std::uint8_t>(old + step);
      sets_[old].Erase(t);
      sets_[key].Insert(t);
      key_[t] = key;
    }
  }

 private:
  static constexpr int kKeys = 16;
  static constexpr std::uint8_t kDone = 0xFF;  // the key of a triangle taken already

  const GrowArray<BatchTriangle>& triangles_;
  // Per triangle: the key of the set it is in (small count × 4 + large count), or kDone.
  std::vector<std::uint8_t> key_;
  // Per vertex: its corner occurrences in triangles not taken yet.
  std::vector<std::uint32_t> waiting_;
  std::vector<std::uint32_t> first_, uses_;
  std::vector<TriangleSet> sets_;
};

// The key changes of the vertices that entered or left a cache while one triangle's corners
// were pushed, summed per vertex: the keys only matter when the next triangle is taken, so a
// vertex that entered both caches has its triangles moved once.
class KeySteps {
 public:
  void Add(std::uint32_t v, int step) {
    for (std::uint32_t i = 0; i < count_; ++i)
      if (vertex_[i] == v) {
        step_[i] += step;
        return;
      }
    vertex_[count_] = v;
    step_[count_++] = step;
  }
  void ApplyTo(TriangleQueue& queue) {
    for (std::uint32_t i = 0; i < count_; ++i)
      if (step_[i] != 0) queue.Count(vertex_[i], step_[i]);
    count_ = 0;
  }

 private:
  // Six pushes a triangle, each an entry and perhaps an eviction.
  std::uint32_t vertex_[12];
  int step_[12];
  std::uint32_t count_ = 0;
};

// A FIFO cache of vertex indices; pushing a present vertex does nothing.
class Fifo {
 public:
  Fifo(std::uint32_t size, std::uint32_t vertexCount, int step, KeySteps& steps)
      : slots_(size, kNone), present_(vertexCount, 0), step_(step), steps_(steps) {}

  void Push(std::uint32_t v) {
    if (present_[v]) return;
    cursor_ = (cursor_ + 1) % slots_.size();
    const std::uint32_t evicted = slots_[cursor_];
    if (evicted != kNone) {
      present_[evicted] = 0;
      steps_.Add(evicted, -step_);
    }
    slots_[cursor_] = v;
    present_[v] = 1;
    steps_.Add(v, step_);
  }

 private:
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint8_t> present_;
  std::size_t cursor_ = static_cast<std::size_t>(-1);
  int step_;
  KeySteps& steps_;
};

}  // namespace

std::vector<std::uint32_t> CacheOrder(const GrowArray<BatchTriangle>& triangles, std::uint32_t vertexCount,
                                      bool pushAll, std::vector<std::uint32_t>* newIndex) {
  TriangleQueue queue(triangles, vertexCount);
  KeySteps steps;
  Fifo small(kSmallCacheSize, vertexCount, 4, steps);
  Fifo large(kLargeCacheSize, vertexCount, 1, steps);
  if (newIndex != nullptr) newIndex->assign(vertexCount, kNone);
  std::uint32_t next = 0;
  std::vector<std::uint32_t> order;
  order.reserve(triangles.Count());
  for (std::uint32_t t = queue.Take(); t != kNone; t = queue.Take()) {
    order.push_back(t);
    const std::uint32_t* c = triangles[t].v;
    if (pushAll) {
      for (int k = 0; k < 3; ++k) small.Push(c[k]);
      for (int k = 0; k < 3; ++k) large.Push(c[k]);
    } else {
      for (int k = 0; k < 3; ++k) {
        if ((*newIndex)[c[k]] != kNone) continue;
        (*newIndex)[c[k]] = next++;
        small.Push(c[k]);
        large.Push(c[k]);
      }
    }
    steps.ApplyTo(queue);
  }
  return order;
}

void VertexCacheOrder(MeshBatch& a) {
  const std::uint32_t n = a.vertices.Count();
  std::vector<std::uint32_t> newIndex;
  const std::vector<std::uint32_t> order = CacheOrder(a.triangles, n, false, &newIndex);
  std::uint32_t next = 0;
  for (std::uint32_t v : newIndex) next += v != kNone ? 1 : 0;
  a.header.vertexRange = static_cast<std::uint16_t>(next);
  for (std::uint32_t& v : newIndex)
    if (v == kNone) v = next++;

  GrowArray<BatchTriangle> triangles;
  triangles.Reserve(a.triangles.Count());
  for (std::uint32_t t : order) {
    const BatchTriangle& o = a.triangles[t];
    triangles.Append(BatchTriangle{{newIndex[o.v[0]], newIndex[o.v[1]], newIndex[o.v[2]]}});
  }
  a.triangles = std::move(triangles);
  GrowArray<BatchVertex> vertices;
  vertices.Reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) vertices.Append(a.vertices[0]);
  for (std::uint32_t i = 0; i < n; ++i) vertices[newIndex[i]] = a.vertices[i];
  a.vertices = std::move(vertices);
  a.welds.Clear();

  for (MeshBatch* e = a.next; e != nullptr; e = e->next) {
    std::uint32_t range = 0;
    for (BatchTriangle& t : e->triangles)
      for (std::uint32_t& v : t.v) v = newIndex[v], range = std::max(range, v + 1);
    e->header.vertexRange = static_cast<std::uint16_t>(std::max<std::uint32_t>(range, 1));
    const std::vector<std::uint32_t> entryOrder = CacheOrder(e->triangles, n, true, nullptr);
    GrowArray<BatchTriangle> reordered;
    reordered.Reserve(e->triangles.Count());
    for (std::uint32_t t : entryOrder) reordered.Append(e->triangles[t]);
    e->triangles = std::move(reordered);
  }
}

}  // namespace tz2
