// GltfConvert: a decoded TZ2 file as a glTF 2.0 model (tinygltf), so that any glTF viewer
// shows what the engine gets.
//
// What goes in:
//   - one glTF material per name of the material section, named as in the file;
//   - the chosen level of detail (LOD 0 is the base level) as one mesh with one primitive
//     per draw batch that has triangles at that level, or with `allLevels` every level as its
//     own mesh and node "LOD0", "LOD1", ...: LOD0 stands in the scene and lists the others
//     through the MSFT_lod extension, each node's extras carry its LOD distance;
//   - with an animation section: one joint node per bone (names, made unique with the bone's
//     index where the file's 19-byte names repeat; parents; inverse bind
//     matrices from the file), the vertices' joints and weights from the batches' palettes,
//     and unless `animation` is off one glTF animation with a translation and a rotation per
//     bone and frame (frame f at f ÷ fps seconds);
//   - the camera path, when the file has one, as a node "Camera" with a perspective camera
//     and one translation (and rotation) per frame.
//
// Axes (docs/tz2-format.md): the file holds host positions with y and z exchanged, a mirror.
// glTF is Y-up and right-handed: a point (x, y, z) of the file becomes (x, y, −z), which with
// the exchange is the proper quarter turn from the Z-up host to Y-up; triangles keep their
// corner order and face outward again; a bone matrix W (stored as a rotation, its row 2
// negated) becomes C × W × C with C = diag(1, 1, −1), the joint's global matrix.
#pragma once

#include <string>

namespace tinygltf {
class Model;
}
namespace tz2 {
struct Tz2File;
}

namespace tz2cli {

struct GltfOptions {
  int level = 0;           // the LOD to convert, 0 the base level
  bool allLevels = false;  // every level as its own mesh and node
  bool animation = true;   // the bones' animation as a glTF animation
  double fps = 30.0;       // frames per second of the animation's timeline
};

// Fills `out` from `file`. False with a one-line reason when the file cannot be converted
// (a level that does not exist, damaged geometry that `tz2 check` reports).
bool ConvertToGltf(const tz2::Tz2File& file, const GltfOptions& options, tinygltf::Model& out, std::string& error);

// Writes the model as GLB (".glb") or as glTF with the buffer embedded (any other name),
// through a temporary file beside the target that is renamed over it when complete.
bool WriteGltf(const tinygltf::Model& model, const std::string& path, std::string& error);

}  // namespace tz2cli
