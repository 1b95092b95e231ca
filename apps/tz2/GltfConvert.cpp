// GltfConvert: TZ2 file -> glTF model. The file's bones are rebuilt from the decoded tracks
// (W_i(f) = K_i(f) × bind_i × W_parent(f), docs/tz2-format.md), turned into glTF's frame
// (C × W × C) and split into each joint's local translation and rotation per frame; the batches
// become primitives whose joints are the palette's bones.
#include "apps/tz2/GltfConvert.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tiny_gltf.h>

#include "TZ2_Export/format/ModelCheck.h"
#include "TZ2_Export/format/Tz2Reader.h"
#include "TZ2_Export/geometry/Mat4.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {
namespace {

using Vec3 = std::array<float, 3>;
using Rotation = std::array<double, 4>;  // x, y, z, w

// A point or direction of the file in glTF's frame: z negated (with the file's y/z exchange,
// the quarter turn from Z-up to Y-up).
Vec3 ToGltf(const float* p) { return {p[0], p[1], -p[2]}; }

// A rigid matrix of the file (row vectors) in glTF's frame: C × m × C, C = diag(1, 1, −1, 1).
Mat4 ToGltf(const Mat4& m) {
  Mat4 r = m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if ((i == 2) != (j == 2)) r.m[i][j] = -r.m[i][j];
  return r;
}

Mat4 Mat4FromFloats(const float* v) {
  Mat4 m;
  std::memcpy(m.m, v, sizeof m.m);
  return m;
}

// glTF stores column-vector matrices column by column: the rows of a row-vector matrix.
std::vector<float> ColumnMajor(const Mat4& m) {
  std::vector<float> out;
  for (const auto& row : m.m) out.insert(out.end(), row, row + 4);
  return out;
}

// The rotation of a row-vector rigid matrix as a glTF quaternion (column convention: the
// rotation matrix is the transpose of the upper 3 × 3).
Rotation RotationOf(const Mat4& g) {
  auto r = [&](int i, int j) { return static_cast<double>(g.m[j][i]); };
  const double trace = r(0, 0) + r(1, 1) + r(2, 2);
  Rotation q;
  if (trace > 0) {
    const double s = 0.5 / std::sqrt(trace + 1.0);
    q = {(r(2, 1) - r(1, 2)) * s, (r(0, 2) - r(2, 0)) * s, (r(1, 0) - r(0, 1)) * s, 0.25 / s};
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const double s = 2.0 * std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2));
    q = {0.25 * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
  } else if (r(1, 1) > r(2, 2)) {
    const double s = 2.0 * std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2));
    q = {(r(0, 1) + r(1, 0)) / s, 0.25 * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
  } else {
    const double s = 2.0 * std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1));
    q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25 * s, (r(1, 0) - r(0, 1)) / s};
  }
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) c /= length;
  return q;
}

// A joint's pose relative to its parent: translation and rotation, in glTF's frame.
struct LocalPose {
  Vec3 translation;
  Rotation rotation;
};

LocalPose LocalOf(const Mat4& global, const Mat4* parentGlobal) {
  const Mat4 local = parentGlobal ? global * Mat4RigidInverse(*parentGlobal) : global;
  return {{local.m[3][0], local.m[3][1], local.m[3][2]}, RotationOf(local)};
}

// Keeps successive rotations on one hemisphere so that interpolation takes the short way.
void FollowHemisphere(std::vector<LocalPose>& poses) {
  for (std::size_t f = 1; f < poses.size(); ++f) {
    const Rotation& a = poses[f - 1].rotation;
    Rotation& b = poses[f].rotation;
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0)
      for (double& c : b) c = -c;
  }
}

// Every bone's local pose at every frame (one frame, the bind pose, without frames).
std::vector<std::vector<LocalPose>> BonePoses(const tz2::AnimationSection& a, std::size_t frames) {
  const std::size_t n = a.bones.size();
  std::vector<std::vector<LocalPose>> poses(n);
  std::vector<Mat4> world(n), global(n);
  for (std::size_t f = 0; f < std::max<std::size_t>(frames, 1); ++f) {
    for (std::size_t i = 0; i < n; ++i) {
      const tz2::AnimationBone& b = a.bones[i];
      const Mat4 bind = Mat4FromFloats(b.bind);
      const bool hasParent = b.parent != 0xFF;
      if (frames == 0) {
        world[i] = bind;
      } else {
        const auto& t = b.translations[f];
        const auto& r = b.rotations[f];
        const Mat4 k = QuatTransToMat4(Quat(r[0], r[1], r[2], r[3]), Point3(t[0], t[1], t[2]));
        world[i] = hasParent ? k * bind * world[b.parent] : k * bind;
      }
      global[i] = ToGltf(world[i]);
      poses[i].push_back(LocalOf(global[i], hasParent ? &global[b.parent] : nullptr));
    }
  }
  for (auto& p : poses) FollowHemisphere(p);
  return poses;
}

// Buffer views and accessors over the model's single buffer.
class Accessors {
 public:
  explicit Accessors(tinygltf::Model& m) : m_(m) { m_.buffers.emplace_back(); }

  // A view of whole values and an accessor over all of them.
  int Floats(const std::vector<float>& v, int type, int target, bool bounds = false) {
    return FloatsOf(View(v.data(), v.size() * 4, target), v, type, v.size() / Components(type), bounds);
  }
  // An accessor over the first `count` values of the view that holds `v`.
  int FloatsOf(int view, const std::vector<float>& v, int type, std::size_t count, bool bounds = false) {
    const int n = Components(type);
    const int a = Add(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, count);
    if (bounds) {
      tinygltf::Accessor& acc = m_.accessors[static_cast<std::size_t>(a)];
      acc.minValues.assign(static_cast<std::size_t>(n), 0.0);
      acc.maxValues.assign(static_cast<std::size_t>(n), 0.0);
      for (std::size_t i = 0; i < count * static_cast<std::size_t>(n); ++i) {
        const std::size_t c = i % static_cast<std::size_t>(n);
        if (i < static_cast<std::size_t>(n) || v[i] < acc.minValues[c]) acc.minValues[c] = v[i];
        if (i < static_cast<std::size_t>(n) || v[i] > acc.maxValues[c]) acc.maxValues[c] = v[i];
      }
    }
    return a;
  }
  int BytesOf(int view, int type, std::size_t count) {
    return Add(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, type, count);
  }
  int Indices(const std::vector<std::uint16_t>& v) {
    return Add(View(v.data(), v.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, v.size());
  }
  // `stride`: the size of one element, given for vertex attributes whose view several
  // accessors share (0 for none).
  int View(const void* data, std::size_t bytes, int target, std::size_t stride = 0) {
    std::vector<unsigned char>& buffer = m_.buffers[0].data;
    buffer.resize((buffer.size() + 3) / 4 * 4, 0);  // every view starts 4-byte aligned
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    view.byteStride = stride;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    m_.bufferViews.push_back(view);
    return static_cast<int>(m_.bufferViews.size() - 1);
  }

 private:
  static int Components(int type) {
    switch (type) {
      case TINYGLTF_TYPE_SCALAR: return 1;
      case TINYGLTF_TYPE_VEC2: return 2;
      case TINYGLTF_TYPE_VEC3: return 3;
      case TINYGLTF_TYPE_VEC4: return 4;
      default: return 16;  // MAT4
    }
  }
  int Add(int view, int componentType, int type, std::size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    m_.accessors.push_back(a);
    return static_cast<int>(m_.accessors.size() - 1);
  }

  tinygltf::Model& m_;
};

// One batch's vertex attributes in buffer views shared by every level; each level's
// primitive gets accessors over the vertices its range covers (vertices after the base
// level's range serve only coarser levels, skinned to their reduced skeleton).
class BatchVertices {
 public:
  BatchVertices(const tz2::MeshBaseBatch& batch, bool skinned, Accessors& acc);
  // The attributes of a primitive that uses the first `range` vertices.
  std::map<std::string, int> For(std::size_t range);

 private:
  Accessors& acc_;
  bool skinned_, twoChannels_;
  std::vector<float> positions_;
  int position_ = -1, normal_ = -1, uv0_ = -1, uv1_ = -1, joints_ = -1, weights_ = -1;
  std::map<std::size_t, std::map<std::string, int>> byRange_;
};

BatchVertices::BatchVertices(const tz2::MeshBaseBatch& batch, bool skinned, Accessors& acc)
    : acc_(acc), skinned_(skinned), twoChannels_(batch.skinClass % 2 == 1) {
  std::vector<float> normals, uv0, uv1, weights;
  std::vector<std::uint8_t> joints;
  const int w = batch.skinClass / 2 + 1;
  for (const tz2::MeshVertex& v : batch.vertices) {
    const Vec3 p = ToGltf(v.position);
    positions_.insert(positions_.end(), p.begin(), p.end());
    Vec3 n = ToGltf(v.normal);
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    n = length > 1e-12f ? Vec3{n[0] / length, n[1] / length, n[2] / length} : Vec3{0, 1, 0};
    normals.insert(normals.end(), n.begin(), n.end());
    uv0.insert(uv0.end(), v.uv[0], v.uv[0] + 2);
    uv1.insert(uv1.end(), v.uv[1], v.uv[1] + 2);
    if (!skinned) continue;
    // The palette's bones, each once, zero weights left out; the rest on joint 0 with weight 0.
    std::array<std::uint8_t, 4> j{};
    std::array<double, 4> wt{};
    int used = 0;
    for (int s = 0; s < w; ++s) {
      if (!(v.weights[s] > 0.0f)) continue;
      const std::uint8_t bone = batch.header.palette[v.bones[s]];
      int k = 0;
      while (k < used && j[static_cast<std::size_t>(k)] != bone) ++k;
      if (k == used) j[static_cast<std::size_t>(used++)] = bone;
      wt[static_cast<std::size_t>(k)] += v.weights[s];
    }
    if (used == 0) {
      j[0] = batch.header.paletteCount > 0 ? batch.header.palette[v.bones[0]] : 0;
      wt[0] = 1.0;
      used = 1;
    }
    const double sum = wt[0] + wt[1] + wt[2] + wt[3];
    std::array<float, 4> f{};
    for (int k = 1; k < used; ++k) f[static_cast<std::size_t>(k)] = static_cast<float>(wt[static_cast<std::size_t>(k)] / sum);
    f[0] = 1.0f - f[1] - f[2] - f[3];
    joints.insert(joints.end(), j.begin(), j.end());
    weights.insert(weights.end(), f.begin(), f.end());
  }
  const int target = TINYGLTF_TARGET_ARRAY_BUFFER;
  position_ = acc.View(positions_.data(), positions_.size() * 4, target, 12);
  normal_ = acc.View(normals.data(), normals.size() * 4, target, 12);
  uv0_ = acc.View(uv0.data(), uv0.size() * 4, target, 8);
  if (twoChannels_) uv1_ = acc.View(uv1.data(), uv1.size() * 4, target, 8);
  if (skinned) {
    joints_ = acc.View(joints.data(), joints.size(), target, 4);
    weights_ = acc.View(weights.data(), weights.size() * 4, target, 16);
  }
}

std::map<std::string, int> BatchVertices::For(std::size_t range) {
  const auto found = byRange_.find(range);
  if (found != byRange_.end()) return found->second;
  static const std::vector<float> unused;
  std::map<std::string, int>& a = byRange_[range];
  a["POSITION"] = acc_.FloatsOf(position_, positions_, TINYGLTF_TYPE_VEC3, range, true);
  a["NORMAL"] = acc_.FloatsOf(normal_, unused, TINYGLTF_TYPE_VEC3, range);
  a["TEXCOORD_0"] = acc_.FloatsOf(uv0_, unused, TINYGLTF_TYPE_VEC2, range);
  if (twoChannels_) a["TEXCOORD_1"] = acc_.FloatsOf(uv1_, unused, TINYGLTF_TYPE_VEC2, range);
  if (skinned_) {
    a["JOINTS_0"] = acc_.BytesOf(joints_, TINYGLTF_TYPE_VEC4, range);
    a["WEIGHTS_0"] = acc_.FloatsOf(weights_, unused, TINYGLTF_TYPE_VEC4, range);
  }
  return a;
}

const std::vector<std::uint16_t>& LevelIndices(const tz2::MeshBaseBatch& b, int level) {
  static const std::vector<std::uint16_t> none;
  if (level == 0) return b.indices;
  return static_cast<std::size_t>(level) <= b.levels.size() ? b.levels[static_cast<std::size_t>(level) - 1].indices : none;
}

// The mesh of one level: a primitive per batch with triangles there; -1 when there are none.
int AddLevelMesh(const tz2::Tz2File& f, int level, std::vector<BatchVertices>& vertices, Accessors& acc,
                 tinygltf::Model& m) {
  tinygltf::Mesh mesh;
  mesh.name = "LOD" + std::to_string(level);
  for (std::size_t b = 0; b < f.meshes.batches.size(); ++b) {
    const std::vector<std::uint16_t>& indices = LevelIndices(f.meshes.batches[b], level);
    if (indices.empty()) continue;
    tinygltf::Primitive p;
    const tz2::MeshBaseBatch& batch = f.meshes.batches[b];
    p.attributes = vertices[b].For(level == 0 ? batch.header.vertexRange : batch.levels[static_cast<std::size_t>(level) - 1].header.vertexRange);
    p.indices = acc.Indices(indices);
    p.mode = TINYGLTF_MODE_TRIANGLES;
    const std::uint16_t material = f.meshes.batches[b].header.material;
    p.material = material < m.materials.size() ? material : -1;
    mesh.primitives.push_back(std::move(p));
  }
  if (mesh.primitives.empty()) return -1;
  m.meshes.push_back(std::move(mesh));
  return static_cast<int>(m.meshes.size() - 1);
}

void AddMaterials(const tz2::Tz2File& f, tinygltf::Model& m) {
  for (const std::string& name : f.materials.names) {
    tinygltf::Material mat;
    mat.name = Cp1251ToUtf8(name);
    mat.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 1.0;
    m.materials.push_back(std::move(mat));
  }
}

void SetPose(tinygltf::Node& node, const LocalPose& p) {
  node.translation = {p.translation[0], p.translation[1], p.translation[2]};
  node.rotation = {p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]};
}

// Joint nodes 0 .. n − 1 (node i is bone i) under one root; returns the skin's index.
int AddSkeleton(const tz2::AnimationSection& a, const std::vector<std::vector<LocalPose>>& poses, Accessors& acc,
                tinygltf::Model& m, std::vector<int>& sceneRoots) {
  tinygltf::Skin skin;
  std::vector<float> inverseBinds;
  std::vector<int> roots;
  std::set<std::string> names;
  for (std::size_t i = 0; i < a.bones.size(); ++i) {
    const tz2::AnimationBone& b = a.bones[i];
    tinygltf::Node node;
    // Names are cut to 19 bytes in the file, so two bones may share one; readers that bind
    // joints by name need them apart: a repeated name gets the bone's index.
    node.name = Cp1251ToUtf8(b.name);
    if (!names.insert(node.name).second) node.name += "_" + std::to_string(i);
    SetPose(node, poses[i][0]);
    m.nodes.push_back(std::move(node));
    if (b.parent == 0xFF)
      roots.push_back(static_cast<int>(i));
    else
      m.nodes[b.parent].children.push_back(static_cast<int>(i));
    skin.joints.push_back(static_cast<int>(i));
    const std::vector<float> ibm = ColumnMajor(ToGltf(Mat4FromFloats(b.inverseBind)));
    inverseBinds.insert(inverseBinds.end(), ibm.begin(), ibm.end());
  }
  skin.inverseBindMatrices = acc.Floats(inverseBinds, TINYGLTF_TYPE_MAT4, 0);
  if (roots.size() == 1) {
    skin.skeleton = roots[0];
  } else {  // joints need one common root
    tinygltf::Node root;
    root.name = "Skeleton";
    root.children = roots;
    m.nodes.push_back(std::move(root));
    skin.skeleton = static_cast<int>(m.nodes.size() - 1);
  }
  sceneRoots.push_back(skin.skeleton);
  m.skins.push_back(std::move(skin));
  return static_cast<int>(m.skins.size() - 1);
}

// One translation and one rotation channel per animated node, all on one timeline.
class AnimationBuilder {
 public:
  AnimationBuilder(double fps, Accessors& acc) : fps_(fps), acc_(acc) { animation_.name = "Animation"; }
  // Poses: one per frame; the first call sets the timeline's length.
  void Add(int node, const std::vector<LocalPose>& poses, bool rotation = true) {
    if (input_ < 0) {
      std::vector<float> times;
      for (std::size_t f = 0; f < poses.size(); ++f) times.push_back(static_cast<float>(f / fps_));
      input_ = acc_.Floats(times, TINYGLTF_TYPE_SCALAR, 0, true);
    }
    std::vector<float> t, r;
    for (const LocalPose& p : poses) {
      t.insert(t.end(), p.translation.begin(), p.translation.end());
      for (double c : p.rotation) r.push_back(static_cast<float>(c));
    }
    Channel(node, "translation", acc_.Floats(t, TINYGLTF_TYPE_VEC3, 0));
    if (rotation) Channel(node, "rotation", acc_.Floats(r, TINYGLTF_TYPE_VEC4, 0));
  }
  void Finish(tinygltf::Model& m) {
    if (!animation_.channels.empty()) m.animations.push_back(std::move(animation_));
  }

 private:
  void Channel(int node, const char* path, int output) {
    tinygltf::AnimationSampler s;
    s.input = input_;
    s.output = output;
    s.interpolation = "LINEAR";
    animation_.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(animation_.samplers.size() - 1);
    c.target_node = node;
    c.target_path = path;
    animation_.channels.push_back(c);
  }

  double fps_;
  Accessors& acc_;
  int input_ = -1;
  tinygltf::Animation animation_;
};

// The camera path's poses in glTF's frame: the stored positions, and the stored rotations
// (w ≥ 0 implied) when the file has them.
std::vector<LocalPose> CameraPoses(const tz2::CameraSection& c) {
  std::vector<LocalPose> poses;
  for (std::size_t f = 0; f < c.positions.size(); ++f) {
    Mat4 m = Mat4Identity();
    if (c.hasRotation && f < c.rotations.size()) {
      const auto& r = c.rotations[f];
      const float w = std::sqrt(std::fmax(0.0f, 1.0f - r[0] * r[0] - r[1] * r[1] - r[2] * r[2]));
      m = QuatTransToMat4(Quat(r[0], r[1], r[2], w), Point3());
    }
    poses.push_back({ToGltf(c.positions[f].data()), RotationOf(ToGltf(m))});
  }
  FollowHemisphere(poses);
  return poses;
}

int AddCamera(const tz2::Tz2File& f, const std::vector<LocalPose>& poses, tinygltf::Model& m) {
  tinygltf::Camera camera;
  camera.type = "perspective";
  // The header holds the horizontal field of view; glTF wants the vertical one (4:3 picture).
  const double fov = f.header.fov > 0.0f && f.header.fov < 3.1f ? f.header.fov : tz2::DefaultFov();
  camera.perspective.aspectRatio = 4.0 / 3.0;
  camera.perspective.yfov = 2.0 * std::atan(std::tan(fov / 2.0) * 0.75);
  camera.perspective.znear = 0.1;
  m.cameras.push_back(camera);
  tinygltf::Node node;
  node.name = "Camera";
  node.camera = static_cast<int>(m.cameras.size() - 1);
  SetPose(node, poses[0]);
  m.nodes.push_back(std::move(node));
  return static_cast<int>(m.nodes.size() - 1);
}

}  // namespace

bool ConvertToGltf(const tz2::Tz2File& f, const GltfOptions& o, tinygltf::Model& m, std::string& error) {
  const int levels = f.header.meshLevelCount == 0 ? 0 : f.meshes.levelsAfterBase + 1;
  if (!o.allLevels && o.level != 0 && (o.level < 0 || o.level >= levels)) {
    error = "LOD " + std::to_string(o.level) + " does not exist: the file has " + std::to_string(levels) +
            " level(s)" + (levels > 0 ? ", LOD 0 to " + std::to_string(levels - 1) : std::string());
    return false;
  }
  const std::vector<std::string> problems = tz2::CheckGeometry(f);
  if (!problems.empty()) {
    error = "the file's geometry is damaged (" + problems[0] + "); tz2 check lists every problem";
    return false;
  }
  m = tinygltf::Model{};
  m.asset.version = "2.0";
  m.asset.generator = "tz2 gltf";
  Accessors acc(m);
  AddMaterials(f, m);
  std::vector<int> sceneRoots;

  const bool skinned = f.animation.decoded && !f.animation.bones.empty();
  const std::size_t frames = skinned ? f.header.frameCount : 0;
  const bool animate = o.animation && frames > 1;
  AnimationBuilder animation(o.fps, acc);
  int skin = -1;
  if (skinned) {
    const std::vector<std::vector<LocalPose>> poses = BonePoses(f.animation, frames);
    skin = AddSkeleton(f.animation, poses, acc, m, sceneRoots);
    if (animate)
      for (std::size_t i = 0; i < poses.size(); ++i) animation.Add(static_cast<int>(i), poses[i]);
  }

  std::vector<BatchVertices> vertices;
  for (const tz2::MeshBaseBatch& b : f.meshes.batches) vertices.emplace_back(b, skinned, acc);
  std::vector<int> lodNodes;
  for (int level = o.allLevels ? 0 : o.level; level < (o.allLevels ? levels : o.level + 1); ++level) {
    const int mesh = AddLevelMesh(f, level, vertices, acc, m);
    if (mesh < 0) continue;
    tinygltf::Node node;
    node.name = "LOD" + std::to_string(level);
    node.mesh = mesh;
    node.skin = skin;
    if (level > 0) node.extras = tinygltf::Value(tinygltf::Value::Object{{"lodDistance", tinygltf::Value(static_cast<double>(f.header.lodDistances[level - 1]))}});
    m.nodes.push_back(std::move(node));
    lodNodes.push_back(static_cast<int>(m.nodes.size() - 1));
  }
  if (!lodNodes.empty()) {
    sceneRoots.push_back(lodNodes[0]);
    if (lodNodes.size() > 1) {
      tinygltf::Value::Array ids, distances;
      for (std::size_t k = 1; k < lodNodes.size(); ++k) ids.emplace_back(lodNodes[k]);
      for (float d : f.header.lodDistances) distances.emplace_back(static_cast<double>(d));
      tinygltf::Node& base = m.nodes[static_cast<std::size_t>(lodNodes[0])];
      base.extensions["MSFT_lod"] = tinygltf::Value(tinygltf::Value::Object{{"ids", tinygltf::Value(ids)}});
      base.extras = tinygltf::Value(tinygltf::Value::Object{{"lodDistances", tinygltf::Value(distances)}});
      m.extensionsUsed.push_back("MSFT_lod");
    }
  }

  if (f.camera.decoded && !f.camera.positions.empty()) {
    const std::vector<LocalPose> poses = CameraPoses(f.camera);
    const int node = AddCamera(f, poses, m);
    sceneRoots.push_back(node);
    if (o.animation && poses.size() > 1) {
      if (animate && poses.size() == frames) {
        animation.Add(node, poses, f.camera.hasRotation);
      } else {  // a path without the bones' timeline
        AnimationBuilder path(o.fps, acc);
        path.Add(node, poses, f.camera.hasRotation);
        path.Finish(m);
      }
    }
  }
  animation.Finish(m);

  tinygltf::Scene scene;
  scene.nodes = sceneRoots;
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  return true;
}

bool WriteGltf(const tinygltf::Model& model, const std::string& path, std::string& error) {
  const std::filesystem::path target(path);
  const bool binary = target.extension() == ".glb";
  std::ostringstream bytes;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, bytes, !binary, binary)) {
    error = path + ": the glTF writer failed";
    return false;
  }
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << bytes.str();
    if (!out.flush()) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      error = path + ": cannot write the file";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = path + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace tz2cli
