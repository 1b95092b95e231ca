// Scene-file loading: the document, the custom properties and the nodes (with transforms,
// object offsets, controllers and references), into a new scene that becomes current only
// when the whole file was read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Control.h"
#include "host/Hold.h"
#include "host/Physique.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "host/standalone/SceneFileJson.h"

namespace {

// A frame may be fractional, and frame * tpf is rounded to the nearest tick: frame 2.5 at 160
// ticks a frame gives tick 400. The limit of a million frames bounds the product before the cast.
bool ReadFrameTime(JsonReader& r, const Json& j, const std::string& path, int tpf, TimeValue& out) {
  double frame = 0;
  if (!r.Number(j, path, frame)) return false;
  if (std::fabs(frame) > 1e6) return r.Fail(path, "the frame is out of range");
  out = static_cast<TimeValue>(std::llround(frame * tpf));
  return true;
}

// pos / rot / scale members of j (each optional) into a key.
bool ReadParts(JsonReader& r, const Json& j, const std::string& path, TransformKey& key) {
  // Each part is optional, and an absent part keeps what key already holds.
  if (const Json* p = JsonReader::Member(j, "pos"))
    if (!r.Point(*p, JsonReader::Key(path, "pos"), key.pos)) return false;
  if (const Json* q = JsonReader::Member(j, "rot"))
    if (!r.Quaternion(*q, JsonReader::Key(path, "rot"), key.rot)) return false;
  if (const Json* s = JsonReader::Member(j, "scale"))
    if (!r.Point(*s, JsonReader::Key(path, "scale"), key.scale)) return false;
  return true;
}

// One transform value: `matrix`, or pos / rot / scale.
bool ReadTransformValue(JsonReader& r, const Json& j, const std::string& path, TransformKey& key) {
  // "matrix" excludes "pos", "rot" and "scale", and the first of those present fails at its own
  // path. FromMatrix is given key.time, so a time that the caller read from "frame" beforehand is
  // kept.
  if (const Json* m = JsonReader::Member(j, "matrix")) {
    for (const char* part : {"pos", "rot", "scale"})
      if (j.contains(part)) return r.Fail(JsonReader::Key(path, part), "\"matrix\" and \"" + std::string(part) + "\" exclude each other");
    Matrix3 tm;
    if (!r.Matrix(*m, JsonReader::Key(path, "matrix"), tm)) return false;
    key = TransformKey::FromMatrix(key.time, tm);
    return true;
  }
  return ReadParts(r, j, path, key);
}

// Packed keys (the form a scene handed between processes carries them in, see
// SceneFileWrite.cpp), kPackedKeyWords words a key: the time in ticks, the form (0: pos, rot, scale
// and two zero words; 1: a matrix, four rows of three), the twelve values. The checks are the
// text's, and an error names the path the key would have in the text.

bool ReadPackedKeys(JsonReader& r, const Json& list, const std::string& path, int tpf, std::vector<TransformKey>& out) {
  // Each record of kPackedKeyWords words is checked as its text form would be. The error paths are
  // the text ones, e.g. $.nodes[0].transform.keys[3].rot[2].
  std::vector<std::uint32_t> words;
  if (!r.PackedWords(list, path, kPackedKeyWords, words)) return false;
  out.reserve(words.size() / kPackedKeyWords);
  for (size_t i = 0; i < words.size() / kPackedKeyWords; ++i) {
    const std::uint32_t* w = &words[i * kPackedKeyWords];
    const auto at = [&](const char* member) { return JsonReader::Key(JsonReader::Index(path, i), member); };
    TransformKey key;
    // w[0] is read as a signed 32-bit value, so negative tick counts come through the packing.
    const auto ticks = static_cast<std::int32_t>(w[0]);
    // The limit is computed in 64 bits as a million frames of ticks, the same bound as
    // ReadFrameTime's. The next check demands strictly increasing times.
    if (std::llabs(ticks) > 1000000LL * tpf) return r.Fail(at("frame"), "the frame is out of range");
    if (!out.empty() && ticks <= out.back().time) return r.Fail(at("frame"), "keys are not in increasing frame order");
    float v[12];
    // All twelve value words are converted up front; each form below checks only the values it
    // uses.
    for (int c = 0; c < 12; ++c) v[c] = JsonReader::WordFloat(w[2 + c]);
    if (w[1] == 1) {
      Matrix3 m;
      for (int c = 0; c < 12; ++c) {
        if (!std::isfinite(v[c])) return r.Fail(JsonReader::Index(at("matrix"), static_cast<size_t>(c)), "the number is not finite");
        m[c / 3][c % 3] = v[c];
      }
      key = TransformKey::FromMatrix(ticks, m);
    } else if (w[1] == 0) {
      // kPart and kFirst map value c to its text member and its index within it: value 5 is rot[2]
      // (5 − 3), and value 8 is scale[1] (8 − 7).
      static const char* const kPart[10] = {"pos", "pos", "pos", "rot", "rot", "rot", "rot", "scale", "scale", "scale"};
      static const int kFirst[10] = {0, 0, 0, 3, 3, 3, 3, 7, 7, 7};
      for (int c = 0; c < 10; ++c)
        if (!std::isfinite(v[c]))
          return r.Fail(JsonReader::Index(at(kPart[c]), static_cast<size_t>(c - kFirst[c])), "the number is not finite");
      // Form 0 uses ten values, so words 12 and 13 must be zero, which leaves each record only one
      // reading.
      if (w[12] != 0 || w[13] != 0) return r.Fail(JsonReader::Index(path, i), "the key's two unused words are not zero");
      key.time = ticks;
      key.pos = Point3(v[0], v[1], v[2]);
      key.rot = Quat(v[3], v[4], v[5], v[6]);
      key.scale = Point3(v[7], v[8], v[9]);
      // This is the same length check and normalisation that a text "rot" gets.
      if (!r.Rotation(at("rot"), key.rot)) return false;
    } else {
      return r.Fail(JsonReader::Index(path, i), "unknown key form " + std::to_string(w[1]));
    }
    out.push_back(key);
  }
  return true;
}

// Without "keys", the object's members make a single key that replaces the controller's keys. With
// "keys", it must be the object's only member. A binary "keys" is the packed form, and anything
// else must be an array of key objects.
bool ReadTransform(JsonReader& r, const Json& j, const std::string& path, int tpf, TransformKeys& keys) {
  if (!r.Object(j, path, {"matrix", "pos", "rot", "scale", "keys"})) return false;
  const Json* list = JsonReader::Member(j, "keys");
  if (list == nullptr) {
    TransformKey key;
    if (!ReadTransformValue(r, j, path, key)) return false;
    keys.SetKeys({key});
    return true;
  }
  // j.size() counts the object's members, so "keys" together with, say, "pos" fails.
  if (j.size() != 1) return r.Fail(path, "\"keys\" excludes the other transform keys");
  const std::string lp = JsonReader::Key(path, "keys");
  std::vector<TransformKey> out;
  if (list->is_binary()) {
    if (!ReadPackedKeys(r, *list, lp, tpf, out)) return false;
    keys.SetKeys(std::move(out));
    return true;
  }
  if (!r.Array(*list, lp)) return false;
  // Each key needs "frame", and its time is read before ReadTransformValue so that FromMatrix
  // keeps it. Times must strictly increase: two keys at frame 3 fail just as reversed keys do.
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string kp = JsonReader::Index(lp, i);
    const Json& k = (*list)[i];
    if (!r.Object(k, kp, {"frame", "matrix", "pos", "rot", "scale"})) return false;
    const Json* frame = JsonReader::Member(k, "frame");
    if (frame == nullptr) return r.Fail(kp, "a key needs \"frame\"");
    TransformKey key;
    if (!ReadFrameTime(r, *frame, JsonReader::Key(kp, "frame"), tpf, key.time)) return false;
    if (!out.empty() && key.time <= out.back().time)
      return r.Fail(JsonReader::Key(kp, "frame"), "keys are not in increasing frame order");
    if (!ReadTransformValue(r, k, kp, key)) return false;
    out.push_back(key);
  }
  keys.SetKeys(std::move(out));
  return true;
}

// Only "link" is known. The new LinkControl copies the keys of the node's current TM controller,
// and ReadNode calls this after "transform", so keys read there survive. Targets are only queued
// in pending and are resolved once every node exists, so a target may name a node listed later. A
// null or absent "node" leaves the id empty, which means the world. An absent "frame" leaves time
// 0.
bool ReadController(JsonReader& r, const Json& j, const std::string& path, int tpf, INode* node,
                    PendingRefs& pending) {
  if (!r.Object(j, path, {"type", "targets"})) return false;
  const Json* type = JsonReader::Member(j, "type");
  std::string kind;
  if (type == nullptr) return r.Fail(path, "a controller needs \"type\"");
  if (!r.Utf8(*type, JsonReader::Key(path, "type"), kind)) return false;
  if (kind != "link") return r.Fail(JsonReader::Key(path, "type"), "unknown controller type \"" + kind + "\"");
  auto* link = new LinkControl();
  link->Keys() = node->GetTMController()->Keys();
  node->SetTMController(link);
  const Json* targets = JsonReader::Member(j, "targets");
  if (targets == nullptr) return true;
  const std::string tp = JsonReader::Key(path, "targets");
  if (!r.Array(*targets, tp)) return false;
  for (size_t i = 0; i < targets->size(); ++i) {
    const std::string ip = JsonReader::Index(tp, i);
    const Json& t = (*targets)[i];
    if (!r.Object(t, ip, {"node", "frame"})) return false;
    PendingRefs::Target target{link, "", 0, JsonReader::Key(ip, "node")};
    if (const Json* n = JsonReader::Member(t, "node"))
      if (!n->is_null() && !r.Utf8(*n, target.path, target.id)) return false;
    if (const Json* f = JsonReader::Member(t, "frame"))
      if (!ReadFrameTime(r, *f, JsonReader::Key(ip, "frame"), tpf, target.time)) return false;
    pending.targets.push_back(std::move(target));
  }
  return true;
}

// Only parts are accepted here, no matrix. All three offset parts are then set from key, so an
// absent part takes TransformKey's default rather than keeping the node's earlier offset.
bool ReadOffset(JsonReader& r, const Json& j, const std::string& path, INode* node) {
  if (!r.Object(j, path, {"pos", "rot", "scale"})) return false;
  TransformKey key;
  if (!ReadParts(r, j, path, key)) return false;
  node->SetObjOffsetPos(key.pos);
  node->SetObjOffsetRot(key.rot);
  node->SetObjOffsetScale(key.scale);
  return true;
}

bool ReadNode(JsonReader& r, const Json& j, const std::string& path, Scene& scene, SceneIds& ids, int tpf,
              PendingRefs& pending, std::vector<INode*>& selected) {
  // Members are read in a fixed order whatever their order in the file. The id comes first, the
  // object before the modifiers that stack on it, and the transform before the controller that
  // copies its keys.
  if (!r.Object(j, path, {"id", "name", "parent", "hidden", "selected", "userProps", "material", "transform",
                          "objectOffset", "object", "modifiers", "controller"}))
    return false;
  const Json* id = JsonReader::Member(j, "id");
  std::string idText, text;
  if (id == nullptr) return r.Fail(path, "a node needs \"id\"");
  if (!r.Utf8(*id, JsonReader::Key(path, "id"), idText)) return false;
  // Each id names one node, so a repeated id fails.
  if (ids.nodes.count(idText) != 0) return r.Fail(JsonReader::Key(path, "id"), "duplicate node id \"" + idText + "\"");
  INode* parent = nullptr;
  // A null parent is the same as an absent one. A parent must appear in ids already, which means
  // it is listed earlier, so parent links cannot form a cycle.
  if (const Json* p = JsonReader::Member(j, "parent"); p != nullptr && !p->is_null()) {
    std::string ref;
    if (!r.Utf8(*p, JsonReader::Key(path, "parent"), ref)) return false;
    auto it = ids.nodes.find(ref);
    if (it == ids.nodes.end())
      return r.Fail(JsonReader::Key(path, "parent"), "no node listed before this one has the id \"" + ref + "\"");
    parent = it->second;
  }
  INode* node = scene.CreateNode("", parent);
  // The node is registered before its other members are read. If a later member fails, ReadNode
  // answers false and the whole new scene is dropped.
  ids.nodes[idText] = node;
  if (const Json* n = JsonReader::Member(j, "name")) {
    if (!r.Text(*n, JsonReader::Key(path, "name"), text)) return false;
    node->SetName(text.c_str());
  }
  bool flag = false;
  if (const Json* h = JsonReader::Member(j, "hidden")) {
    if (!r.Bool(*h, JsonReader::Key(path, "hidden"), flag)) return false;
    node->Hide(flag ? TRUE : FALSE);
  }
  if (const Json* s = JsonReader::Member(j, "selected")) {
    if (!r.Bool(*s, JsonReader::Key(path, "selected"), flag)) return false;
    // Selection is only collected here. ReadDocument applies it once the whole document has been
    // read.
    if (flag) selected.push_back(node);
  }
  if (const Json* u = JsonReader::Member(j, "userProps")) {
    if (!r.Text(*u, JsonReader::Key(path, "userProps"), text)) return false;
    node->SetUserPropBuffer(CStr(text));
  }
  // A null material is the same as an absent one. Material ids come from ReadMaterials, which
  // ReadDocument runs before any node is read.
  if (const Json* m = JsonReader::Member(j, "material"); m != nullptr && !m->is_null()) {
    std::string ref;
    if (!r.Utf8(*m, JsonReader::Key(path, "material"), ref)) return false;
    auto it = ids.materials.find(ref);
    if (it == ids.materials.end()) return r.Fail(JsonReader::Key(path, "material"), "no material has the id \"" + ref + "\"");
    node->SetMtl(it->second);
  }
  if (const Json* t = JsonReader::Member(j, "transform"))
    if (!ReadTransform(r, *t, JsonReader::Key(path, "transform"), tpf, node->GetTMController()->Keys())) return false;
  if (const Json* o = JsonReader::Member(j, "objectOffset"))
    if (!ReadOffset(r, *o, JsonReader::Key(path, "objectOffset"), node)) return false;
  if (const Json* o = JsonReader::Member(j, "object")) {
    Object* obj = nullptr;
    if (!ReadObject(r, *o, JsonReader::Key(path, "object"), tpf, obj)) return false;
    node->SetObjectRef(obj);
  }
  if (const Json* m = JsonReader::Member(j, "modifiers")) {
    const std::string mp = JsonReader::Key(path, "modifiers");
    if (node->GetObjectRef() == nullptr) return r.Fail(mp, "modifiers need an object");
    // The node's object is taken off it and given to ReadModifiers as the base. Whatever
    // ReadModifiers answers in derived is set on the node before a failure is returned.
    Object* base = node->ReleaseObjectRef();
    Object* derived = nullptr;
    const bool ok = ReadModifiers(r, *m, mp, base, derived, pending);
    node->SetObjectRef(derived);
    if (!ok) return false;
  }
  if (const Json* c = JsonReader::Member(j, "controller"))
    if (!ReadController(r, *c, JsonReader::Key(path, "controller"), tpf, node, pending)) return false;
  return true;
}

// When no node has the id, this records the error at path and answers null.
INode* FindNodeRef(JsonReader& r, const SceneIds& ids, const std::string& id, const std::string& path) {
  auto it = ids.nodes.find(id);
  if (it != ids.nodes.end()) return it->second;
  r.Fail(path, "no node has the id \"" + id + "\"");
  return nullptr;
}

// This runs after every node has been read, so any reference may point forward. It resolves bone
// slots, then packed skins, then bind bones, then link targets, and stops at the first id that no
// node has.
bool ResolveRefs(JsonReader& r, const SceneIds& ids, const PendingRefs& pending) {
  for (const auto& b : pending.bones) {
    INode* node = FindNodeRef(r, ids, b.id, b.path);
    if (node == nullptr) return false;
    b.mod->vertices[b.vertex].bones[b.slot].first = node;
  }
  // Every id of a skin is resolved before any slot is filled. places is then consumed in order
  // over every bone of every vertex, so its n-th entry belongs to the n-th bone slot counted
  // across the vertices in order, and kNoBone leaves that slot empty.
  for (const auto& skin : pending.skins) {
    std::vector<INode*> bones(skin.ids.size());
    for (size_t i = 0; i < bones.size(); ++i)
      if ((bones[i] = FindNodeRef(r, ids, skin.ids[i], JsonReader::Index(skin.path, i))) == nullptr) return false;
    size_t at = 0;
    for (SkinVertex& v : skin.mod->vertices)
      for (auto& bone : v.bones) {
        const std::uint32_t place = skin.places[at++];
        bone.first = place == kNoBone ? nullptr : bones[place];
      }
  }
  for (const auto& b : pending.bindBones) {
    INode* node = FindNodeRef(r, ids, b.id, b.path);
    if (node == nullptr) return false;
    b.mod->boneBinds[node] = b.tm;
  }
  // An empty id is the world and is passed to AddNewLink as a null node.
  for (const auto& t : pending.targets) {
    INode* node = nullptr;
    if (!t.id.empty() && (node = FindNodeRef(r, ids, t.id, t.path)) == nullptr) return false;
    t.ctrl->AddNewLink(node, t.time);
  }
  return true;
}

bool ReadProperties(JsonReader& r, const Json& j, const std::string& path, PropertySet& props) {
  // A non-object is handed to Object with no allowed keys only to produce its type error.
  if (!j.is_object()) return r.Object(j, path, {});
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string pp = JsonReader::Key(path, it.key());
    std::wstring name;
    // Each key is a property name and must convert to a non-empty wide string. Each value must be
    // an object that has both "type" and "value".
    if (!Utf8ToWide(it.key(), name) || name.empty()) return r.Fail(pp, "the property name is empty or not UTF-8");
    if (!r.Object(*it, pp, {"type", "value"})) return false;
    const Json* type = JsonReader::Member(*it, "type");
    const Json* value = JsonReader::Member(*it, "value");
    std::string kind;
    if (type == nullptr || value == nullptr) return r.Fail(pp, "a property needs \"type\" and \"value\"");
    if (!r.Utf8(*type, JsonReader::Key(pp, "type"), kind)) return false;
    const std::string vp = JsonReader::Key(pp, "value");
    if (kind == "VT_R4") {
      float f = 0;
      if (!r.Float(*value, vp, f)) return false;
      props.SetFloat(name, f);
    } else if (kind == "VT_I4") {
      std::int64_t i = 0;
      // VT_I4 values are checked to the 32-bit signed range before the narrowing cast.
      if (!r.Int(*value, vp, INT32_MIN, INT32_MAX, i)) return false;
      props.SetInt(name, static_cast<std::int32_t>(i));
    } else if (kind == "VT_BOOL") {
      bool b = false;
      if (!r.Bool(*value, vp, b)) return false;
      props.SetBool(name, b);
    } else if (kind == "VT_LPSTR") {
      std::string s;
      if (!r.Text(*value, vp, s)) return false;
      props.SetString(name, s);
    } else {
      return r.Fail(JsonReader::Key(pp, "type"), "unknown property type \"" + kind + "\"");
    }
  }
  return true;
}

bool ReadDocument(JsonReader& r, const Json& doc, Scene& scene) {
  // The frame rate (default 30) is set before anything timed is read, because tpf derives from it.
  // Materials are read before nodes, which refer to material ids. Nodes are read in list order,
  // then the pending references are resolved, and selection comes last.
  if (!r.Object(doc, "$", {"format", "version", "frameRate", "animationRange", "properties", "materials", "nodes"}))
    return false;
  std::string format;
  if (const Json* f = JsonReader::Member(doc, "format")) {
    if (!r.Utf8(*f, "$.format", format)) return false;
    // "format" and "version" may be absent, but when present they must be "quarn-scene" and 1.
    if (format != "quarn-scene") return r.Fail("$.format", "expected \"quarn-scene\"");
  }
  if (const Json* v = JsonReader::Member(doc, "version")) {
    int version = 0;
    if (!r.Int(*v, "$.version", 1, 1, version)) return false;
  }
  int fps = 30;
  if (const Json* f = JsonReader::Member(doc, "frameRate"))
    if (!r.Int(*f, "$.frameRate", 1, TIME_TICKSPERSEC, fps)) return false;
  scene.SetFrameRate(fps);
  const int tpf = TicksPerFrameAt(fps);
  if (const Json* a = JsonReader::Member(doc, "animationRange")) {
    int first = 0, last = 0;
    if (!r.Array(*a, "$.animationRange", 2) || !r.Int((*a)[0], "$.animationRange[0]", -1000000, 1000000, first) ||
        !r.Int((*a)[1], "$.animationRange[1]", -1000000, 1000000, last))
      return false;
    // A range of a single frame (first equal to last) is allowed.
    if (last < first) return r.Fail("$.animationRange", "the last frame comes before the first");
    scene.SetAnimRangeFrames(first, last);
  }
  if (const Json* p = JsonReader::Member(doc, "properties"))
    if (!ReadProperties(r, *p, "$.properties", scene.Properties())) return false;
  SceneIds ids;
  if (const Json* m = JsonReader::Member(doc, "materials"))
    if (!ReadMaterials(r, *m, "$.materials", scene, ids)) return false;
  PendingRefs pending;
  std::vector<INode*> selected;
  if (const Json* n = JsonReader::Member(doc, "nodes")) {
    if (!r.Array(*n, "$.nodes")) return false;
    for (size_t i = 0; i < n->size(); ++i)
      if (!ReadNode(r, (*n)[i], JsonReader::Index("$.nodes", i), scene, ids, tpf, pending, selected)) return false;
  }
  if (!ResolveRefs(r, ids, pending)) return false;
  for (INode* node : selected) scene.Select(node, false);
  return true;
}

// The JSON library's message without its "[json.exception...] " prefix.
std::string Reason(const nlohmann::detail::exception& ex) {
  // The text is cut through the first "] " only when the message starts with "[json.exception";
  // any other message is kept whole.
  std::string reason = ex.what();
  const size_t close = reason.find("] ");
  if (reason.rfind("[json.exception", 0) == 0 && close != std::string::npos) reason.erase(0, close + 2);
  return reason;
}

// Follows the JSON path while the text is parsed, so that a syntax error (or a number too
// large for a double) names the place where it happened.
class PathTracker : public nlohmann::json_sax<Json> {
 public:
  // path is built only in parse_error. The frames before that track where the parser is: one frame
  // for each open object or array.
  std::string path = "$";
  std::string reason;

  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool string(string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return Scalar(); }
  // An object frame holds the last key read, and an array frame counts its completed elements.
  bool start_object(std::size_t) override { frames_.push_back({false, 0, ""}); return true; }
  bool key(string_t& k) override { frames_.back().key = k; return true; }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override { frames_.push_back({true, 0, ""}); return true; }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    path = "$";
    // For an array frame, the count of completed elements is the index of the element being
    // parsed, so an error inside the third node gives $.nodes[2]. An object frame with no key yet
    // adds nothing.
    for (const Frame& f : frames_) path += f.array ? "[" + std::to_string(f.count) + "]" : (f.key.empty() ? "" : "." + f.key);
    reason = Reason(ex);
    return false;
  }

 private:
  struct Frame {
    bool array;
    size_t count;
    std::string key;
  };
  // Scalar counts one completed element in the enclosing array. End pops the closed container and
  // then counts it as an element of its parent.
  bool Scalar() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
    return true;
  }
  bool End() {
    frames_.pop_back();
    return Scalar();
  }
  std::vector<Frame> frames_;
};

// Builds the document of MessagePack bytes as the library's own reader does, but refuses
// nesting deeper than a scene document's (the library reads nested values recursively, so
// a few hundred kilobytes of nested arrays would overflow the stack).
class BinaryDocumentBuilder {
 public:
  // The depth limit is 64 levels: Open refuses to open a container at that depth.
  static constexpr size_t kMaxDepth = 64;
  std::string reason;

  explicit BinaryDocumentBuilder(Json& root) : root_(root) {}
  bool null() { return Add(nullptr) != nullptr; }
  bool boolean(bool v) { return Add(v) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return Add(v) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(v) != nullptr; }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Add(v) != nullptr; }
  bool string(Json::string_t& v) { return Add(std::move(v)) != nullptr; }
  bool binary(Json::binary_t& v) { return Add(std::move(v)) != nullptr; }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool key(Json::string_t& k) {
    // member_ is the new member of the open object, and the value that follows the key is written
    // into it.
    member_ = &(*open_.back())[k];
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    reason = Reason(ex);
    return false;
  }

 private:
  // The first value becomes the root. Later values are appended to an open array or written to the
  // member set up by key. The answer points at the new value so that Open can push it. Pointers in
  // open_ stay valid because a container gets no new element while a child of it is open.
  template <class Value>
  Json* Add(Value&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(v));
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(Json(std::forward<Value>(v)));
      return &parent.back();
    }
    *member_ = Json(std::forward<Value>(v));
    return member_;
  }
  bool Open(Json::value_t type) {
    if (open_.size() == kMaxDepth) {
      reason = "the document nests deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    open_.push_back(Add(type));
    return true;
  }
  // Close needs no check, because the parser pairs every end with its start.
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
};

// The checked reading of a parsed document into a new scene.
std::unique_ptr<Scene> SceneFromDocument(JsonReader& r, const Json& doc, std::string* error) {
  // The && short-circuit means AllPackedBytesUsed runs only after ReadDocument has succeeded.
  auto scene = std::make_unique<Scene>();
  theHold.Suspend();  // building a scene is no undoable change
  const bool ok = ReadDocument(r, doc, *scene) && r.AllPackedBytesUsed("$");
  theHold.Resume();
  if (!ok) {
    if (error != nullptr) *error = r.Error();
    return nullptr;
  }
  return scene;
}

}  // namespace

// The text is parsed without exceptions. Only a failed parse is repeated with PathTracker, to find
// the place of the error.
std::unique_ptr<Scene> ParseScene(const std::string& jsonText, const std::string& fileName, std::string* error) {
  JsonReader r(fileName);
  Json doc = Json::parse(jsonText, nullptr, false);
  if (doc.is_discarded()) {
    PathTracker tracker;
    Json::sax_parse(jsonText, &tracker);
    r.Fail(tracker.path, "not valid JSON: " + tracker.reason);
    if (error != nullptr) *error = r.Error();
    return nullptr;
  }
  return SceneFromDocument(r, doc, error);
}

// The document is the 8-byte head size, then the head, then the packed bytes. check reports errors
// of this layout at "$", while r reads the head with a view of the packed bytes that follow it.
// That view points into the caller's buffer and is used only within this call.
std::unique_ptr<Scene> ParseSceneBinary(std::string_view bytes, const std::string& fileName, std::string* error) {
  JsonReader check(fileName);
  const auto refuse = [&](const std::string& reason) {
    check.Fail("$", "not a valid scene document: " + reason);
    if (error != nullptr) *error = check.Error();
    return nullptr;
  };
  std::uint64_t headSize = 0;
  if (bytes.size() < kPackedHeadSizeBytes) return refuse("the document ends before the size of its head");
  std::memcpy(&headSize, bytes.data(), kPackedHeadSizeBytes);
  bytes.remove_prefix(kPackedHeadSizeBytes);
  // The head size is compared with what follows it before the substr. With 100 bytes in all and a
  // head size of 120, for example, this reports 120 bytes against the 92 that follow the size.
  if (headSize > bytes.size())
    return refuse("the head's " + std::to_string(headSize) + " bytes run past the document's end (" +
                  std::to_string(bytes.size()) + " bytes follow the size)");
  const std::string_view head = bytes.substr(0, headSize);
  Json doc;
  BinaryDocumentBuilder builder(doc);
  // With strict set, the head must be exactly one MessagePack value with no bytes after it.
  if (!Json::sax_parse(head.begin(), head.end(), &builder, Json::input_format_t::msgpack, true))
    return refuse(builder.reason);
  JsonReader r(fileName, bytes.substr(headSize));
  return SceneFromDocument(r, doc, error);
}

bool LoadSceneFile(const std::string& path, std::string* error) {
  // The file is read whole in binary mode, so no line endings are translated. The current scene is
  // replaced only when ParseScene answers a scene, and on any failure it stays as it was.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = path + ": cannot open the file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (error != nullptr) *error = path + ": cannot read the file";
    return false;
  }
  std::unique_ptr<Scene> scene = ParseScene(text.str(), path, error);
  if (scene == nullptr) return false;
  SetCurrentScene(std::move(scene));
  return true;
}
