// PosedModel: the world-space vertex positions of a glTF (or any model) file at a time, read
// through Assimp: node transforms from the first animation (linear keys), skinned meshes by
// the linear blend of their bones (bone node's global matrix × offset matrix), other meshes
// by their node. Tests compare what `tz2 gltf` wrote with the host's scene and with the
// original model this way, through a reader that is not ours.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

struct aiScene;
namespace Assimp {
class Importer;
}

using Vec3f = std::array<float, 3>;

class PosedModel {
 public:
  explicit PosedModel(const std::string& path);
  ~PosedModel();
  bool Ok() const { return scene_ != nullptr; }
  const std::string& Error() const { return error_; }
  // Every vertex of every mesh instance, in node order, at `seconds`.
  std::vector<Vec3f> At(double seconds) const;
  // Triangles of the mesh instances as vertex indices into At()'s list.
  std::vector<std::array<std::size_t, 3>> Triangles() const;
  const aiScene* Scene() const { return scene_; }

 private:
  std::unique_ptr<Assimp::Importer> importer_;
  const aiScene* scene_ = nullptr;
  std::string error_;
};

// For each point of `a`, the index of the nearest point of `b`.
std::vector<std::size_t> NearestOf(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b);
float Distance(const Vec3f& a, const Vec3f& b);
