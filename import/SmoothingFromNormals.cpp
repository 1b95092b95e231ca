// Smoothing groups from corner normals: edge joins, components, greedy colouring. Every
// lookup is a flat table built by counting (edges by their lower vertex, faces by component,
// components by vertex), so a mesh costs a few passes over its faces and no allocation per
// edge or vertex.
#include "import/SmoothingFromNormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace tz2import {
namespace {

constexpr float kAgree = 0.9995f;  // cosine above which two normals are the same

float NormalLength(const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Whether two normals of lengths la and lb agree.
bool Agree(const Point3& a, float la, const Point3& b, float lb) {
  if (la <= 0.0f || lb <= 0.0f) return false;
  return (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) > kAgree;
}

int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

// The corner of face f at vertex v (-1 when f does not use v).
int CornerOf(const Face& f, DWORD v) {
  for (int k = 0; k < 3; ++k)
    if (f.v[k] == v) return k;
  return -1;
}

// Lists of values by key, filled by counting: the entries of key k are
// items[first[k]] .. items[first[k + 1] - 1], in the order they were added.
template <typename Item>
class Buckets {
 public:
  explicit Buckets(size_t keys) : first_(keys + 2, 0) {}
  // Counting pass: one call per entry to come.
  void Count(size_t key) { ++first_[key + 2]; }
  // Between the passes.
  void Lay() {
    std::partial_sum(first_.begin(), first_.end(), first_.begin());
    items_.resize(first_.back());
  }
  // Filling pass: the same entries in the same order.
  void Add(size_t key, const Item& item) { items_[first_[key + 1]++] = item; }
  Item* begin(size_t key) { return items_.data() + first_[key]; }
  Item* end(size_t key) { return items_.data() + first_[key + 1]; }

 private:
  std::vector<size_t> first_;
  std::vector<Item> items_;
};

struct EdgeEnd {
  DWORD high;  // the edge's higher vertex
  int face;
  // The normals of the face at the edge's lower and higher vertex (3 × face + corner).
  std::uint32_t atLow, atHigh;
  bool operator<(const EdgeEnd& o) const { return high != o.high ? high < o.high : face < o.face; }
};

// Joins the faces of every edge whose corner normals agree at both ends; marks them joined.
void JoinAcrossEdges(const Mesh& mesh, const std::vector<Point3>& normals, std::vector<int>& parent,
                     std::vector<char>& joined) {
  const size_t nf = mesh.faces.size();
  const auto edge = [&](size_t f, int k) {
    DWORD a = mesh.faces[f].v[k], b = mesh.faces[f].v[(k + 1) % 3];
    return a > b ? std::pair(b, a) : std::pair(a, b);
  };
  Buckets<EdgeEnd> byLow(static_cast<size_t>(mesh.getNumVerts()));
  for (size_t f = 0; f < nf; ++f)
    for (int k = 0; k < 3; ++k) byLow.Count(edge(f, k).first);
  byLow.Lay();
  for (size_t f = 0; f < nf; ++f)
    for (int k = 0; k < 3; ++k) {
      const auto [low, high] = edge(f, k);
      const auto normal = [&](DWORD v) {
        return static_cast<std::uint32_t>(3 * f + static_cast<size_t>(CornerOf(mesh.faces[f], v)));
      };
      byLow.Add(low, EdgeEnd{high, static_cast<int>(f), normal(low), normal(high)});
    }
  std::vector<float> length(normals.size());
  for (size_t i = 0; i < normals.size(); ++i) length[i] = NormalLength(normals[i]);
  const auto agree = [&](std::uint32_t i, std::uint32_t j) {
    return Agree(normals[i], length[i], normals[j], length[j]);
  };

  // The faces of an edge are the entries of its lower vertex with the same higher vertex. A
  // vertex has a handful of entries, compared pair by pair; a large fan's are sorted first,
  // so that each edge's entries form a run.
  constexpr std::ptrdiff_t kSortAbove = 16;
  for (size_t a = 0; a < static_cast<size_t>(mesh.getNumVerts()); ++a) {
    EdgeEnd* const begin = byLow.begin(a);
    EdgeEnd* const end = byLow.end(a);
    const bool sorted = end - begin > kSortAbove;
    if (sorted) std::sort(begin, end);
    for (EdgeEnd* i = begin; i != end; ++i)
      for (EdgeEnd* j = i + 1; j != end; ++j) {
        if (j->high != i->high) {
          if (sorted) break;
          continue;
        }
        if (!agree(i->atLow, j->atLow) || !agree(i->atHigh, j->atHigh)) continue;
        const int f = i->face, g = j->face;
        joined[static_cast<size_t>(f)] = joined[static_cast<size_t>(g)] = 1;
        parent[static_cast<size_t>(Find(parent, f))] = Find(parent, g);
      }
  }
}

}  // namespace

void AssignSmoothingGroups(Mesh& mesh, const std::vector<Point3>& normals) {
  const size_t nf = mesh.faces.size();
  const size_t nv = static_cast<size_t>(mesh.getNumVerts());
  std::vector<int> parent(nf);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<char> joined(nf, 0);
  JoinAcrossEdges(mesh, normals, parent, joined);

  // Components numbered in order of their first face; a face joined to none has no component.
  std::vector<int> component(nf, -1), number(nf, -1);
  int components = 0;
  for (size_t f = 0; f < nf; ++f) {
    if (!joined[f]) {
      mesh.faces[f].smGroup = 0;
      continue;
    }
    int& id = number[static_cast<size_t>(Find(parent, static_cast<int>(f)))];
    if (id < 0) id = components++;
    component[f] = id;
  }

  // Each component's faces, and the components meeting at each vertex (once per face).
  Buckets<int> facesOf(static_cast<size_t>(components)), atVertex(nv);
  for (size_t f = 0; f < nf; ++f)
    if (component[f] >= 0) {
      facesOf.Count(static_cast<size_t>(component[f]));
      for (DWORD v : mesh.faces[f].v) atVertex.Count(v);
    }
  facesOf.Lay();
  atVertex.Lay();
  for (size_t f = 0; f < nf; ++f)
    if (component[f] >= 0) {
      facesOf.Add(static_cast<size_t>(component[f]), static_cast<int>(f));
      for (DWORD v : mesh.faces[f].v) atVertex.Add(v, component[f]);
    }

  // Components meeting at a vertex are neighbours; colour them greedily in order.
  std::vector<DWORD> groupOf(static_cast<size_t>(components), 0);
  std::vector<int> useCount(32, 0);
  for (int comp = 0; comp < components; ++comp) {
    DWORD taken = 0;
    for (const int* f = facesOf.begin(static_cast<size_t>(comp)); f != facesOf.end(static_cast<size_t>(comp)); ++f)
      for (DWORD v : mesh.faces[static_cast<size_t>(*f)].v)
        for (const int* other = atVertex.begin(v); other != atVertex.end(v); ++other)
          if (*other != comp) taken |= groupOf[static_cast<size_t>(*other)];
    int bit = -1;
    for (int b = 0; b < 32; ++b)
      if (!(taken & (1u << b)) && (bit < 0 || useCount[static_cast<size_t>(b)] < useCount[static_cast<size_t>(bit)])) bit = b;
    if (bit < 0) bit = static_cast<int>(std::min_element(useCount.begin(), useCount.end()) - useCount.begin());
    ++useCount[static_cast<size_t>(bit)];
    groupOf[static_cast<size_t>(comp)] = 1u << bit;
    for (const int* f = facesOf.begin(static_cast<size_t>(comp)); f != facesOf.end(static_cast<size_t>(comp)); ++f)
      mesh.faces[static_cast<size_t>(*f)].smGroup = 1u << bit;
  }
}

}  // namespace tz2import
