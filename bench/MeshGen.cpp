// tz2_meshgen: writes the generated test meshes of the whole-export benchmarks and of the
// byte-for-byte export corpus as binary glTF files, so that `tz2 export` and other tools can
// read the very same file.
//
//   tz2_meshgen grid|sphere FACES OUT.glb [--skinned] [--seams]
//
// grid:   n × n quads (2 n² faces, n = round(sqrt(FACES / 2))) over rolling hills, texture
//         coordinates repeating four times across.
// sphere: a latitude-longitude sphere of 2 m × m quads with one triangle per quad at the poles
//         (4 m (m − 1) faces, m = round(sqrt(FACES / 4))); its texture wraps once, so the
//         vertices of the first column are repeated with u = 1 (a texture seam).
// --seams: a second material on a quarter of the faces; on the grid the right half also gets
//         texture coordinates of its own, so the middle column is a texture seam.
// --skinned: a chain of 12 joints along the mesh, each vertex on two or three joints, and a
//         two-second clip that bends the chain.
// Everything is computed from the arguments alone: the same arguments give the same bytes.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Number of joints in the chain. Skin spreads each vertex over the range 0 to kJoints − 1, and
// AddSkeleton makes one node, one inverse bind matrix and one animation channel per joint.
constexpr int kJoints = 12;
constexpr float kPi = 3.14159265f;

// Joints and weights start at zero, and only Skin fills them. An unskinned mesh keeps these zeros,
// and Document never writes them out.
struct Vertex {
  float p[3], n[3], uv[2];
  std::uint16_t joints[4] = {};
  float weights[4] = {};
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> faces[2];  // per material, three corners each
  int axis = 0;                         // the joints run along this axis
  // start and length map a position on axis to the chain: start is where the first joint sits and
  // start + length where the last one sits.
  float start = 0.0f, length = 1.0f;
};

// Terrain height at (x, z) from two fixed sine products, so heights stay within ±0.75 and the same
// x, z always give the same height.
float Height(float x, float z) { return 0.6f * std::sin(0.35f * x) * std::cos(0.27f * z) + 0.15f * std::sin(1.3f * x + 0.8f * z); }

// Lays out (n + 1)² vertices one unit apart in x and z, with u and v running from 0 to 4 across,
// then two triangles per quad. When seams is set, the quads of rows z below n / 4 go to material 1
// (for n = 22, rows 0 to 4).
Mesh Grid(int n, bool seams) {
  Mesh m;
  const int half = n / 2;
  auto add = [&](int x, int z, float uOffset) {
    Vertex v{};
    v.p[0] = static_cast<float>(x);
    v.p[1] = Height(static_cast<float>(x), static_cast<float>(z));
    v.p[2] = static_cast<float>(z);
    v.uv[0] = 4.0f * x / n + uOffset;
    v.uv[1] = 4.0f * z / n;
    m.vertices.push_back(v);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
  };
  // left and right map a grid point to its vertex index. They differ only in column half when
  // seams is set, where right points at a copy whose u is 0.5 higher.
  std::vector<std::uint32_t> left((n + 1) * (n + 1)), right((n + 1) * (n + 1));
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const int i = z * (n + 1) + x;
      left[i] = right[i] = add(x, z, 0.0f);
      if (seams && x == half) right[i] = add(x, z, 0.5f);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Quads from column half onward read right, so the quads on either side of column half use
      // different vertices there and that column becomes a texture seam.
      const std::vector<std::uint32_t>& at = seams && x >= half ? right : left;
      const std::uint32_t a = at[z * (n + 1) + x], b = at[z * (n + 1) + x + 1];
      const std::uint32_t c = at[(z + 1) * (n + 1) + x + 1], d = at[(z + 1) * (n + 1) + x];
      std::vector<std::uint32_t>& list = m.faces[seams && z < n / 4 ? 1 : 0];
      // Counter-clockwise seen from +y (the up axis of glTF).
      list.insert(list.end(), {a, c, b, a, d, c});
    }
  // The chain runs along x from 0 to n, the grid's full width.
  m.axis = 0;
  m.start = 0.0f;
  m.length = static_cast<float>(n);
  return m;
}

// Builds rows + 1 rings of columns + 1 points, with theta running from the top pole (j = 0) to the
// bottom and phi going once around. The last column repeats the first in place with u = 1. Normals
// are the unit directions taken before the bump, so they stay analytic.
Mesh Sphere(int rows, bool seams) {
  Mesh m;
  const int columns = 2 * rows;
  const float radius = 5.0f;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      const float theta = kPi * j / rows, phi = 2.0f * kPi * i / columns;
      // The radius varies by at most 4 % with theta and phi, so the positions stay close to the
      // sphere of the analytic normals.
      const float bump = 1.0f + 0.04f * std::sin(5.0f * theta) * std::cos(3.0f * phi);
      Vertex v{};
      v.n[0] = std::sin(theta) * std::cos(phi);
      v.n[1] = std::cos(theta);
      v.n[2] = -std::sin(theta) * std::sin(phi);
      for (int k = 0; k < 3; ++k) v.p[k] = radius * bump * v.n[k];
      v.uv[0] = static_cast<float>(i) / columns;
      v.uv[1] = static_cast<float>(j) / rows;
      m.vertices.push_back(v);
    }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (columns + 1) + i); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // When seams is set, material 1 takes the bottom quarter of the rows (for rows = 16, j from
      // 12 on).
      std::vector<std::uint32_t>& list = m.faces[seams && j >= (3 * rows) / 4 ? 1 : 0];
      const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      // On the first row a and b both lie at the top pole, and on the last row c and d both lie at
      // the bottom pole. Those triangles would be degenerate and are skipped, giving rows ×
      // columns × 2 − 2 × columns faces in all (960 for rows = 16).
      if (j > 0) list.insert(list.end(), {a, d, b});
      if (j + 1 < rows) list.insert(list.end(), {b, d, c});
    }
  // The chain runs along y from 10 % beyond the radius below to 10 % beyond it above, so every
  // vertex lies inside the chain's span.
  m.axis = 1;
  m.start = -radius * 1.1f;
  m.length = 2.2f * radius;
  return m;
}

// Area-weighted vertex normals from the faces (the sphere keeps its analytic ones).
void ComputeNormals(Mesh& m) {
  // Normals are zeroed first because the loop below adds into them.
  for (Vertex& v : m.vertices) v.n[0] = v.n[1] = v.n[2] = 0.0f;
  for (const auto& list : m.faces)
    for (std::size_t f = 0; f + 2 < list.size(); f += 3) {
      Vertex* c[3] = {&m.vertices[list[f]], &m.vertices[list[f + 1]], &m.vertices[list[f + 2]]};
      float e1[3], e2[3];
      for (int k = 0; k < 3; ++k) e1[k] = c[1]->p[k] - c[0]->p[k], e2[k] = c[2]->p[k] - c[0]->p[k];
      // The length of this unnormalised cross product is twice the triangle's area, so summing it
      // at each corner gives larger faces more weight. With the grid's winding, both triangles of
      // a flat quad give +y.
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      for (Vertex* v : c)
        for (int k = 0; k < 3; ++k) v->n[k] += n[k];
    }
  for (Vertex& v : m.vertices) {
    const float l = std::sqrt(v.n[0] * v.n[0] + v.n[1] * v.n[1] + v.n[2] * v.n[2]);
    // A vertex used by no face, or whose face normals cancel out, gets a zero normal instead of a
    // division by zero.
    for (float& x : v.n) x = l > 0.0f ? x / l : 0.0f;
  }
}

// Two or three joints per vertex by its place along the chain.
void Skin(Mesh& m) {
  for (Vertex& v : m.vertices) {
    // t is the vertex's place along the chain scaled to 0..kJoints − 1. It is clamped so that
    // vertices outside the span take the end joints.
    const float t = std::clamp((v.p[m.axis] - m.start) / m.length, 0.0f, 1.0f) * (kJoints - 1);
    // j is capped at kJoints − 2 so that joint j + 1 exists. At the far end, t = 11 gives j = 10
    // and f = 1, which puts all the weight on the last joint.
    const int j = std::min(static_cast<int>(t), kJoints - 2);
    const float f = t - static_cast<float>(j);
    v.joints[0] = static_cast<std::uint16_t>(j);
    v.joints[1] = static_cast<std::uint16_t>(j + 1);
    v.weights[0] = 1.0f - f;
    v.weights[1] = f;
    // Past the midpoint between two joints, the joint after next gets a small weight of at most
    // 0.125. The first two weights are scaled by 1 − w2, which keeps the sum at 1: t = 3.8 gives j
    // = 3, f = 0.8 and weights 0.185, 0.74 and 0.075.
    if (j + 2 < kJoints && f > 0.5f) {
      v.joints[2] = static_cast<std::uint16_t>(j + 2);
      v.weights[2] = 0.25f * (f - 0.5f);
      v.weights[0] *= 1.0f - v.weights[2];
      v.weights[1] *= 1.0f - v.weights[2];
    }
  }
}

// Collects the binary chunk and writes the matching bufferViews and accessors into doc. It holds a
// reference, so doc must outlive it, and its constructor replaces any bufferViews and accessors
// doc already has.
class Buffer {
 public:
  explicit Buffer(json& doc) : doc_(doc) {
    doc_["bufferViews"] = json::array();
    doc_["accessors"] = json::array();
  }
  // Appends the bytes as a buffer view and an accessor; returns the accessor's index.
  int Add(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type, int target,
          const json& extra = json::object()) {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    // The padding above runs before the offset is taken, so each view starts at a multiple of 4.
    // That covers the alignment glTF needs for float, short and int components.
    json view = {{"buffer", 0}, {"byteOffset", bytes_.size()}, {"byteLength", bytes}};
    // A target of 0 leaves the view without one; inverse bind matrices and animation data are
    // added this way.
    if (target != 0) view["target"] = target;
    doc_["bufferViews"].push_back(view);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + bytes);
    json accessor = {{"bufferView", doc_["bufferViews"].size() - 1}, {"componentType", componentType}, {"count", count},
                     {"type", type}};
    // extra adds keys such as min and max to the accessor.
    accessor.update(extra);
    doc_["accessors"].push_back(accessor);
    // Each Add pushes exactly one view and one accessor, so an accessor's index equals its view's
    // index as long as only Add fills these arrays.
    return static_cast<int>(doc_["accessors"].size() - 1);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  json& doc_;
  std::vector<std::uint8_t> bytes_;
};

// Component type and buffer target codes as the glTF standard defines them.
constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// Flattens one attribute into a packed array of width floats per vertex, in vertex order. field
// returns a pointer to that attribute's array inside the vertex.
template <typename Field>
std::vector<float> Gather(const Mesh& m, int width, Field field) {
  std::vector<float> out;
  out.reserve(m.vertices.size() * width);
  for (const Vertex& v : m.vertices) out.insert(out.end(), field(v), field(v) + width);
  return out;
}

// Writes the vertex attributes once and shares their accessors across primitives: one primitive
// per non-empty material list, each with its own index accessor. It also sets doc's materials, so
// both materials exist even when seams is off and only material 0 is used.
json Document(const Mesh& m, bool skinned, Buffer& buffer, json& doc) {
  const std::size_t n = m.vertices.size();
  const std::vector<float> positions = Gather(m, 3, [](const Vertex& v) { return v.p; });
  // The bounds start at ±1e30 so the first vertex sets them. glTF requires min and max on POSITION
  // accessors.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const Vertex& v : m.vertices)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v.p[k]), hi[k] = std::max(hi[k], v.p[k]);
  json attributes;
  attributes["POSITION"] = buffer.Add(positions.data(), positions.size() * 4, kFloat, n, "VEC3", kArrayBuffer,
                                      {{"min", {lo[0], lo[1], lo[2]}}, {"max", {hi[0], hi[1], hi[2]}}});
  const std::vector<float> normals = Gather(m, 3, [](const Vertex& v) { return v.n; });
  attributes["NORMAL"] = buffer.Add(normals.data(), normals.size() * 4, kFloat, n, "VEC3", kArrayBuffer);
  const std::vector<float> uvs = Gather(m, 2, [](const Vertex& v) { return v.uv; });
  attributes["TEXCOORD_0"] = buffer.Add(uvs.data(), uvs.size() * 4, kFloat, n, "VEC2", kArrayBuffer);
  if (skinned) {
    std::vector<std::uint16_t> joints;
    for (const Vertex& v : m.vertices) joints.insert(joints.end(), v.joints, v.joints + 4);
    // Joint indices are written as four unsigned shorts per vertex; unused slots keep joint 0 with
    // weight 0.
    attributes["JOINTS_0"] = buffer.Add(joints.data(), joints.size() * 2, kUnsignedShort, n, "VEC4", kArrayBuffer);
    const std::vector<float> weights = Gather(m, 4, [](const Vertex& v) { return v.weights; });
    attributes["WEIGHTS_0"] = buffer.Add(weights.data(), weights.size() * 4, kFloat, n, "VEC4", kArrayBuffer);
  }
  json primitives = json::array();
  for (int material = 0; material < 2; ++material) {
    const auto& list = m.faces[material];
    if (list.empty()) continue;
    const int indices = buffer.Add(list.data(), list.size() * 4, kUnsignedInt, list.size(), "SCALAR", kElementArrayBuffer);
    primitives.push_back({{"attributes", attributes}, {"indices", indices}, {"material", material}});
  }
  doc["materials"] = {{{"name", "Ground"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.6, 0.5, 0.4, 1.0}}}}},
                      {{"name", "Stone"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.5, 0.5, 1.0}}}}}};
  return {{"primitives", primitives}};
}

// Appends the joints as nodes 1 to kJoints, each the child of the one before, so node 0 must
// already be the mesh node. Joint 1 is translated to start and each later joint by step along
// axis, which places joint j (counting from 0) at start + step × j in world space.
void AddSkeleton(const Mesh& m, Buffer& buffer, json& doc) {
  const float step = m.length / (kJoints - 1);
  std::vector<float> inverseBind;
  json joints = json::array();
  for (int j = 0; j < kJoints; ++j) {
    float t[3] = {0, 0, 0};
    t[m.axis] = j == 0 ? m.start : step;
    char name[16];
    std::snprintf(name, sizeof name, "Bone%02d", j + 1);
    json node = {{"name", name}, {"translation", {t[0], t[1], t[2]}}};
    if (j + 1 < kJoints) node["children"] = {j + 2};
    doc["nodes"].push_back(node);
    joints.push_back(j + 1);
    float world[3] = {0, 0, 0};
    world[m.axis] = m.start + step * j;
    // A column-major matrix, as glTF stores them, that translates by the joint's negated world
    // place. For a grid with n = 22, step = 2, so the fifth joint sits at x = 8 and its matrix
    // translates by −8.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -world[0], -world[1], -world[2], 1};
    inverseBind.insert(inverseBind.end(), matrix, matrix + 16);
  }
  const int ibm = buffer.Add(inverseBind.data(), inverseBind.size() * 4, kFloat, kJoints, "MAT4", 0);
  // skeleton names node 1, the chain's root, which is also added to the scene's root nodes below;
  // skin 0 goes on the mesh node.
  doc["skins"] = {{{"joints", joints}, {"inverseBindMatrices", ibm}, {"skeleton", 1}}};
  doc["nodes"][0]["skin"] = 0;
  doc["scenes"][0]["nodes"].push_back(1);

  // Two seconds; every joint turns about the axis across the chain and back.
  constexpr int kKeys = 9;
  std::vector<float> times;
  // Times 0, 0.25, … 2.0 seconds, shared by every sampler through one input accessor.
  for (int k = 0; k < kKeys; ++k) times.push_back(2.0f * k / (kKeys - 1));
  const int input = buffer.Add(times.data(), times.size() * 4, kFloat, kKeys, "SCALAR", 0,
                               {{"min", {times.front()}}, {"max", {times.back()}}});
  json channels = json::array(), samplers = json::array();
  // The chain bends about an axis across it: z for the grid's chain along x, and x for the
  // sphere's chain along y.
  const int bendAxis = m.axis == 0 ? 2 : 0;
  for (int j = 0; j < kJoints; ++j) {
    std::vector<float> rotations;
    for (int k = 0; k < kKeys; ++k) {
      // The angle is in radians with magnitude at most 0.25. Its period is two seconds, so the
      // first and last keys match, and each joint's phase is 0.4 further on.
      const float angle = 0.25f * std::sin(2.0f * kPi * times[k] / 2.0f + 0.4f * j);
      // The quaternion is in x, y, z, w order and rotates by angle about bendAxis.
      float q[4] = {0, 0, 0, std::cos(angle / 2)};
      q[bendAxis] = std::sin(angle / 2);
      rotations.insert(rotations.end(), q, q + 4);
    }
    const int output = buffer.Add(rotations.data(), rotations.size() * 4, kFloat, kKeys, "VEC4", 0);
    samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
    // Channel j uses sampler j, which is pushed in the same loop, and drives node j + 1.
    channels.push_back({{"sampler", j}, {"target", {{"node", j + 1}, {"path", "rotation"}}}});
  }
  doc["animations"] = {{{"name", "Bend"}, {"channels", channels}, {"samplers", samplers}}};
}

// Writes the binary glTF container: a 12-byte header, then the JSON chunk and the BIN chunk, each
// with an 8-byte length-and-type header. doc is dumped here, so everything it must hold, including
// the buffers' byteLength, has to be set before the call.
bool WriteGlb(const std::string& path, const json& doc, std::vector<std::uint8_t>& bin) {
  std::string text = doc.dump();
  while (text.size() % 4 != 0) text.push_back(' ');
  while (bin.size() % 4 != 0) bin.push_back(0);
  // The lengths are taken after padding: the JSON ends in spaces and the binary data in zero
  // bytes, each up to a multiple of 4. The BIN chunk may then exceed the buffer's byteLength by up
  // to three bytes, which the format allows.
  const std::uint32_t total = 12 + 8 + static_cast<std::uint32_t>(text.size()) + 8 + static_cast<std::uint32_t>(bin.size());
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t x) { out.write(reinterpret_cast<const char*>(&x), 4); };
  u32(0x46546C67);  // "glTF"
  u32(2);
  u32(total);
  u32(static_cast<std::uint32_t>(text.size()));
  u32(0x4E4F534A);  // "JSON"
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  u32(static_cast<std::uint32_t>(bin.size()));
  u32(0x004E4942);  // "BIN\0"
  out.write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
  // False when the file could not be opened or any write failed, since a failed open makes every
  // later write fail too.
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: tz2_meshgen grid|sphere FACES OUT.glb [--skinned] [--seams]\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string kind = argv[1];
  // A non-numeric FACES parses as 0 and is refused below.
  const long faces = std::strtol(argv[2], nullptr, 10);
  const std::string path = argv[3];
  bool skinned = false, seams = false;
  // Flags may come in any order after the third argument; an unknown flag prints the usage.
  for (int i = 4; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--skinned")
      skinned = true;
    else if (flag == "--seams")
      seams = true;
    else
      return Usage();
  }
  if (faces < 8 || (kind != "grid" && kind != "sphere")) return Usage();
  Mesh m;
  if (kind == "grid") {
    // n = round(sqrt(FACES / 2)), so FACES = 1000 gives n = 22 and 968 faces. Only the grid needs
    // its normals computed from its faces.
    m = Grid(static_cast<int>(std::lround(std::sqrt(faces / 2.0))), seams);
    ComputeNormals(m);
  } else {
    // m = round(sqrt(FACES / 4)), so FACES = 1000 gives m = 16 and 960 faces.
    m = Sphere(static_cast<int>(std::lround(std::sqrt(faces / 4.0))), seams);
  }
  // Skin reads only positions, so its order relative to the normals does not matter.
  if (skinned) Skin(m);

  // Node 0 is the mesh node; AddSkeleton relies on that index and appends the joints after it.
  json doc = {{"asset", {{"version", "2.0"}, {"generator", "tz2_meshgen"}}}, {"scene", 0}};
  doc["scenes"] = {{{"nodes", {0}}}};
  doc["nodes"] = {{{"name", kind == "grid" ? "Grid" : "Sphere"}, {"mesh", 0}}};
  // The Buffer is made after the other keys, and Document runs before AddSkeleton, so the
  // skeleton's accessors come after the mesh's.
  Buffer buffer(doc);
  doc["meshes"] = {Document(m, skinned, buffer, doc)};
  if (skinned) AddSkeleton(m, buffer, doc);
  // Set after the last Add, so it counts every view's bytes.
  doc["buffers"] = {{{"byteLength", buffer.Bytes().size()}}};
  if (!WriteGlb(path, doc, buffer.Bytes())) {
    std::cerr << "tz2_meshgen: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
