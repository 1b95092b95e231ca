// Smoothing groups from corner normals: flat boxes, smooth strips, separated neighbours.
#include "import/SmoothingFromNormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <unordered_map>

namespace {

// The literal first version of the grouping (a hash map of edges, lists per vertex and per
// component), kept as the reference the fast version must match face for face.
namespace reference {

bool Agree(const Point3& a, const Point3& b) {
  const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  if (la <= 0.0f || lb <= 0.0f) return false;
  return (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) > 0.9995f;
}

int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)];
  return i;
}

int CornerOf(const Face& f, DWORD v) {
  for (int k = 0; k < 3; ++k)
    if (f.v[k] == v) return k;
  return -1;
}

void AssignSmoothingGroups(Mesh& mesh, const std::vector<Point3>& normals) {
  const int nf = mesh.getNumFaces();
  std::vector<int> parent(static_cast<size_t>(nf));
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<bool> joined(static_cast<size_t>(nf), false);
  std::unordered_map<uint64_t, std::vector<int>> edges;
  for (int f = 0; f < nf; ++f)
    for (int k = 0; k < 3; ++k) {
      DWORD a = mesh.faces[static_cast<size_t>(f)].v[k], b = mesh.faces[static_cast<size_t>(f)].v[(k + 1) % 3];
      if (a > b) std::swap(a, b);
      edges[(uint64_t(a) << 32) | b].push_back(f);
    }
  for (const auto& [key, faces] : edges) {
    const DWORD a = DWORD(key >> 32), b = DWORD(key & 0xFFFFFFFFu);
    for (size_t i = 0; i < faces.size(); ++i)
      for (size_t j = i + 1; j < faces.size(); ++j) {
        const int f = faces[i], g = faces[j];
        const Face &ff = mesh.faces[static_cast<size_t>(f)], &fg = mesh.faces[static_cast<size_t>(g)];
        const auto n = [&](int face, const Face& fc, DWORD v) { return normals[static_cast<size_t>(3 * face + CornerOf(fc, v))]; };
        if (!Agree(n(f, ff, a), n(g, fg, a)) || !Agree(n(f, ff, b), n(g, fg, b))) continue;
        joined[static_cast<size_t>(f)] = joined[static_cast<size_t>(g)] = true;
        parent[static_cast<size_t>(Find(parent, f))] = Find(parent, g);
      }
  }
  std::vector<std::vector<int>> atVertex(static_cast<size_t>(mesh.getNumVerts()));
  for (int f = 0; f < nf; ++f)
    if (joined[static_cast<size_t>(f)])
      for (DWORD v : mesh.faces[static_cast<size_t>(f)].v) atVertex[v].push_back(Find(parent, f));
  std::unordered_map<int, std::vector<int>> facesOf;
  std::vector<int> order;
  for (int f = 0; f < nf; ++f) {
    if (!joined[static_cast<size_t>(f)]) {
      mesh.faces[static_cast<size_t>(f)].smGroup = 0;
      continue;
    }
    auto& list = facesOf[Find(parent, f)];
    if (list.empty()) order.push_back(Find(parent, f));
    list.push_back(f);
  }
  std::vector<DWORD> groupOf(static_cast<size_t>(nf), 0);
  std::vector<int> useCount(32, 0);
  for (int comp : order) {
    DWORD taken = 0;
    for (int f : facesOf[comp])
      for (DWORD v : mesh.faces[static_cast<size_t>(f)].v)
        for (int other : atVertex[v])
          if (other != comp) taken |= groupOf[static_cast<size_t>(other)];
    int bit = -1;
    for (int b = 0; b < 32; ++b)
      if (!(taken & (1u << b)) && (bit < 0 || useCount[static_cast<size_t>(b)] < useCount[static_cast<size_t>(bit)])) bit = b;
    if (bit < 0) bit = static_cast<int>(std::min_element(useCount.begin(), useCount.end()) - useCount.begin());
    ++useCount[static_cast<size_t>(bit)];
    groupOf[static_cast<size_t>(comp)] = 1u << bit;
    for (int f : facesOf[comp]) mesh.faces[static_cast<size_t>(f)].smGroup = 1u << bit;
  }
}

}  // namespace reference

// Two triangles sharing the edge 1-2 of a unit square (0,1,2) (2,1,3).
Mesh Square() {
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.faces.resize(2);
  m.faces[0].setVerts(0, 1, 2);
  m.faces[1].setVerts(2, 1, 3);
  return m;
}

TEST(SmoothingFromNormals, AgreeingNormalsAcrossTheEdgeShareAGroup) {
  Mesh m = Square();
  const Point3 up(0, 0, 1);
  tz2import::AssignSmoothingGroups(m, std::vector<Point3>(6, up));
  EXPECT_NE(m.faces[0].smGroup, 0u);
  EXPECT_EQ(m.faces[0].smGroup, m.faces[1].smGroup);
}

TEST(SmoothingFromNormals, DisagreeingNormalsGiveGroupZero) {
  Mesh m = Square();
  std::vector<Point3> n(6, Point3(0, 0, 1));
  n[4] = Point3(0, 1, 0);  // face 1's corner at vertex 1 differs from face 0's
  tz2import::AssignSmoothingGroups(m, n);
  EXPECT_EQ(m.faces[0].smGroup, 0u);
  EXPECT_EQ(m.faces[1].smGroup, 0u);
}

TEST(SmoothingFromNormals, TouchingComponentsGetDifferentBits) {
  // Two squares side by side sharing vertices 1 and 3, each smooth inside, a crease between.
  Mesh m = Square();
  m.verts.push_back({2, 0, 0});
  m.verts.push_back({2, 1, 0});
  m.faces.resize(4);
  m.faces[2].setVerts(1, 4, 3);
  m.faces[3].setVerts(3, 4, 5);
  std::vector<Point3> n(12, Point3(0, 0, 1));
  for (int i = 6; i < 12; ++i) n[static_cast<size_t>(i)] = Point3(0, 0.6f, 0.8f);
  tz2import::AssignSmoothingGroups(m, n);
  EXPECT_EQ(m.faces[0].smGroup, m.faces[1].smGroup);
  EXPECT_EQ(m.faces[2].smGroup, m.faces[3].smGroup);
  EXPECT_NE(m.faces[0].smGroup, 0u);
  EXPECT_NE(m.faces[2].smGroup, 0u);
  EXPECT_EQ(m.faces[0].smGroup & m.faces[2].smGroup, 0u);
}

}  // namespace

namespace {

// A rows × cols grid of quads (two triangles each) whose corner normals are drawn from a few
// directions, so smooth patches, creases and many touching components mix; the vertices are
// numbered in a shuffled order, so an edge's lower vertex is anywhere in the face list.
struct CornerMesh {
  Mesh mesh;
  std::vector<Point3> normals;
};

CornerMesh PatchyGrid(int rows, int cols, unsigned seed) {
  std::mt19937 rng(seed);
  CornerMesh out;
  const int nv = (rows + 1) * (cols + 1);
  std::vector<DWORD> label(static_cast<size_t>(nv));
  std::iota(label.begin(), label.end(), 0u);
  std::shuffle(label.begin(), label.end(), rng);
  out.mesh.verts.resize(static_cast<size_t>(nv));
  const Point3 dirs[] = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0.6f, 0, 0.8f}, {0, 0, 0}};
  // Each quad takes one direction for all its corners most of the time.
  std::uniform_int_distribution<int> pick(0, 3), odd(0, 15);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const auto at = [&](int dr, int dc) { return label[static_cast<size_t>((r + dr) * (cols + 1) + c + dc)]; };
      const Point3 d = dirs[pick(rng) % 3];
      for (const auto& tri : {std::array<DWORD, 3>{at(0, 0), at(0, 1), at(1, 0)}, std::array<DWORD, 3>{at(1, 0), at(0, 1), at(1, 1)}}) {
        Face f;
        f.setVerts(tri[0], tri[1], tri[2]);
        out.mesh.faces.push_back(f);
        for (int k = 0; k < 3; ++k) out.normals.push_back(odd(rng) == 0 ? dirs[pick(rng)] : d);
      }
    }
  return out;
}

std::vector<DWORD> GroupsOf(const Mesh& mesh) {
  std::vector<DWORD> out;
  for (const Face& f : mesh.faces) out.push_back(f.smGroup);
  return out;
}

void ExpectSameAsReference(CornerMesh m) {
  Mesh expected = m.mesh;
  reference::AssignSmoothingGroups(expected, m.normals);
  tz2import::AssignSmoothingGroups(m.mesh, m.normals);
  EXPECT_EQ(GroupsOf(m.mesh), GroupsOf(expected));
}

TEST(SmoothingFromNormals, MatchesTheReferenceOnPatchyGrids) {
  for (unsigned seed : {1u, 2u, 3u}) ExpectSameAsReference(PatchyGrid(40, 50, seed));
}

TEST(SmoothingFromNormals, MatchesTheReferenceOnFansNonManifoldEdgesAndDegenerateFaces) {
  // A fan of 200 triangles round vertex 0 (and round the last vertex), an edge of three faces
  // and faces that use a vertex twice, all with agreeing normals except every seventh face.
  CornerMesh m;
  const DWORD rim = 200;
  m.mesh.verts.resize(rim + 2);
  const auto add = [&](DWORD a, DWORD b, DWORD c, const Point3& n) {
    Face f;
    f.setVerts(a, b, c);
    m.mesh.faces.push_back(f);
    for (int k = 0; k < 3; ++k) m.normals.push_back(n);
  };
  for (DWORD i = 0; i < rim; ++i) {
    const Point3 n = i % 7 == 0 ? Point3(0, 1, 0) : Point3(0, 0, 1);
    add(0, 1 + i, 1 + (i + 1) % rim, n);
    add(rim + 1, 1 + (i + 1) % rim, 1 + i, n);
  }
  add(1, 2, 3, Point3(0, 0, 1));  // a third face on the edge 1-2
  add(5, 5, 6, Point3(0, 0, 1));
  add(6, 5, 5, Point3(0, 0, 1));
  add(9, 9, 9, Point3(0, 0, 1));
  ExpectSameAsReference(m);
}

}  // namespace
