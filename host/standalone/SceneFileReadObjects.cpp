// Scene-file reading of objects (meshes, cameras, helpers, shapes, others), modifier stacks
// (Physique skins) and materials with their texture maps.
#include <cmath>
#include <memory>

#include "host/Mtl.h"
#include "host/Object.h"
#include "host/Physique.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFileJson.h"

namespace {

// Bound passed to SlotKey for the keys of a mesh's "maps"; channels below 2 are refused separately
// once the key has been parsed.
constexpr int kMaxChannel = 99;

// Reads a two-element array of integers, each limited to the 32-bit unsigned range so the casts to
// ULONG keep the value; callers preload out with a default that stays in place when the key is
// absent.
bool ReadClassId(JsonReader& r, const Json& j, const std::string& path, Class_ID& out) {
  if (!r.Array(j, path, 2)) return false;
  std::int64_t a = 0, b = 0;
  if (!r.Int(j[0], JsonReader::Index(path, 0), 0, 0xFFFFFFFFLL, a) ||
      !r.Int(j[1], JsonReader::Index(path, 1), 0, 0xFFFFFFFFLL, b))
    return false;
  out = Class_ID(static_cast<ULONG>(a), static_cast<ULONG>(b));
  return true;
}

// Three indices, each below limit.
bool ReadTriple(JsonReader& r, const Json& j, const std::string& path, size_t limit, const char* what, DWORD out[3]) {
  if (!r.Array(j, path, 3)) return false;
  for (size_t c = 0; c < 3; ++c) {
    std::int64_t idx = 0;
    if (!r.Int(j[c], JsonReader::Index(path, c), 0, 0xFFFFFFFFLL, idx)) return false;
    // idx is non-negative after r.Int, so the size_t cast keeps its value; with limit 4, index 4
    // fails as "index 4 out of range (4 vertices)", and with limit 0 every index fails.
    if (static_cast<size_t>(idx) >= limit)
      return r.Fail(JsonReader::Index(path, c),
                    "index " + std::to_string(idx) + " out of range (" + std::to_string(limit) + " " + what + ")");
    out[c] = static_cast<DWORD>(idx);
  }
  return true;
}

// Packed indices, each below limit.
bool CheckPackedIndices(JsonReader& r, const std::vector<std::uint32_t>& words, size_t per, size_t count,
                        const std::string& path, size_t limit, const char* what) {
  // words form records of per words, and only the first count words of each record are indices;
  // with per 5 and count 3, word 7 (record 1, part 2) is checked while word 8 (part 3) is skipped.
  // The error path rebuilds path[record][part], the place the value would have in the text form.
  for (size_t i = 0; i < words.size(); ++i)
    if (i % per < count && words[i] >= limit)
      return r.Fail(JsonReader::Index(JsonReader::Index(path, i / per), i % per),
                    "index " + std::to_string(words[i]) + " out of range (" + std::to_string(limit) + " " + what + ")");
  return true;
}

// Accepts either packed binary with three words per triple or an array of three-element arrays;
// both forms leave out sized to the triple count with every index below limit.
bool ReadTriples(JsonReader& r, const Json& list, const std::string& path, size_t limit, const char* what,
                 std::vector<TVFace>& out) {
  if (list.is_binary()) {
    std::vector<std::uint32_t> words;
    if (!r.PackedWords(list, path, 3, words) || !CheckPackedIndices(r, words, 3, 3, path, limit, what)) return false;
    out.resize(words.size() / 3);
    for (size_t f = 0; f < out.size(); ++f)
      for (int c = 0; c < 3; ++c) out[f].t[c] = words[3 * f + static_cast<size_t>(c)];
    return true;
  }
  if (!r.Array(list, path)) return false;
  out.resize(list.size());
  for (size_t f = 0; f < list.size(); ++f)
    if (!ReadTriple(r, list[f], JsonReader::Index(path, f), limit, what, out[f].t)) return false;
  return true;
}

// Binary input holds three words per point, each reinterpreted as a float by WordFloat; a
// non-finite component is refused with the text-form path of that component.
bool ReadPoints(JsonReader& r, const Json& list, const std::string& path, std::vector<Point3>& out) {
  if (list.is_binary()) {
    std::vector<std::uint32_t> words;
    if (!r.PackedWords(list, path, 3, words)) return false;
    out.resize(words.size() / 3);
    for (size_t i = 0; i < words.size(); ++i) {
      const float v = JsonReader::WordFloat(words[i]);
      if (!std::isfinite(v)) return r.Fail(JsonReader::Index(JsonReader::Index(path, i / 3), i % 3), "the number is not finite");
      out[i / 3][static_cast<int>(i % 3)] = v;
    }
    return true;
  }
  if (!r.Array(list, path)) return false;
  out.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    if (!r.Point(list[i], JsonReader::Index(path, i), out[i])) return false;
  return true;
}

// Only "v" is required; an absent field leaves the face as the caller passed it, which in ReadMesh
// comes from resizing the face list. Material ids run 0 to 0xFFFF, and smoothing takes any 32-bit
// value.
bool ReadFace(JsonReader& r, const Json& j, const std::string& path, size_t numVerts, Face& face) {
  if (!r.Object(j, path, {"v", "smoothing", "material", "hidden", "edges"})) return false;
  const Json* v = JsonReader::Member(j, "v");
  if (v == nullptr) return r.Fail(path, "a face needs \"v\"");
  if (!ReadTriple(r, *v, JsonReader::Key(path, "v"), numVerts, "vertices", face.v)) return false;
  if (const Json* s = JsonReader::Member(j, "smoothing")) {
    std::int64_t bits = 0;
    if (!r.Int(*s, JsonReader::Key(path, "smoothing"), 0, 0xFFFFFFFFLL, bits)) return false;
    face.smGroup = static_cast<DWORD>(bits);
  }
  if (const Json* m = JsonReader::Member(j, "material")) {
    int id = 0;
    if (!r.Int(*m, JsonReader::Key(path, "material"), 0, 0xFFFF, id)) return false;
    face.setMatID(static_cast<MtlID>(id));
  }
  if (const Json* h = JsonReader::Member(j, "hidden")) {
    bool hidden = false;
    if (!r.Bool(*h, JsonReader::Key(path, "hidden"), hidden)) return false;
    face.SetHide(hidden);
  }
  if (const Json* e = JsonReader::Member(j, "edges")) {
    const std::string ep = JsonReader::Key(path, "edges");
    if (!r.Array(*e, ep, 3)) return false;
    // "edges" holds exactly three booleans, one per edge in order, each set on its own.
    for (size_t i = 0; i < 3; ++i) {
      bool vis = true;
      if (!r.Bool((*e)[i], JsonReader::Index(ep, i), vis)) return false;
      face.setEdgeVis(static_cast<int>(i), vis);
    }
  }
  return true;
}

// Packed faces: v0, v1, v2, smoothing and flags (the edges, the hidden bit, the material).
bool ReadPackedFaces(JsonReader& r, const Json& list, const std::string& path, Mesh& mesh) {
  std::vector<std::uint32_t> words;
  // Only the first three words of each five-word record are vertex indices; mesh.verts must
  // already be read, because its size is their limit.
  if (!r.PackedWords(list, path, 5, words) || !CheckPackedIndices(r, words, 5, 3, path, mesh.verts.size(), "vertices"))
    return false;
  mesh.faces.resize(words.size() / 5);
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const std::uint32_t* w = &words[5 * i];
    // The flags word is stored whole, so it may only carry the edge bits, the hidden bit and a
    // 16-bit material id above FACE_MATID_SHIFT; any other set bit fails the face before anything
    // reaches face.flags.
    if ((w[4] & ~(EDGE_ALL | FACE_HIDDEN | (0xFFFFu << FACE_MATID_SHIFT))) != 0)
      return r.Fail(JsonReader::Index(path, i), "the face flags have unknown bits");
    Face& face = mesh.faces[i];
    face.setVerts(w[0], w[1], w[2]);
    face.smGroup = w[3];
    face.flags = w[4];
  }
  return true;
}

// Members are looked up by key, so their order in the JSON does not matter, but the reading order
// here does: vertices come before faces and tverts before tvfaces, because each list bounds the
// next one's indices, and faces come before tvfaces, maps and normals, whose counts are checked
// against the face count. "type" is allowed because ReadObject passes the whole object.
bool ReadMesh(JsonReader& r, const Json& j, const std::string& path, Mesh& mesh) {
  if (!r.Object(j, path, {"type", "vertices", "faces", "tverts", "tvfaces", "maps", "normals"})) return false;
  if (const Json* v = JsonReader::Member(j, "vertices"))
    if (!ReadPoints(r, *v, JsonReader::Key(path, "vertices"), mesh.verts)) return false;
  // With "faces" but no "vertices" the index limit is zero, so any face fails on its first index.
  if (const Json* f = JsonReader::Member(j, "faces")) {
    const std::string fp = JsonReader::Key(path, "faces");
    if (f->is_binary()) {
      if (!ReadPackedFaces(r, *f, fp, mesh)) return false;
    } else {
      if (!r.Array(*f, fp)) return false;
      mesh.faces.resize(f->size());
      for (size_t i = 0; i < f->size(); ++i)
        if (!ReadFace(r, (*f)[i], JsonReader::Index(fp, i), mesh.verts.size(), mesh.faces[i])) return false;
    }
  }
  const Json* tv = JsonReader::Member(j, "tverts");
  const Json* tf = JsonReader::Member(j, "tvfaces");
  if (tv != nullptr && !ReadPoints(r, *tv, JsonReader::Key(path, "tverts"), mesh.tVerts)) return false;
  // tverts without tvfaces are accepted; tvfaces need exactly one entry per face, so 12 faces need
  // 12 texture faces.
  if (tf != nullptr) {
    const std::string tp = JsonReader::Key(path, "tvfaces");
    if (!ReadTriples(r, *tf, tp, mesh.tVerts.size(), "texture vertices", mesh.tvFace)) return false;
    if (mesh.tvFace.size() != mesh.faces.size())
      return r.Fail(tp, "expected one texture face per face (" + std::to_string(mesh.faces.size()) + ")");
  }
  if (const Json* maps = JsonReader::Member(j, "maps")) {
    const std::string mp = JsonReader::Key(path, "maps");
    // A non-object "maps" goes to r.Object with no allowed keys, and its result is returned, so
    // the reader's own object check produces the error.
    if (!maps->is_object()) return r.Object(*maps, mp, {});
    for (auto it = maps->begin(); it != maps->end(); ++it) {
      int channel = 0;
      if (!r.SlotKey(it.key(), mp, kMaxChannel, channel)) return false;
      const std::string cp = JsonReader::Key(mp, it.key());
      // SlotKey has already bounded the channel from above; channels 0 and 1 are refused here.
      if (channel < 2) return r.Fail(cp, "map channel " + it.key() + " is not 2 or above (channel 1 is tverts)");
      if (!r.Object(*it, cp, {"verts", "faces"})) return false;
      std::vector<Point3> verts;
      std::vector<TVFace> faces;
      // Map verts are read before map faces because their count limits the face indices; without
      // "verts", any map face fails.
      if (const Json* mv = JsonReader::Member(*it, "verts"))
        if (!ReadPoints(r, *mv, JsonReader::Key(cp, "verts"), verts)) return false;
      if (const Json* mf = JsonReader::Member(*it, "faces")) {
        if (!ReadTriples(r, *mf, JsonReader::Key(cp, "faces"), verts.size(), "map vertices", faces)) return false;
        // Map faces, when given, must match the mesh face count; when omitted, the channel is kept
        // with zero faces.
        if (faces.size() != mesh.faces.size())
          return r.Fail(JsonReader::Key(cp, "faces"), "expected one map face per face (" + std::to_string(mesh.faces.size()) + ")");
      }
      // Data is copied into the mesh only after both lists pass, so a failing channel never has
      // its support switched on, while channels read earlier stay set.
      mesh.setMapSupport(channel, true);
      mesh.setNumMapVerts(channel, static_cast<int>(verts.size()));
      mesh.setNumMapFaces(channel, static_cast<int>(faces.size()));
      for (size_t i = 0; i < verts.size(); ++i) mesh.mapVerts(channel)[i] = verts[i];
      for (size_t i = 0; i < faces.size(); ++i) mesh.mapFaces(channel)[i] = faces[i];
    }
  }
  if (const Json* n = JsonReader::Member(j, "normals")) {
    const std::string np = JsonReader::Key(path, "normals");
    // Normals are per face corner in face order, so 2 faces need 6 normals; ReadPoints fills
    // cornerNormals before the count is compared.
    if (!ReadPoints(r, *n, np, mesh.cornerNormals)) return false;
    if (mesh.cornerNormals.size() != 3 * mesh.faces.size())
      return r.Fail(np, "expected three normals per face (" + std::to_string(3 * mesh.faces.size()) + ")");
  }
  return true;
}

// A plain "fov" is set at time 0, while "fovKeys" replaces the key list as a whole, with each
// frame turned into a time through tpf.
bool ReadCamera(JsonReader& r, const Json& j, const std::string& path, int tpf, GenCamera& cam) {
  if (!r.Object(j, path, {"type", "fov", "fovKeys"})) return false;
  if (const Json* f = JsonReader::Member(j, "fov")) {
    float fov = 0;
    if (!r.Float(*f, JsonReader::Key(path, "fov"), fov)) return false;
    cam.SetFOV(0, fov);
  }
  if (const Json* keys = JsonReader::Member(j, "fovKeys")) {
    const std::string kp = JsonReader::Key(path, "fovKeys");
    if (!r.Array(*keys, kp)) return false;
    std::vector<GenCamera::FovKey> out;
    for (size_t i = 0; i < keys->size(); ++i) {
      const std::string ip = JsonReader::Index(kp, i);
      if (!r.Object((*keys)[i], ip, {"frame", "fov"})) return false;
      const Json* fr = JsonReader::Member((*keys)[i], "frame");
      const Json* fv = JsonReader::Member((*keys)[i], "fov");
      if (fr == nullptr || fv == nullptr) return r.Fail(ip, "a field of view key needs \"frame\" and \"fov\"");
      double frame = 0;
      GenCamera::FovKey key;
      if (!r.Number(*fr, JsonReader::Key(ip, "frame"), frame) || !r.Float(*fv, JsonReader::Key(ip, "fov"), key.fov))
        return false;
      // The bound is applied before multiplying so that frame * tpf stays limited before llround;
      // for example, frame 2.5 with tpf 160 gives time 400.
      if (std::fabs(frame) > 1e6) return r.Fail(JsonReader::Key(ip, "frame"), "the frame is out of range");
      key.time = static_cast<TimeValue>(std::llround(frame * tpf));
      // The comparison uses the rounded times, so two frames that round alike also fail: with tpf
      // 1, frames 1.2 and 1.4 both become 1 and the second key is refused.
      if (!out.empty() && key.time <= out.back().time)
        return r.Fail(JsonReader::Key(ip, "frame"), "keys are not in increasing frame order");
      out.push_back(key);
    }
    // out is built completely before SetFOVKeys, so a failing key leaves the camera's keys
    // unchanged.
    cam.SetFOVKeys(std::move(out));
  }
  return true;
}

bool ReadDummy(JsonReader& r, const Json& j, const std::string& path, DummyObject& dummy) {
  if (!r.Object(j, path, {"type", "box", "color"})) return false;
  // "box" is two points, minimum then maximum, read into a Box3 before SetBox; "color" is a
  // three-component point.
  if (const Json* b = JsonReader::Member(j, "box")) {
    const std::string bp = JsonReader::Key(path, "box");
    Box3 box;
    if (!r.Array(*b, bp, 2) || !r.Point((*b)[0], JsonReader::Index(bp, 0), box.pmin) ||
        !r.Point((*b)[1], JsonReader::Index(bp, 1), box.pmax))
      return false;
    dummy.SetBox(box);
  }
  if (const Json* c = JsonReader::Member(j, "color")) {
    Point3 color;
    if (!r.Point(*c, JsonReader::Key(path, "color"), color)) return false;
    dummy.SetColor(color);
  }
  return true;
}

// Absent fields keep the defaults set below: super class 0, the preset class id, and not
// convertible. out is assigned only after every field has passed, and the new object goes to the
// caller through it.
bool ReadOther(JsonReader& r, const Json& j, const std::string& path, Object*& out) {
  if (!r.Object(j, path, {"type", "superClass", "classId", "convertible"})) return false;
  std::int64_t sclass = 0;
  Class_ID id(0x7F000000, 0);
  bool convertible = false;
  if (const Json* s = JsonReader::Member(j, "superClass"))
    if (!r.Int(*s, JsonReader::Key(path, "superClass"), 0, 0xFFFFFFFFLL, sclass)) return false;
  if (const Json* c = JsonReader::Member(j, "classId"))
    if (!ReadClassId(r, *c, JsonReader::Key(path, "classId"), id)) return false;
  if (const Json* c = JsonReader::Member(j, "convertible"))
    if (!r.Bool(*c, JsonReader::Key(path, "convertible"), convertible)) return false;
  out = new OtherObject(static_cast<SClass_ID>(sclass), id, convertible);
  return true;
}

}  // namespace

// out is cleared first, so on any failure the caller gets null. Each typed object is held in a
// unique_ptr while its reader runs and is released into out only on success, so a failed read
// destroys it.
bool ReadObject(JsonReader& r, const Json& j, const std::string& path, int tpf, Object*& out) {
  out = nullptr;
  if (!j.is_object()) return r.Object(j, path, {});
  const Json* type = JsonReader::Member(j, "type");
  std::string kind;
  if (type == nullptr) return r.Fail(path, "an object needs \"type\"");
  if (!r.Utf8(*type, JsonReader::Key(path, "type"), kind)) return false;
  if (kind == "mesh") {
    auto obj = std::make_unique<EditableMeshObject>();
    if (!ReadMesh(r, j, path, obj->mesh)) return false;
    out = obj.release();
  } else if (kind == "camera") {
    auto obj = std::make_unique<GenCamera>();
    if (!ReadCamera(r, j, path, tpf, *obj)) return false;
    out = obj.release();
  } else if (kind == "dummy") {
    auto obj = std::make_unique<DummyObject>();
    if (!ReadDummy(r, j, path, *obj)) return false;
    out = obj.release();
  } else if (kind == "point" || kind == "shape") {
    // "point" and "shape" accept no member but "type".
    if (!r.Object(j, path, {"type"})) return false;
    // The static_cast gives both branches of the conditional the common type Object*.
    out = kind == "point" ? static_cast<Object*>(new PointHelpObject()) : new ShapeObject();
  } else if (kind == "other") {
    // ReadOther allocates only after its checks, so out stays null when it fails.
    return ReadOther(r, j, path, out);
  } else {
    return r.Fail(JsonReader::Key(path, "type"), "unknown object type \"" + kind + "\"");
  }
  return true;
}

namespace {

// A null id leaves the bone slot empty. A string id is not looked up here; it is queued in
// pending.bones with the modifier, vertex index, bone slot and path, so the match happens
// elsewhere and an error can still name this path.
bool ReadBoneRef(JsonReader& r, const Json& j, const std::string& path, PhysiqueModifier* mod, size_t vertex,
                 size_t slot, PendingRefs& pending) {
  if (j.is_null()) return true;
  std::string id;
  if (!r.Utf8(j, path, id)) return false;
  pending.bones.push_back({mod, vertex, slot, id, path});
  return true;
}

// The object must hold exactly one of the three keys. "rigid" and "deformable" take a single bone
// id or null with weight 1.0, and "blended" takes [id, weight] pairs; for example, [["a", 0.25],
// ["b", 0.75]] gives two bones. Weights must be non-negative and are not normalised.
bool ReadSkinVertex(JsonReader& r, const Json& j, const std::string& path, PhysiqueModifier* mod, size_t index,
                    PendingRefs& pending) {
  if (!r.Object(j, path, {"rigid", "blended", "deformable"})) return false;
  // r.Object only rules out unknown keys, so an empty object or one with two kinds is caught by
  // this size test.
  if (j.size() != 1) return r.Fail(path, "a skin vertex needs exactly one of \"rigid\", \"blended\", \"deformable\"");
  // mod->vertices must already hold more than index entries; ReadPhysique resizes it before its
  // loop.
  SkinVertex& v = mod->vertices[index];
  const auto it = j.begin();
  const std::string vp = JsonReader::Key(path, it.key());
  if (it.key() != "blended") {
    v.kind = it.key() == "rigid" ? SkinVertex::Rigid : SkinVertex::Deformable;
    v.bones.assign(1, {nullptr, 1.0f});
    return ReadBoneRef(r, *it, vp, mod, index, 0, pending);
  }
  v.kind = SkinVertex::Blended;
  if (!r.Array(*it, vp)) return false;
  // Every bone starts with a null pointer and weight 0, and the pointer is left for the pending
  // record.
  v.bones.assign(it->size(), {nullptr, 0.0f});
  for (size_t b = 0; b < it->size(); ++b) {
    const std::string bp = JsonReader::Index(vp, b);
    if (!r.Array((*it)[b], bp, 2)) return false;
    if (!ReadBoneRef(r, (*it)[b][0], JsonReader::Index(bp, 0), mod, index, b, pending)) return false;
    if (!r.Float((*it)[b][1], JsonReader::Index(bp, 1), v.bones[b].second)) return false;
    if (v.bones[b].second < 0.0f) return r.Fail(JsonReader::Index(bp, 1), "a weight is negative");
  }
  return true;
}

// Indexed by the packed kind number, so its order must match SkinVertex's kind values; it also
// supplies the text-form key used in error paths.
const char* const kSkinKinds[] = {"rigid", "blended", "deformable"};

// A packed skin (see SceneFileWrite.cpp): "boneIds" and the vertices' records, with the text's
// checks; an error names the path the value would have in the text.
bool ReadPackedSkin(JsonReader& r, const Json& j, const Json& verts, const std::string& path, size_t numVerts,
                    PhysiqueModifier* mod, PendingRefs& pending) {
  // skin gathers the id table and the flat list of bone places, and it reaches pending only after
  // the whole stream passes.
  PendingRefs::SkinBones skin{mod, {}, {}, JsonReader::Key(path, "boneIds")};
  if (const Json* ids = JsonReader::Member(j, "boneIds")) {
    if (!r.Array(*ids, skin.path)) return false;
    skin.ids.resize(ids->size());
    for (size_t i = 0; i < ids->size(); ++i)
      if (!r.Utf8((*ids)[i], JsonReader::Index(skin.path, i), skin.ids[i])) return false;
  }
  const std::string vp = JsonReader::Key(path, "vertices");
  std::vector<std::uint32_t> words;
  // For each vertex the stream holds its kind, its bone count, and then a bone place and a weight
  // bit pattern for each bone, so a blended vertex with two bones takes 2 + 2 * 2 = 6 words.
  if (!r.PackedWords(verts, vp, 1, words)) return false;
  mod->vertices.resize(numVerts);
  // Every place uses two words, so half the word count is an upper bound on the places.
  skin.places.reserve(words.size() / 2);
  size_t at = 0, i = 0;
  for (; at < words.size(); ++i) {
    // Paths are built for an error only: the text's places of the vertex, of its kind's
    // member, and of a bone's id (part 0) and weight (part 1).
    const auto vertexPath = [&] { return JsonReader::Index(vp, i); };
    // Tested before a record is read, so a record beyond the last vertex is refused even when it
    // is complete.
    if (i == numVerts) return r.Fail(vp, "expected one entry per mesh vertex (" + std::to_string(numVerts) + "), found more");
    if (words.size() - at < 2) return r.Fail(vertexPath(), "the packed skin ends inside the vertex");
    const std::uint32_t kind = words[at], count = words[at + 1];
    at += 2;
    // Kinds above Deformable are refused before kSkinKinds is indexed.
    if (kind > SkinVertex::Deformable) return r.Fail(vertexPath(), "unknown skin vertex kind " + std::to_string(kind));
    const bool blended = kind == SkinVertex::Blended;
    const auto kindPath = [&] { return JsonReader::Key(vertexPath(), kSkinKinds[kind]); };
    const auto bonePath = [&](size_t b, size_t part) {
      return blended ? JsonReader::Index(JsonReader::Index(kindPath(), b), part) : kindPath();
    };
    // Rigid and deformable records must carry exactly one bone, as in the text form.
    if (!blended && count != 1)
      return r.Fail(kindPath(), "a " + std::string(kSkinKinds[kind]) + " vertex has one bone, not " + std::to_string(count));
    // Dividing the remaining words by two, instead of multiplying count, keeps the test free of
    // overflow for a huge count; with 5 words left and count 3, 5 / 2 = 2 is below 3 and the
    // record fails.
    if ((words.size() - at) / 2 < count)
      return r.Fail(kindPath(), "the packed skin ends inside the vertex's " + std::to_string(count) + " bones");
    SkinVertex& v = mod->vertices[i];
    v.kind = static_cast<SkinVertex::Kind>(kind);
    // Weights start at 1.0 and only blended bones overwrite them, so a non-blended weight is
    // checked but not kept.
    v.bones.assign(count, {nullptr, 1.0f});
    for (size_t b = 0; b < count; ++b, at += 2) {
      const std::uint32_t place = words[at];
      // kNoBone passes without the range check; any other place must index boneIds.
      if (place != kNoBone && place >= skin.ids.size())
        return r.Fail(bonePath(b, 0),
                      "bone " + std::to_string(place) + " out of range (" + std::to_string(skin.ids.size()) + " bone ids)");
      // Places are appended in vertex and bone order, the same order in which mod->vertices holds
      // its bones.
      skin.places.push_back(place);
      const float weight = JsonReader::WordFloat(words[at + 1]);
      if (!std::isfinite(weight)) return r.Fail(bonePath(b, 1), "the number is not finite");
      if (weight < 0.0f) return r.Fail(bonePath(b, 1), "a weight is negative");
      if (blended) v.bones[b].second = weight;
    }
  }
  // Catches a stream that ends before every vertex has a record.
  if (i != numVerts)
    return r.Fail(vp, "expected one entry per mesh vertex (" + std::to_string(numVerts) + "), found " + std::to_string(i));
  pending.skins.push_back(std::move(skin));
  return true;
}

// "vertices" is required and must have one entry per mesh vertex, in packed or text form, and
// "boneIds" belongs to the packed form only. "bind" may give the mesh matrix, which sets
// hasMeshBind, and bone matrices keyed by bone id.
bool ReadPhysique(JsonReader& r, const Json& j, const std::string& path, size_t numVerts, PhysiqueModifier* mod,
                  PendingRefs& pending) {
  if (!r.Object(j, path, {"type", "vertices", "boneIds", "bind"})) return false;
  const Json* verts = JsonReader::Member(j, "vertices");
  const std::string vp = JsonReader::Key(path, "vertices");
  if (verts == nullptr) return r.Fail(path, "a physique modifier needs \"vertices\"");
  if (verts->is_binary()) {
    if (!ReadPackedSkin(r, j, *verts, path, numVerts, mod, pending)) return false;
  } else {
    if (j.contains("boneIds")) return r.Fail(JsonReader::Key(path, "boneIds"), "\"boneIds\" go with packed vertices only");
    if (!r.Array(*verts, vp)) return false;
    if (verts->size() != numVerts)
      return r.Fail(vp, "expected one entry per mesh vertex (" + std::to_string(numVerts) + "), found " +
                            std::to_string(verts->size()));
    // Sized before the loop because ReadSkinVertex writes mod->vertices by index.
    mod->vertices.resize(numVerts);
    for (size_t i = 0; i < numVerts; ++i)
      if (!ReadSkinVertex(r, (*verts)[i], JsonReader::Index(vp, i), mod, i, pending)) return false;
  }
  if (const Json* bind = JsonReader::Member(j, "bind")) {
    const std::string bp = JsonReader::Key(path, "bind");
    if (!r.Object(*bind, bp, {"mesh", "bones"})) return false;
    if (const Json* m = JsonReader::Member(*bind, "mesh")) {
      if (!r.Matrix(*m, JsonReader::Key(bp, "mesh"), mod->meshBind)) return false;
      mod->hasMeshBind = true;
    }
    if (const Json* bones = JsonReader::Member(*bind, "bones")) {
      const std::string bsp = JsonReader::Key(bp, "bones");
      if (!bones->is_object()) return r.Object(*bones, bsp, {});
      for (auto it = bones->begin(); it != bones->end(); ++it) {
        // Bone matrices are queued in pending.bindBones with their key and path rather than
        // matched here.
        PendingRefs::BindBone b{mod, it.key(), Matrix3(), JsonReader::Key(bsp, it.key())};
        if (!r.Matrix(*it, b.path, b.tm)) return false;
        pending.bindBones.push_back(std::move(b));
      }
    }
  }
  return true;
}

}  // namespace

// out is set to base first, so on failure the caller still has the bare object. Modifiers are
// added to a new IDerivedObject in list order, and base is referenced only after every entry has
// been read; an empty list still yields a derived object over base.
bool ReadModifiers(JsonReader& r, const Json& list, const std::string& path, Object* base, Object*& out,
                   PendingRefs& pending) {
  out = base;
  if (!r.Array(list, path)) return false;
  auto derived = std::make_unique<IDerivedObject>(nullptr);
  // A physique needs the base mesh for its vertex count, so when GetObjectMesh gives null, any
  // physique entry fails.
  const Mesh* mesh = GetObjectMesh(base);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string mp = JsonReader::Index(path, i);
    const Json& m = list[i];
    if (!m.is_object()) return r.Object(m, mp, {});
    const Json* type = JsonReader::Member(m, "type");
    std::string kind;
    if (type == nullptr) return r.Fail(mp, "a modifier needs \"type\"");
    if (!r.Utf8(*type, JsonReader::Key(mp, "type"), kind)) return false;
    if (kind == "physique") {
      if (mesh == nullptr) return r.Fail(mp, "a physique modifier needs a mesh object");
      auto* mod = new PhysiqueModifier();
      // The modifier joins the stack before its data is read, and the pending records made while
      // reading hold its pointer.
      derived->AddModifier(mod);
      if (!ReadPhysique(r, m, mp, mesh->verts.size(), mod, pending)) return false;
    } else if (kind == "other") {
      if (!r.Object(m, mp, {"type", "classId"})) return false;
      // Default class id used when "classId" is absent.
      Class_ID id(0x7F000000, 1);
      if (const Json* c = JsonReader::Member(m, "classId"))
        if (!ReadClassId(r, *c, JsonReader::Key(mp, "classId"), id)) return false;
      derived->AddModifier(new OtherModifier(id));
    } else {
      return r.Fail(JsonReader::Key(mp, "type"), "unknown modifier type \"" + kind + "\"");
    }
  }
  derived->ReferenceObject(base);
  out = derived.release();
  return true;
}

// ---------------------------------------------------------------------------------------
// Materials

namespace {

// "other" accepts no member but "class", while "bitmap" accepts a file name, alphaSource 0 to 3,
// alphaAsMono and filter 0 to 2. The scene adopts each new map before its fields are read, and out
// is set right away, so out points at a map the scene holds even when a later field fails.
bool ReadTexmap(JsonReader& r, const Json& j, const std::string& path, Scene& scene, Texmap*& out) {
  if (!j.is_object()) return r.Object(j, path, {});
  const Json* cls = JsonReader::Member(j, "class");
  std::string kind;
  if (cls == nullptr) return r.Fail(path, "a texture map needs \"class\"");
  if (!r.Utf8(*cls, JsonReader::Key(path, "class"), kind)) return false;
  if (kind == "other") {
    if (!r.Object(j, path, {"class"})) return false;
    out = scene.AdoptTexmap(new OtherTexmap());
    return true;
  }
  if (kind != "bitmap") return r.Fail(JsonReader::Key(path, "class"), "unknown texture map class \"" + kind + "\"");
  if (!r.Object(j, path, {"class", "file", "alphaSource", "alphaAsMono", "filter"})) return false;
  auto* tex = scene.AdoptTexmap(new BitmapTex());
  out = tex;
  if (const Json* f = JsonReader::Member(j, "file")) {
    std::string file;
    if (!r.Text(*f, JsonReader::Key(path, "file"), file)) return false;
    tex->SetMapName(file.c_str());
  }
  int v = 0;
  bool b = false;
  if (const Json* a = JsonReader::Member(j, "alphaSource")) {
    if (!r.Int(*a, JsonReader::Key(path, "alphaSource"), 0, 3, v)) return false;
    tex->SetAlphaSource(v);
  }
  if (const Json* a = JsonReader::Member(j, "alphaAsMono")) {
    if (!r.Bool(*a, JsonReader::Key(path, "alphaAsMono"), b)) return false;
    tex->SetAlphaAsMono(b ? TRUE : FALSE);
  }
  if (const Json* fl = JsonReader::Member(j, "filter")) {
    if (!r.Int(*fl, JsonReader::Key(path, "filter"), 0, 2, v)) return false;
    tex->SetFilterType(v);
  }
  return true;
}

// Keys are slot numbers up to 255 read by SlotKey, each value is a texture map, and SetSubTexmap
// runs only after that map reads without error.
bool ReadMaps(JsonReader& r, const Json& j, const std::string& path, Scene& scene, Mtl& mtl) {
  if (!j.is_object()) return r.Object(j, path, {});
  for (auto it = j.begin(); it != j.end(); ++it) {
    int slot = 0;
    if (!r.SlotKey(it.key(), path, 255, slot)) return false;
    Texmap* map = nullptr;
    if (!ReadTexmap(r, *it, JsonReader::Key(path, it.key()), scene, map)) return false;
    mtl.SetSubTexmap(slot, map);
  }
  return true;
}

// Reads a three-component point and converts it to a Color.
bool ReadColor(JsonReader& r, const Json& j, const std::string& path, Color& out) {
  Point3 p;
  if (!r.Point(j, path, p)) return false;
  out = Color(p);
  return true;
}

// The allowed keys include "id", "class" and "name" because ReadMaterials passes the whole
// material object and handles those itself. Every animatable value is set at time 0.
bool ReadStandard(JsonReader& r, const Json& j, const std::string& path, Scene& scene, StdMat& m) {
  if (!r.Object(j, path, {"id", "class", "name", "twoSided", "opacity", "ambient", "diffuse", "specular", "shininess",
                          "shininessStrength", "maps", "activeMap", "showInViewport"}))
    return false;
  bool b = false;
  float f = 0;
  Color c;
  if (const Json* v = JsonReader::Member(j, "twoSided")) {
    if (!r.Bool(*v, JsonReader::Key(path, "twoSided"), b)) return false;
    m.SetTwoSided(b ? TRUE : FALSE);
  }
  if (const Json* v = JsonReader::Member(j, "opacity")) {
    if (!r.Float(*v, JsonReader::Key(path, "opacity"), f)) return false;
    m.SetOpacity(f, 0);
  }
  // A table of member-function pointers lets the three colour keys share one read-and-set path.
  struct ColorSlot { const char* key; void (StdMat::*set)(const Color&, TimeValue); };
  for (const ColorSlot& s : {ColorSlot{"ambient", &StdMat::SetAmbient}, ColorSlot{"diffuse", &StdMat::SetDiffuse},
                             ColorSlot{"specular", &StdMat::SetSpecular}})
    if (const Json* v = JsonReader::Member(j, s.key)) {
      if (!ReadColor(r, *v, JsonReader::Key(path, s.key), c)) return false;
      (m.*s.set)(c, 0);
    }
  if (const Json* v = JsonReader::Member(j, "shininess")) {
    if (!r.Float(*v, JsonReader::Key(path, "shininess"), f)) return false;
    m.SetShininess(f, 0);
  }
  if (const Json* v = JsonReader::Member(j, "shininessStrength")) {
    if (!r.Float(*v, JsonReader::Key(path, "shininessStrength"), f)) return false;
    m.SetShinStr(f, 0);
  }
  if (const Json* v = JsonReader::Member(j, "maps"))
    if (!ReadMaps(r, *v, JsonReader::Key(path, "maps"), scene, m)) return false;
  // Must follow "maps", because the active slot has to hold a map already: with maps {"3": ...},
  // activeMap 3 passes and activeMap 2 fails.
  if (const Json* v = JsonReader::Member(j, "activeMap")) {
    int slot = 0;
    if (!r.Int(*v, JsonReader::Key(path, "activeMap"), 0, 255, slot)) return false;
    if (m.GetSubTexmap(slot) == nullptr)
      return r.Fail(JsonReader::Key(path, "activeMap"), "slot " + std::to_string(slot) + " holds no map");
    m.SetActiveTexmap(m.GetSubTexmap(slot));
  }
  if (const Json* v = JsonReader::Member(j, "showInViewport")) {
    if (!r.Bool(*v, JsonReader::Key(path, "showInViewport"), b)) return false;
    m.SetMtlFlag(MTL_TEX_DISPLAY_ENABLED, b ? TRUE : FALSE);
  }
  return true;
}

// Slots are resolved after every material exists (a slot may name a later material).
struct PendingSlots {
  Mtl* mtl;
  const Json* slots;
  std::string path;
};

// True when target is reachable from m's sub-materials.
bool ContainsItself(Mtl* m, Mtl* target, int depth) {
  // Depth above 64 counts as a hit, which also ends a cycle that does not pass through target: if
  // m's slot holds a, and a and b hold each other, the walk goes a, b, a, ... until the limit and
  // reports true.
  if (depth > 64) return true;
  for (int i = 0; i < m->NumSubMtls(); ++i) {
    Mtl* sub = m->GetSubMtl(i);
    if (sub == nullptr) continue;
    if (sub == target || ContainsItself(sub, target, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// Works in three passes. The first creates each material, reads its own fields and registers its
// id while setting slot lists aside. The second resolves slots by id, so a slot may name a
// material listed later. The third refuses any material that reaches itself. An id already in
// ids.materials fails as a duplicate.
bool ReadMaterials(JsonReader& r, const Json& list, const std::string& path, Scene& scene, SceneIds& ids) {
  if (!r.Array(list, path)) return false;
  std::vector<PendingSlots> pending;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string mp = JsonReader::Index(path, i);
    const Json& j = list[i];
    if (!j.is_object()) return r.Object(j, mp, {});
    const Json* id = JsonReader::Member(j, "id");
    const Json* cls = JsonReader::Member(j, "class");
    std::string idText, kind, name;
    if (id == nullptr || cls == nullptr) return r.Fail(mp, "a material needs \"id\" and \"class\"");
    if (!r.Utf8(*id, JsonReader::Key(mp, "id"), idText) || !r.Utf8(*cls, JsonReader::Key(mp, "class"), kind)) return false;
    if (ids.materials.count(idText) != 0) return r.Fail(JsonReader::Key(mp, "id"), "duplicate material id \"" + idText + "\"");
    Mtl* mtl = nullptr;
    if (kind == "standard") {
      // The scene adopts the material before its fields are read, so a failure leaves it owned by
      // the scene but with no entry in ids.materials.
      auto* m = scene.AdoptMaterial(new StdMat());
      mtl = m;
      if (!ReadStandard(r, j, mp, scene, *m)) return false;
    } else if (kind == "multi") {
      // "multi" accepts only "name" and "slots" beyond its id and class.
      if (!r.Object(j, mp, {"id", "class", "name", "slots"})) return false;
      mtl = scene.AdoptMaterial(new MultiMtl());
    } else if (kind == "other") {
      if (!r.Object(j, mp, {"id", "class", "classId", "name", "maps", "slots"})) return false;
      // Default class id used when "classId" is absent.
      Class_ID cid(0x7F000000, 2);
      if (const Json* c = JsonReader::Member(j, "classId"))
        if (!ReadClassId(r, *c, JsonReader::Key(mp, "classId"), cid)) return false;
      mtl = scene.AdoptMaterial(new OtherMtl(cid));
      if (const Json* v = JsonReader::Member(j, "maps"))
        if (!ReadMaps(r, *v, JsonReader::Key(mp, "maps"), scene, *mtl)) return false;
    } else {
      return r.Fail(JsonReader::Key(mp, "class"), "unknown material class \"" + kind + "\"");
    }
    if (const Json* n = JsonReader::Member(j, "name")) {
      if (!r.Text(*n, JsonReader::Key(mp, "name"), name)) return false;
      mtl->SetName(name);
    }
    if (const Json* s = JsonReader::Member(j, "slots")) pending.push_back({mtl, s, JsonReader::Key(mp, "slots")});
    // Registered only after every field of this material has passed.
    ids.materials[idText] = mtl;
  }
  for (const PendingSlots& p : pending) {
    if (!r.Array(*p.slots, p.path)) return false;
    // Only a MultiMtl is resized to the slot count; other materials receive SetSubMtl at each
    // index as they are.
    if (auto* multi = dynamic_cast<MultiMtl*>(p.mtl)) multi->SetNumSubMtls(static_cast<int>(p.slots->size()));
    for (size_t i = 0; i < p.slots->size(); ++i) {
      const Json& s = (*p.slots)[i];
      // A null entry leaves that slot empty.
      if (s.is_null()) continue;
      std::string ref;
      if (!r.Utf8(s, JsonReader::Index(p.path, i), ref)) return false;
      auto it = ids.materials.find(ref);
      if (it == ids.materials.end()) return r.Fail(JsonReader::Index(p.path, i), "no material has the id \"" + ref + "\"");
      // For example, A with slots ["B"] and B with slots ["A"] both link in this pass, and the
      // next loop then finds A through B and fails.
      p.mtl->SetSubMtl(static_cast<int>(i), it->second);
    }
  }
  // Runs only after all slots are linked, since a cycle can close through a material whose slots
  // are resolved later in the list.
  for (const PendingSlots& p : pending)
    if (ContainsItself(p.mtl, p.mtl, 0)) return r.Fail(p.path, "the material contains itself through its slots");
  return true;
}
