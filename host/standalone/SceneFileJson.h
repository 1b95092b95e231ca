// The scene-file reader's checked access to JSON values: every accessor checks the value's
// type and range and, on a mismatch, records the error "<file>: <JSON path>: <reason>" and
// answers false, so that callers stop at the first error. Only the scene-file code includes
// this header (and with it the JSON library).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Matrix3.h"
#include "host/Quat.h"

class INode;
class Mtl;
class Scene;
class PhysiqueModifier;
class LinkControl;

using Json = nlohmann::ordered_json;

class JsonReader {
 public:
  // packed: the packed bytes that the references of a packed document point into.
  explicit JsonReader(std::string file, std::string_view packed = {}) : file_(std::move(file)), packed_(packed) {}

  const std::string& Error() const { return error_; }
  // Records the first error; always false.
  bool Fail(const std::string& path, const std::string& reason);

  static std::string Key(const std::string& path, const std::string& key) { return path + "." + key; }
  static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

  // j must be an object whose keys are all in allowed.
  bool Object(const Json& j, const std::string& path, std::initializer_list<const char*> allowed);
  bool Array(const Json& j, const std::string& path, size_t size = SIZE_MAX);
  // A finite number (as a double; as a float also finite after the conversion).
  bool Number(const Json& j, const std::string& path, double& out);
  bool Float(const Json& j, const std::string& path, float& out);
  // An integer within [min, max].
  bool Int(const Json& j, const std::string& path, std::int64_t min, std::int64_t max, std::int64_t& out);
  bool Int(const Json& j, const std::string& path, int min, int max, int& out);
  bool Bool(const Json& j, const std::string& path, bool& out);
  // A UTF-8 string turned into code page 1251.
  bool Text(const Json& j, const std::string& path, std::string& out);
  // A UTF-8 string as it is.
  bool Utf8(const Json& j, const std::string& path, std::string& out);
  bool Point(const Json& j, const std::string& path, Point3& out);
  bool Quaternion(const Json& j, const std::string& path, Quat& out);
  // A rotation read from its four numbers: it must have a length, and is normalised when
  // that length is not 1.
  bool Rotation(const std::string& path, Quat& q);
  bool Matrix(const Json& j, const std::string& path, Matrix3& out);
  // Non-negative decimal slot or channel number written as an object key.
  bool SlotKey(const std::string& key, const std::string& path, int max, int& out);

  // The 32-bit words of a packed array (a reference to packed bytes: the form a scene handed
  // between processes carries its bulk in, see SceneFileWrite.cpp), `per` words to an
  // element; fails when the reference is not one, its bytes are not all among the packed
  // bytes, they overlap another array's, or they are no whole number of elements.
  bool PackedWords(const Json& j, const std::string& path, size_t per, std::vector<std::uint32_t>& out);
  // After the document was read: fails at path when packed bytes belong to no array.
  bool AllPackedBytesUsed(const std::string& path);
  // The float whose bits a packed word holds (finiteness is the caller's check, so that the
  // path is only built for an error).
  static float WordFloat(std::uint32_t word);
  static std::uint32_t FloatWord(float value);

  // Optional members: absent keeps the default.
  static const Json* Member(const Json& obj, const char* key);

 private:
  std::string file_;
  std::string error_;
  std::string_view packed_;
  std::map<std::uint64_t, std::uint64_t> claimed_;  // the packed bytes' ranges read: start, end
  std::uint64_t claimedSize_ = 0;
};

// The packed document: the size of its head (kPackedHeadSizeBytes bytes, a 64-bit integer in
// the machine's order), the head (the scene document in MessagePack), and the packed bytes.
// Each packed array in the head is a reference: a MessagePack extension value of type
// kPackedRefType holding the offset of its bytes among the packed bytes and their number
// (two 64-bit integers in the machine's order). The bulk is thus never decoded value by value.
inline constexpr size_t kPackedHeadSizeBytes = 8;
inline constexpr std::uint8_t kPackedRefType = 1;
Json PackedRef(std::uint64_t offset, std::uint64_t size);
// False when j is no reference.
bool ReadPackedRef(const Json& j, std::uint64_t& offset, std::uint64_t& size);

// The packed forms' layouts (see SceneFileWrite.cpp): the words of a transform key, and the
// place of a missing bone in a skin's "boneIds".
inline constexpr size_t kPackedKeyWords = 14;
inline constexpr std::uint32_t kNoBone = 0xFFFFFFFF;

// What the nodes refer to by id, for resolving references after every node is read.
struct SceneIds {
  std::map<std::string, INode*> nodes;
  std::map<std::string, Mtl*> materials;
};

// Reads the "materials" list into the scene.
bool ReadMaterials(JsonReader& r, const Json& list, const std::string& path, Scene& scene, SceneIds& ids);

// References to nodes that are resolved once every node exists.
struct PendingRefs {
  struct Bone {
    PhysiqueModifier* mod;
    size_t vertex;
    size_t slot;
    std::string id;
    std::string path;
  };
  struct BindBone {
    PhysiqueModifier* mod;
    std::string id;
    Matrix3 tm;
    std::string path;
  };
  struct Target {
    LinkControl* ctrl;
    std::string id;  // "" for the world
    int time;
    std::string path;
  };
  // A packed skin's bones: the ids of its "boneIds" and, for every bone of every vertex in
  // order, its place among them (kNoBone: none).
  struct SkinBones {
    PhysiqueModifier* mod;
    std::vector<std::string> ids;
    std::vector<std::uint32_t> places;
    std::string path;  // of "boneIds"
  };
  std::vector<Bone> bones;
  std::vector<SkinBones> skins;
  std::vector<BindBone> bindBones;
  std::vector<Target> targets;
};

class Object;
class INode;

// Reads a node's "object" (the mesh vertex count is returned for the skin check).
bool ReadObject(JsonReader& r, const Json& j, const std::string& path, int ticksPerFrame, Object*& out);
// Reads a node's "modifiers" over base (the node's object) into a derived object.
bool ReadModifiers(JsonReader& r, const Json& list, const std::string& path, Object* base, Object*& out,
                   PendingRefs& pending);
