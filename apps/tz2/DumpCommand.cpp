// tz2 dump: the decoded file as an ordered JSON document, printed as JSON or as indented
// "key: value" text (scalars and short number lists on one line, lists of records as "- "
// items).
#include "apps/tz2/DumpCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "TZ2_Export/format/Tz2Reader.h"
#include "apps/tz2/InfoCommand.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {

// The section names in document order: index 0 is the header, and indexes 1 to 7 follow the seven
// offsets and extents that Header reads. DumpDocument's function table uses the same order, and
// the --section check copies all eight names, so adding a section means changing the array size,
// this list and that table together.
const char* const kDumpSections[8] = {"header", "materials", "animation", "meshes",
                                      "camera-ports", "hit-meshes", "parts", "collision-boxes"};

namespace {

// Insertion-ordered, with 32-bit floats so that values print with the digits they need.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// JSON has no NaN or infinity. A finite value is stored as the 32-bit float, so the library prints
// the digits that read back to it. Any other value becomes a string: NaN gives "nan", +INFINITY
// gives "inf" and -INFINITY gives "-inf".
Json Number(float v) {
  if (std::isfinite(v)) return v;
  return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
}

Json Numbers(const float* v, std::size_t n) {
  Json a = Json::array();
  for (std::size_t i = 0; i < n; ++i) a.push_back(Number(v[i]));
  return a;
}

template <class Array>
Json Rows(const std::vector<Array>& rows) {
  Json a = Json::array();
  for (const Array& r : rows) a.push_back(Numbers(r.data(), r.size()));
  return a;
}

// Groups the flat index list three at a time. The test k + 2 < size stops before a partial group,
// so seven indices give two triangles and the seventh index is not printed.
Json Triangles(const std::vector<std::uint16_t>& indices) {
  Json a = Json::array();
  for (std::size_t k = 0; k + 2 < indices.size(); k += 3) a.push_back({indices[k], indices[k + 1], indices[k + 2]});
  return a;
}

// Offset i, extent i and name kDumpSections[i + 1] describe the same section, so the header is
// index 0 of the names. "bytes" is the extent's end minus its begin; for example, begin 100 and
// end 340 give 240. lodDistances holds six values: the first five are printed as the list and the
// sixth as cullingDistance.
Json Header(const tz2::Tz2File& f) {
  const tz2::ModelHeader& h = f.header;
  Json j;
  j["magic"] = h.magic;
  j["version"] = h.version;
  j["meshLevelCount"] = h.meshLevelCount;
  j["frameCount"] = h.frameCount;
  const std::uint32_t offsets[7] = {h.materialOffset, h.animationOffset, h.meshOffset, h.cameraOffset,
                                    h.hitMeshOffset,  h.partsOffset,     h.collisionOffset};
  for (int i = 0; i < 7; ++i)
    j["sections"][kDumpSections[i + 1]] = {{"offset", offsets[i]}, {"bytes", f.extents[i].end - f.extents[i].begin}};
  j["boundsMin"] = Numbers(h.boundsMin, 3);
  j["boundsMax"] = Numbers(h.boundsMax, 3);
  j["fieldOfView"] = Number(h.fov);
  j["flags"] = h.flags;
  j["twoSidedLighting"] = (h.flags & tz2::kFlagTwoSidedLighting) != 0;
  j["cameraRotationPort"] = (h.flags & tz2::kFlagCameraRotationPort) != 0;
  j["lodDistances"] = Numbers(h.lodDistances, 5);
  j["cullingDistance"] = Number(h.lodDistances[5]);
  j["fileSize"] = f.fileSize;
  return j;
}

// Each key is written as a three-element row next to the track's group index and frame fields.
Json Track(const tz2::AnimationTrack& t) {
  Json j;
  j["keys"] = Json::array();
  for (const auto& k : t.keys) j["keys"].push_back({k[0], k[1], k[2]});
  j["groupIndex"] = t.groupIndex;
  j["keyFrames"] = t.keyFrames;
  j["frameCounter"] = t.frameCounter;
  return j;
}

// An undecoded section returns null, so the "animation" key is still present. The text output
// prints it inline as "animation: null".
Json Animation(const tz2::Tz2File& f) {
  const tz2::AnimationSection& a = f.animation;
  if (!a.decoded) return nullptr;
  Json j;
  j["boneCount"] = a.bones.size();
  j["compressionRatio"] = Number(a.CompressionRatio(f.header.frameCount));
  j["bones"] = Json::array();
  for (std::size_t i = 0; i < a.bones.size(); ++i) {
    const tz2::AnimationBone& b = a.bones[i];
    Json bone;
    bone["index"] = i;
    bone["name"] = Cp1251ToUtf8(b.name);
    // A value of 0xFF means no parent and is printed as null. partRoot uses the same rule below.
    bone["parent"] = b.parent == 0xFF ? Json(nullptr) : Json(b.parent);
    bone["part"] = b.part;
    bone["partRoot"] = b.partRoot == 0xFF ? Json(nullptr) : Json(b.partRoot);
    bone["positionTrack"] = Track(b.position);
    bone["rotationTrack"] = Track(b.rotation);
    bone["translations"] = Rows(b.translations);
    bone["rotations"] = Rows(b.rotations);
    bone["inverseBind"] = Numbers(b.inverseBind, 16);
    bone["bind"] = Numbers(b.bind, 16);
    j["bones"].push_back(std::move(bone));
  }
  j["skeletonMaps"] = Json::array();
  for (const auto& row : a.maps) j["skeletonMaps"].push_back(row);
  return j;
}

Json BatchHeaderJson(const tz2::BatchHeader& h) {
  Json j;
  j["material"] = h.material;
  j["detailMarker"] = h.detailMarker;
  j["flag"] = h.flag;
  j["textureScaleClass"] = h.scaleClass;
  j["vertexRange"] = h.vertexRange;
  j["vertexCount"] = h.vertexCount;
  j["triangleCount"] = h.triangleCount;
  // The palette is cut to the smaller of paletteCount and kMaxPalette, so a count above the array
  // size never reads past the array.
  j["palette"] = std::vector<int>(h.palette, h.palette + std::min<int>(h.paletteCount, tz2::kMaxPalette));
  j["paletteUsageMask"] = h.usageMask;
  return j;
}

Json Meshes(const tz2::Tz2File& f) {
  const tz2::MeshSection& m = f.meshes;
  if (!m.decoded) return nullptr;
  Json j;
  j["byteCount"] = m.byteCount;
  j["skinClassCounts"] = std::vector<int>(m.classCounts, m.classCounts + 6);
  j["levelsAfterBase"] = m.levelsAfterBase;
  j["batches"] = Json::array();
  for (std::size_t i = 0; i < m.batches.size(); ++i) {
    const tz2::MeshBaseBatch& b = m.batches[i];
    // skinClass packs two values: weights = class / 2 + 1 and channels = class % 2 + 1. Class 5
    // gives 3 weights and 2 channels; class 0 gives 1 weight and 1 channel. That yields six
    // classes, which matches the six classCounts printed above.
    const int w = b.skinClass / 2 + 1, channels = b.skinClass % 2 + 1;
    Json batch;
    batch["index"] = i;
    batch["weightsPerVertex"] = w;
    batch["textureChannels"] = channels;
    batch["header"] = BatchHeaderJson(b.header);
    batch["triangles"] = Triangles(b.indices);
    batch["vertices"] = Json::array();
    for (const tz2::MeshVertex& v : b.vertices) {
      Json vertex;
      vertex["position"] = Numbers(v.position, 3);
      // Only the first w weights are printed, but all four palette slots are always printed. uv1
      // appears only for two-channel classes.
      vertex["weights"] = Numbers(v.weights, static_cast<std::size_t>(w));
      vertex["paletteSlots"] = std::vector<int>(v.bones, v.bones + 4);
      vertex["normal"] = Numbers(v.normal, 3);
      vertex["uv0"] = Numbers(v.uv[0], 2);
      if (channels == 2) vertex["uv1"] = Numbers(v.uv[1], 2);
      batch["vertices"].push_back(std::move(vertex));
    }
    batch["levels"] = Json::array();
    // Levels are numbered from 1 ("lod" is l + 1), so the entries after the base batch start at 1.
    for (std::size_t l = 0; l < b.levels.size(); ++l)
      batch["levels"].push_back({{"lod", l + 1}, {"header", BatchHeaderJson(b.levels[l].header)},
                                 {"triangles", Triangles(b.levels[l].indices)}});
    j["batches"].push_back(std::move(batch));
  }
  return j;
}

Json Camera(const tz2::Tz2File& f) {
  const tz2::CameraSection& c = f.camera;
  if (!c.decoded) return nullptr;
  return {{"hasRotation", c.hasRotation}, {"positions", Rows(c.positions)}, {"rotations", Rows(c.rotations)}};
}

Json HitMeshes(const tz2::Tz2File& f) {
  Json a = Json::array();
  for (const tz2::HitMesh& m : f.hitMeshes) {
    Json positions = Json::array();
    // Hit mesh positions are a flat float list printed as triples. A trailing one or two floats
    // are not printed. A bone value of 0xFFFF becomes null.
    for (std::size_t v = 0; v + 2 < m.positions.size(); v += 3) positions.push_back(Numbers(&m.positions[v], 3));
    a.push_back({{"code", m.code}, {"bone", m.bone == 0xFFFF ? Json(nullptr) : Json(m.bone)},
                 {"triangles", Triangles(m.indices)}, {"positions", positions}});
  }
  return a;
}

Json Parts(const tz2::Tz2File& f) {
  Json a = Json::array();
  for (const tz2::Part& p : f.parts)
    a.push_back({{"name", Cp1251ToUtf8(p.name)}, {"kind", p.kind == 0xFF ? "main" : p.kind == 1 ? "GRH" : "GR"}});
  return a;
}

Json CollisionBoxes(const tz2::Tz2File& f) {
  Json a = Json::array();
  for (const tz2::CollisionBox& b : f.collisionBoxes) {
    Json frames = Json::array();
    for (const tz2::CollisionBox::Frame& fr : b.frames)
      frames.push_back({{"position", Numbers(fr.translation, 3)}, {"rotation", Numbers(fr.rotation, 4)}});
    a.push_back({{"halfExtents", Numbers(b.halfExtents, 3)}, {"frames", frames}});
  }
  return a;
}

// Entry i of the function table builds section kDumpSections[i]. The lambda turns material names
// from CP1251 into UTF-8. An empty section name adds all eight keys in file order; otherwise only
// the key that matches is added.
Json DumpDocument(const tz2::Tz2File& f, const std::string& section) {
  Json (*const parts[8])(const tz2::Tz2File&) = {Header, [](const tz2::Tz2File& x) {
    Json a = Json::array();
    for (const std::string& n : x.materials.names) a.push_back(Cp1251ToUtf8(n));
    return a;
  }, Animation, Meshes, Camera, HitMeshes, Parts, CollisionBoxes};
  Json j = Json::object();
  for (int i = 0; i < 8; ++i)
    if (section.empty() || section == kDumpSections[i]) j[kDumpSections[i]] = parts[i](f);
  return j;
}

// Only scalars and arrays holding no arrays or objects go on one line. An empty array counts as
// inline and prints as "[]".
bool IsInline(const Json& j) {
  if (j.is_object()) return false;
  if (!j.is_array()) return true;
  for (const Json& e : j)
    if (e.is_array() || e.is_object()) return false;
  return true;
}

// Strings are printed without quotes. Every other value goes through dump, so floats keep their
// round-trip digits and null prints as "null".
std::string Scalar(const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

// A list of scalars on one line: [1, 2, 3].
std::string Inline(const Json& j) {
  if (!j.is_array()) return Scalar(j);
  std::string s = "[";
  for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Scalar(j[i]);
  return s + "]";
}

void PrintText(const Json& j, int indent, std::ostream& out);

// One value after "key:" or "- ": inline on the line, or nested below it.
void PrintValue(const Json& v, int indent, std::ostream& out) {
  if (IsInline(v)) {
    out << " " << Inline(v) << "\n";
  } else if ((v.is_array() || v.is_object()) && v.empty()) {
    out << (v.is_array() ? " []\n" : " {}\n");
  } else {
    out << "\n";
    PrintText(v, indent + 2, out);
  }
}

// Objects print one "key:" line per member, in insertion order. Arrays print one "-" line per
// element. An object element puts its fields on the following lines, two spaces deeper, rather
// than on the dash line; a bone, for example, prints "-" and then "  index: 0" below it.
void PrintText(const Json& j, int indent, std::ostream& out) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  if (j.is_object()) {
    for (const auto& [key, v] : j.items()) {
      out << pad << key << ":";
      PrintValue(v, indent, out);
    }
  } else {
    for (const Json& e : j) {
      out << pad << "-";
      if (e.is_object()) {  // the record's fields under the dash
        out << "\n";
        PrintText(e, indent + 2, out);
      } else {
        PrintValue(e, indent, out);
      }
    }
  }
}

}  // namespace

// Both formats come from the same document. The JSON form uses dump(1), which indents each level
// by one space.
void WriteDump(const tz2::Tz2File& file, const std::string& section, bool json, std::ostream& out) {
  const Json j = DumpDocument(file, section);
  if (json)
    out << j.dump(1) << "\n";
  else
    PrintText(j, 0, out);
}

// --section accepts only the eight names in kDumpSections; any other value fails at parse time.
void AddDumpCommand(CLI::App& app, DumpArgs& a) {
  CLI::App* cmd = app.add_subcommand("dump", "Print every decoded value of a TZ2 file");
  cmd->add_option("file", a.file, "TZ2 file")->required();
  cmd->add_option("--section", a.section, "Only this section")
      ->check(CLI::IsMember(std::vector<std::string>(kDumpSections, kDumpSections + 8)));
  cmd->add_flag("--json", a.json, "Print JSON instead of text");
}

// Exit status 1 when ReadTz2ForCommand returns false; nothing is dumped then.
int RunDumpCommand(const DumpArgs& a) {
  tz2::Tz2File file;
  if (!ReadTz2ForCommand(a.file, file)) return 1;
  WriteDump(file, a.section, a.json, std::cout);
  return 0;
}

}  // namespace tz2cli
