// PosedModel: Assimp scene evaluation at a time (see PosedModel.h).
#include "tests/apps/tz2/PosedModel.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

// Returns the index of the last key whose mTime is at or before `ticks`, found by a linear scan
// from the front. Before the first key it gives 0, and past the last key it gives n − 1. For
// example, key times 0, 10, 20 give 1 for ticks 15 and 2 for ticks 25. Callers check n > 0 first,
// because keys[0] is read unconditionally.
template <class Key>
std::size_t KeyBefore(const Key* keys, unsigned n, double ticks) {
  std::size_t k = 0;
  while (k + 1 < n && keys[k + 1].mTime <= ticks) ++k;
  return k;
}

// Gives the node's local matrix at `seconds` from the first animation only. A scene without
// animations, or a node with no channel in that animation, keeps its bind mTransformation.
aiMatrix4x4 LocalAt(const aiNode* node, const aiScene* s, double seconds) {
  if (s->mNumAnimations == 0) return node->mTransformation;
  const aiAnimation* a = s->mAnimations[0];
  // A non-positive rate falls back to 1000 ticks per second, so 0.5 s becomes 500 ticks.
  const double tps = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 1000.0;
  const double ticks = seconds * tps;
  for (unsigned c = 0; c < a->mNumChannels; ++c) {
    const aiNodeAnim* ch = a->mChannels[c];
    // Channels match nodes by name, and the first match returns, so any later channel for the same
    // node is ignored.
    if (ch->mNodeName != node->mName) continue;
    aiVector3D scale, position;
    aiQuaternion rotation;
    // The bind transform is decomposed first so that a component without keys keeps its bind
    // value.
    node->mTransformation.Decompose(scale, rotation, position);
    if (ch->mNumPositionKeys > 0) {
      const std::size_t k = KeyBefore(ch->mPositionKeys, ch->mNumPositionKeys, ticks);
      position = ch->mPositionKeys[k].mValue;
      // Two keys are blended only when ticks lies strictly after key k and a later key exists;
      // otherwise the value clamps to key k. For example, keys at 0 and 10 ticks with x = 0 and x
      // = 4 give f = 0.25 and x = 1 at 2.5 ticks.
      if (k + 1 < ch->mNumPositionKeys && ticks > ch->mPositionKeys[k].mTime) {
        const auto& k0 = ch->mPositionKeys[k];
        const auto& k1 = ch->mPositionKeys[k + 1];
        const float f = static_cast<float>((ticks - k0.mTime) / (k1.mTime - k0.mTime));
        position = k0.mValue + (k1.mValue - k0.mValue) * f;
      }
    }
    if (ch->mNumRotationKeys > 0) {
      const std::size_t k = KeyBefore(ch->mRotationKeys, ch->mNumRotationKeys, ticks);
      rotation = ch->mRotationKeys[k].mValue;
      if (k + 1 < ch->mNumRotationKeys && ticks > ch->mRotationKeys[k].mTime) {
        const auto& k0 = ch->mRotationKeys[k];
        const auto& k1 = ch->mRotationKeys[k + 1];
        const float f = static_cast<float>((ticks - k0.mTime) / (k1.mTime - k0.mTime));
        // Rotations are blended by Assimp's quaternion Interpolate with the same fraction as
        // positions.
        aiQuaternion::Interpolate(rotation, k0.mValue, k1.mValue, f);
      }
    }
    // Scale is stepwise: it takes the key at or before `ticks`, with no blend between keys.
    if (ch->mNumScalingKeys > 0) scale = ch->mScalingKeys[KeyBefore(ch->mScalingKeys, ch->mNumScalingKeys, ticks)].mValue;
    return aiMatrix4x4(scale, rotation, position);
  }
  return node->mTransformation;
}

// Every node's global matrix at a time.
std::map<const aiNode*, aiMatrix4x4> Globals(const aiScene* s, double seconds) {
  std::map<const aiNode*, aiMatrix4x4> out;
  // Depth-first walk in which each global is parent × local, so a child composes on top of every
  // ancestor. The map is keyed by node pointer, so At can look up bone nodes and mesh nodes
  // directly.
  std::function<void(const aiNode*, const aiMatrix4x4&)> walk = [&](const aiNode* n, const aiMatrix4x4& parent) {
    const aiMatrix4x4 g = parent * LocalAt(n, s, seconds);
    out[n] = g;
    for (unsigned i = 0; i < n->mNumChildren; ++i) walk(n->mChildren[i], g);
  };
  // The root's parent is the identity matrix.
  walk(s->mRootNode, aiMatrix4x4());
  return out;
}

// Mesh instances in node order.
void ForEachInstance(const aiScene* s, const std::function<void(const aiNode*, const aiMesh*)>& f) {
  // Pre-order walk in which a node's meshes come before its children's. A mesh referenced by two
  // nodes is visited twice. At and Triangles both use this order, so their vertex indices line up.
  std::function<void(const aiNode*)> walk = [&](const aiNode* n) {
    for (unsigned i = 0; i < n->mNumMeshes; ++i) f(n, s->mMeshes[n->mMeshes[i]]);
    for (unsigned i = 0; i < n->mNumChildren; ++i) walk(n->mChildren[i]);
  };
  walk(s->mRootNode);
}

}  // namespace

// Assimp keeps ownership of scene_, so it stays valid only while importer_ lives. Triangulation
// splits polygons into the three-index faces that Triangles keeps.
PosedModel::PosedModel(const std::string& path) : importer_(std::make_unique<Assimp::Importer>()) {
  scene_ = importer_->ReadFile(path, aiProcess_Triangulate);
  // On a failed read, error_ holds Assimp's message and Ok() is false.
  if (!scene_) error_ = importer_->GetErrorString();
}

// Defined here rather than in the header because unique_ptr needs Assimp::Importer complete where
// it is destroyed.
PosedModel::~PosedModel() = default;

// Returns an empty list when the file did not load. Otherwise it gives one entry per vertex of
// each instance, in ForEachInstance order.
std::vector<Vec3f> PosedModel::At(double seconds) const {
  std::vector<Vec3f> out;
  if (!scene_) return out;
  const std::map<const aiNode*, aiMatrix4x4> globals = Globals(scene_, seconds);
  ForEachInstance(scene_, [&](const aiNode* node, const aiMesh* mesh) {
    // `posed` sums the weighted skinned positions and `total` sums the weights of each vertex.
    std::vector<aiVector3D> posed(mesh->mNumVertices, aiVector3D(0, 0, 0));
    std::vector<float> total(mesh->mNumVertices, 0.0f);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      // Bones are resolved by name in the node tree; a bone with no such node adds nothing.
      const aiNode* boneNode = scene_->mRootNode->FindNode(bone->mName);
      if (!boneNode) continue;
      // The bone node's current global matrix times its offset matrix carries a bind-pose mesh
      // vertex into the bone's posed world position.
      const aiMatrix4x4 m = globals.at(boneNode) * bone->mOffsetMatrix;
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        const aiVertexWeight& vw = bone->mWeights[w];
        // Weights are added without renormalising. For example, weights 0.25 and 0.75 mix 25% and
        // 75% of the two bone-transformed positions.
        posed[vw.mVertexId] += (m * mesh->mVertices[vw.mVertexId]) * vw.mWeight;
        total[vw.mVertexId] += vw.mWeight;
      }
    }
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      // A vertex with no weight is placed by its own node's global matrix. A weighted vertex uses
      // only the skinned sum, so the mesh node's own matrix does not apply to it.
      const aiVector3D p = total[v] > 0 ? posed[v] : globals.at(node) * mesh->mVertices[v];
      out.push_back({p.x, p.y, p.z});
    }
  });
  return out;
}

// `base` shifts each instance's face indices into At()'s flat list. If the first instance has 4
// vertices, the second instance's vertex 0 becomes index 4. The result does not depend on time.
std::vector<std::array<std::size_t, 3>> PosedModel::Triangles() const {
  std::vector<std::array<std::size_t, 3>> out;
  std::size_t base = 0;
  ForEachInstance(scene_, [&](const aiNode*, const aiMesh* mesh) {
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      if (mesh->mFaces[f].mNumIndices == 3)
        out.push_back({base + mesh->mFaces[f].mIndices[0], base + mesh->mFaces[f].mIndices[1],
                       base + mesh->mFaces[f].mIndices[2]});
    base += mesh->mNumVertices;
  });
  return out;
}

float Distance(const Vec3f& a, const Vec3f& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Brute force over every pair, O(|a|·|b|). The strict < keeps the lowest index on ties, and an
// empty `b` yields 0 for every point of `a`.
std::vector<std::size_t> NearestOf(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
  std::vector<std::size_t> out;
  for (const Vec3f& p : a) {
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < b.size(); ++i) {
      const float d = Distance(p, b[i]);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    out.push_back(best);
  }
  return out;
}
