// Scene-file saving: the current scene as one JSON document (materials reachable from the
// nodes, nodes parents first), written to a temporary file and renamed over the target.
#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

#include "host/Control.h"
#include "host/Physique.h"
#include "host/standalone/Cp1251.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "host/standalone/SceneFileJson.h"

namespace {

// The packed form copies Point3, TVFace and DWORD arrays byte for byte as 32-bit words (three
// floats a point, three indices a texture face). These sizes must hold, or the offsets a reader
// computes from the word layout would shift.
static_assert(sizeof(Point3) == 12 && sizeof(TVFace) == 12 && sizeof(DWORD) == 4, "packed mesh arrays");

Json Vec(const Point3& p) { return Json::array({p.x, p.y, p.z}); }
Json QuatJson(const Quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
// The matrix is written as twelve numbers, row by row. Element [r][c] lands at index r*3+c, so
// [2][1] is the eighth value (index 7).
Json MatrixJson(const Matrix3& m) {
  Json a = Json::array();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) a.push_back(m[r][c]);
  return a;
}
Json ClassIdJson(const Class_ID& id) { return Json::array({id.PartA(), id.PartB()}); }
Json Text(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// A frame number: an integer when the time falls on a frame.
Json Frame(TimeValue t, int tpf) {
  // With tpf 160, t 320 gives the integer 2 and t 400 gives 2.5. Negative ticks on a frame also
  // stay integers: -320 gives -2.
  if (t % tpf == 0) return t / tpf;
  return static_cast<double>(t) / tpf;
}

// Document first numbers every node, and Node, Physique and NodeRef then look nodes up in
// nodeIds_. mtlIds_ and materials_ fill as MaterialId meets materials.
class Writer {
 public:
  // With packedBytes, the packed form: the bulk arrays go into *packedBytes and the document
  // refers to them.
  explicit Writer(const Scene& scene, std::string* packedBytes = nullptr)
      : scene_(scene), tpf_(TicksPerFrameAt(scene.FrameRate())), raw_(packedBytes) {}

  // Every empty section (properties, materials, nodes) is left out of the document rather than
  // written empty.
  Json Document() {
    Json doc = Json::object();
    doc["format"] = "quarn-scene";
    doc["version"] = 1;
    doc["frameRate"] = scene_.FrameRate();
    doc["animationRange"] = Json::array({scene_.AnimStartFrame(), scene_.AnimEndFrame()});
    Json props = Json::object();
    for (int i = 0; i < scene_.Properties().Count(); ++i) props[WideToUtf8(scene_.Properties().At(i)->name)] = Property(*scene_.Properties().At(i));
    if (!props.empty()) doc["properties"] = props;
    const std::vector<INode*> nodes = scene_.Nodes();
    // Ids count from 1 in scene order, so the third node is "n3". All ids must exist before any
    // node is written, so that a reference to a later node (a parent, a bone, a link target) still
    // resolves.
    for (size_t i = 0; i < nodes.size(); ++i) nodeIds_[nodes[i]] = "n" + std::to_string(i + 1);
    // Walking every node's material here fills materials_ before the "nodes" array. The MaterialId
    // calls made later in Node then only find cached ids.
    for (INode* n : nodes) MaterialId(n->GetMtl());
    if (!materials_.empty()) doc["materials"] = materials_;
    Json list = Json::array();
    for (INode* n : nodes) list.push_back(Node(n));
    if (!list.empty()) doc["nodes"] = list;
    return doc;
  }

 private:
  static Json Property(const CustomProperty& p) {
    switch (p.type) {
      case VT_R4: return {{"type", "VT_R4"}, {"value", p.r4}};
      case VT_I4: return {{"type", "VT_I4"}, {"value", p.i4}};
      case VT_BOOL: return {{"type", "VT_BOOL"}, {"value", p.b}};
      // Any type other than the three numeric ones is written as VT_LPSTR, taking its value from
      // p.text.
      default: return {{"type", "VT_LPSTR"}, {"value", Text(p.text)}};
    }
  }

  Json NodeRef(INode* n) const {
    // A null node, a deleted node, or a node missing from the scene's list all become JSON null. A
    // reference therefore never names an id that is absent from the document.
    if (n == nullptr || n->IsDeleted()) return nullptr;
    auto it = nodeIds_.find(n);
    return it == nodeIds_.end() ? Json(nullptr) : Json(it->second);
  }

  static Json Texmap(::Texmap* t) {
    // Only bitmap textures keep their settings. Every other texmap is written as class "other"
    // with no further fields.
    if (auto* b = dynamic_cast<BitmapTex*>(t))
      return {{"class", "bitmap"}, {"file", Text(b->GetMapName())}, {"alphaSource", b->GetAlphaSource()},
              {"alphaAsMono", b->GetAlphaAsMono() != FALSE}, {"filter", b->GetFilterType()}};
    return {{"class", "other"}};
  }

  static void Maps(Mtl* m, Json& out) {
    Json maps = Json::object();
    for (int i = 0; i < m->NumSubTexmaps(); ++i)
      if (::Texmap* t = m->GetSubTexmap(i)) maps[std::to_string(i)] = Texmap(t);
    if (!maps.empty()) out["maps"] = maps;
  }

  // The material's id, writing it (after its sub-materials) on first use.
  Json MaterialId(Mtl* m) {
    // A null material yields a JSON null id and writes nothing.
    if (m == nullptr) return nullptr;
    auto it = mtlIds_.find(m);
    if (it != mtlIds_.end()) return it->second;
    const std::string id = "m" + std::to_string(mtlIds_.size() + 1);
    // The id is recorded before recursing into sub-materials, so a material reached again through
    // its own sub-materials returns its id instead of looping. Sub-materials are pushed to
    // materials_ before their parent. If "m1" has two new sub-materials, they become "m2" and "m3"
    // and are written before "m1".
    mtlIds_[m] = id;
    Json slots = Json::array();
    // A null sub-material leaves a null entry, so each slot stays at its own index.
    for (int i = 0; i < m->NumSubMtls(); ++i) slots.push_back(MaterialId(m->GetSubMtl(i)));
    Json j = Json::object();
    j["id"] = id;
    if (auto* s = dynamic_cast<StdMat*>(m)) {
      j["class"] = "standard";
      j["name"] = Text(m->GetName().str());
      j["twoSided"] = s->GetTwoSided() != FALSE;
      j["opacity"] = s->GetOpacity();
      j["ambient"] = Vec(Point3(s->GetAmbient()));
      j["diffuse"] = Vec(Point3(s->GetDiffuse()));
      j["specular"] = Vec(Point3(s->GetSpecular()));
      j["shininess"] = s->GetShininess();
      j["shininessStrength"] = s->GetShinStr();
      Maps(m, j);
      for (int i = 0; i < m->NumSubTexmaps(); ++i)
        if (m->GetActiveTexmap() != nullptr && m->GetSubTexmap(i) == m->GetActiveTexmap()) { j["activeMap"] = i; break; }
      j["showInViewport"] = m->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED) != FALSE;
    } else if (dynamic_cast<MultiMtl*>(m) != nullptr) {
      j["class"] = "multi";
      j["name"] = Text(m->GetName().str());
      // Standard materials write no slots. Multi materials write them even when empty, while
      // "other" materials write them only when non-empty.
      j["slots"] = slots;
    } else {
      j["class"] = "other";
      j["classId"] = ClassIdJson(m->ClassID());
      j["name"] = Text(m->GetName().str());
      Maps(m, j);
      if (!slots.empty()) j["slots"] = slots;
    }
    materials_.push_back(j);
    return id;
  }

  // j is taken by value so a caller can pass an object already holding "frame" and get it back
  // extended. Matrix keys carry only the matrix; the others carry pos, rot and scale.
  static Json Parts(const TransformKey& k, Json j) {
    if (k.isMatrix) {
      j["matrix"] = MatrixJson(k.matrix);
    } else {
      j["pos"] = Vec(k.pos);
      j["rot"] = QuatJson(k.rot);
      j["scale"] = Vec(k.scale);
    }
    return j;
  }

  Json Transform(const TransformKeys& keys) const {
    const auto& list = keys.Keys();
    // A single key at time 0 is written as a bare transform without "keys", in both forms.
    if (list.size() == 1 && list[0].time == 0) return Parts(list[0], Json::object());
    if (raw_ != nullptr) return {{"keys", PackedKeys(list)}};
    Json out = Json::array();
    // Each key's time is converted to a frame number with Frame.
    for (const TransformKey& k : list) out.push_back(Parts(k, Json{{"frame", Frame(k.time, tpf_)}}));
    return {{"keys", out}};
  }

  // A mesh's arrays: JSON arrays, or in the packed form (for a scene handed between
  // processes on one machine, never in a file) references to packed bytes, the machine's 32-bit words:
  // 3 floats a point, 3 indices a texture face, and v0, v1, v2, smoothing, flags a face.
  Json Points(const Point3* p, int n) const {
    // Each point takes 12 bytes, so 100 vertices append 1200 bytes.
    if (raw_ != nullptr) return Packed(p, static_cast<std::size_t>(n) * sizeof(Point3));
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(Vec(p[i]));
    return a;
  }
  Json Triples(const TVFace* f, int n) const {
    if (raw_ != nullptr) return Packed(f, static_cast<std::size_t>(n) * sizeof(TVFace));
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back({f[i].t[0], f[i].t[1], f[i].t[2]});
    return a;
  }
  // Keys packed: kPackedKeyWords (14) words a key, the time in ticks, the form (0: pos, rot, scale and two zero
  // words; 1: the matrix's four rows of three) and the twelve values.
  Json PackedKeys(const std::vector<TransformKey>& list) const {
    std::vector<std::uint32_t> words;
    words.reserve(list.size() * kPackedKeyWords);
    for (const TransformKey& k : list) {
      // A negative tick count wraps to its 32-bit two's-complement word.
      words.push_back(static_cast<std::uint32_t>(k.time));
      words.push_back(k.isMatrix ? 1 : 0);
      if (k.isMatrix) {
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 3; ++c) words.push_back(JsonReader::FloatWord(k.matrix[r][c]));
      } else {
        for (float v : {k.pos.x, k.pos.y, k.pos.z, k.rot.x, k.rot.y, k.rot.z, k.rot.w, k.scale.x, k.scale.y, k.scale.z})
          words.push_back(JsonReader::FloatWord(v));
        // The two zero words pad a pos/rot/scale key to the same twelve values a matrix key has.
        // Each key therefore takes 14 words, and two keys append 112 bytes.
        words.insert(words.end(), {0, 0});
      }
    }
    return Packed(words.data(), words.size() * 4);
  }

  // The bytes appended to the packed bytes, and the reference to them that stands in the document.
  Json Packed(const void* data, std::size_t size) const {
    // The reference is taken before appending, so its offset is where these bytes begin. A
    // zero-size block still gets a reference at the current end, without growing the buffer.
    const Json ref = PackedRef(raw_->size(), size);
    if (size != 0) raw_->append(static_cast<const char*>(data), size);
    return ref;
  }
  Json Faces(const std::vector<Face>& list) const {
    if (raw_ != nullptr) {
      std::vector<DWORD> words;
      words.reserve(list.size() * 5);
      // A face is five words. The raw flags word is kept whole here, whereas the JSON form splits
      // it into material, hidden and edges.
      for (const Face& f : list) words.insert(words.end(), {f.v[0], f.v[1], f.v[2], f.smGroup, f.flags});
      return Packed(words.data(), words.size() * sizeof(DWORD));
    }
    Json faces = Json::array();
    for (const Face& f : list) {
      Json fj = {{"v", {f.v[0], f.v[1], f.v[2]}}, {"smoothing", f.smGroup}, {"material", f.getMatID()}};
      if (f.Hidden()) fj["hidden"] = true;
      // Edge visibility is written only when at least one of the three edges is hidden.
      if ((f.flags & EDGE_ALL) != EDGE_ALL) fj["edges"] = {f.getEdgeVis(0), f.getEdgeVis(1), f.getEdgeVis(2)};
      faces.push_back(fj);
    }
    return faces;
  }

  Json Mesh(const ::Mesh& m) const {
    Json j = {{"type", "mesh"}};
    j["vertices"] = Points(m.verts.data(), m.getNumVerts());
    j["faces"] = Faces(m.faces);
    // tverts are written when either texture array exists, and tvfaces only when faces exist.
    if (!m.tVerts.empty() || !m.tvFace.empty()) {
      j["tverts"] = Points(m.tVerts.data(), m.getNumTVerts());
      if (!m.tvFace.empty()) j["tvfaces"] = Triples(m.tvFace.data(), static_cast<int>(m.tvFace.size()));
    }
    Json maps = Json::object();
    ::Mesh& mm = const_cast<::Mesh&>(m);
    // Only channels from 2 upward are visited, and only supported ones are written, each keyed by
    // its number.
    for (int c = 2; c < m.getNumMaps(); ++c) {
      if (!m.mapSupport(c)) continue;
      Json ch = {{"verts", Points(mm.mapVerts(c), m.getNumMapVerts(c))}};
      // Map faces are counted with the mesh's face count, one triple a face.
      if (mm.mapFaces(c) != nullptr) ch["faces"] = Triples(mm.mapFaces(c), m.getNumFaces());
      maps[std::to_string(c)] = ch;
    }
    if (!maps.empty()) j["maps"] = maps;
    // Corner normals are used only when there are exactly three per face. Otherwise vertex normals
    // are expanded through each face's vertex indices. Either way the result is three normals a
    // face, so 2 faces give 6.
    if (m.cornerNormals.size() == 3 * m.faces.size() && !m.faces.empty()) {
      j["normals"] = Points(m.cornerNormals.data(), static_cast<int>(m.cornerNormals.size()));
    } else if (!m.vertexNormals.empty() && !m.faces.empty()) {
      std::vector<Point3> n;
      for (const Face& f : m.faces)
        for (int c = 0; c < 3; ++c) n.push_back(m.getNormal(static_cast<int>(f.v[c])));
      j["normals"] = Points(n.data(), static_cast<int>(n.size()));
    }
    return j;
  }

  Json ObjectJson(Object* obj) const {
    // The object is tested in order: mesh, camera, dummy, point helper, shape. Anything else
    // records its class ids and whether it converts to a triangle object.
    if (::Mesh* mesh = GetObjectMesh(obj)) return Mesh(*mesh);
    if (auto* cam = dynamic_cast<GenCamera*>(obj)) {
      Json j = {{"type", "camera"}};
      // A camera without FOV keys writes its constant fov; with keys, it writes only the keyed
      // values.
      if (cam->FOVKeys().empty()) {
        j["fov"] = cam->ConstantFOV();
      } else {
        Json keys = Json::array();
        for (const auto& k : cam->FOVKeys()) keys.push_back({{"frame", Frame(k.time, tpf_)}, {"fov", k.fov}});
        j["fovKeys"] = keys;
      }
      return j;
    }
    if (auto* d = dynamic_cast<DummyObject*>(obj))
      return {{"type", "dummy"}, {"box", {Vec(d->GetBox().pmin), Vec(d->GetBox().pmax)}}, {"color", Vec(d->GetColor())}};
    if (dynamic_cast<PointHelpObject*>(obj) != nullptr) return {{"type", "point"}};
    if (dynamic_cast<ShapeObject*>(obj) != nullptr) return {{"type", "shape"}};
    return {{"type", "other"}, {"superClass", obj->SuperClassID()}, {"classId", ClassIdJson(obj->ClassID())},
            {"convertible", obj->CanConvertToType(triObjectClassID) != 0}};
  }

  // A skin packed: "boneIds", the nodes its vertices name, and "vertices", a record a vertex:
  // its kind (0 rigid, 1 blended, 2 deformable), its number of bones (1 unless blended) and
  // that many pairs of a place in "boneIds" (kNoBone for a missing bone) and a weight.
  void PackedSkin(const PhysiqueModifier& p, Json& out) const {
    std::map<INode*, std::uint32_t> places;
    Json ids = Json::array();
    std::vector<std::uint32_t> words;
    words.reserve(p.vertices.size() * 10);
    // Each distinct bone is resolved once. A bone that NodeRef turns into null maps to kNoBone and
    // stays out of boneIds. Other bones take places in order of first use: a rigid vertex on A,
    // then a blended vertex on A and B, give boneIds [A, B] and places 0, 0, 1.
    const auto place = [&](INode* bone) {
      const auto [it, added] = places.emplace(bone, kNoBone);
      if (added) {
        Json id = NodeRef(bone);
        if (!id.is_null()) {
          it->second = static_cast<std::uint32_t>(ids.size());
          ids.push_back(std::move(id));
        }
      }
      return it->second;
    };
    for (const SkinVertex& v : p.vertices) {
      words.push_back(static_cast<std::uint32_t>(v.kind));
      if (v.kind == SkinVertex::Blended) {
        words.push_back(static_cast<std::uint32_t>(v.bones.size()));
        for (const auto& [bone, weight] : v.bones) words.insert(words.end(), {place(bone), JsonReader::FloatWord(weight)});
      } else {
        // A non-blended vertex still writes a count of 1, its first bone (kNoBone when it has
        // none) and weight 1.0. A reader can then treat every record as a count followed by pairs.
        words.insert(words.end(), {1, place(v.bones.empty() ? nullptr : v.bones[0].first), JsonReader::FloatWord(1.0f)});
      }
    }
    out["boneIds"] = ids;
    out["vertices"] = Packed(words.data(), words.size() * 4);
  }

  Json Physique(const PhysiqueModifier& p) const {
    Json j = {{"type", "physique"}};
    if (raw_ != nullptr) PackedSkin(p, j);
    else j["vertices"] = SkinVertices(p);
    Json bind = Json::object();
    if (p.hasMeshBind) bind["mesh"] = MatrixJson(p.meshBind);
    Json bones = Json::object();
    for (INode* n : scene_.Nodes()) {  // scene order, so the output does not depend on addresses
      auto it = p.boneBinds.find(n);
      // The at() lookup cannot fail, because Document gave every scene node an id. Bound bones
      // that are not scene nodes are skipped.
      if (it != p.boneBinds.end()) bones[nodeIds_.at(n)] = MatrixJson(it->second);
    }
    if (!bones.empty()) bind["bones"] = bones;
    // "bind" is dropped when there is neither a mesh bind nor any bone bind.
    if (!bind.empty()) j["bind"] = bind;
    return j;
  }

  Json SkinVertices(const PhysiqueModifier& p) const {
    Json verts = Json::array();
    for (const SkinVertex& v : p.vertices) {
      INode* first = v.bones.empty() ? nullptr : v.bones[0].first;
      if (v.kind == SkinVertex::Rigid) {
        verts.push_back({{"rigid", NodeRef(first)}});
      } else if (v.kind == SkinVertex::Deformable) {
        verts.push_back({{"deformable", NodeRef(first)}});
      } else {
        Json bones = Json::array();
        for (const auto& [bone, weight] : v.bones) bones.push_back({NodeRef(bone), weight});
        verts.push_back({{"blended", bones}});
      }
    }
    return verts;
  }

  Json Node(INode* n) {
    Json j = Json::object();
    j["id"] = nodeIds_.at(n);
    j["name"] = Text(n->GetName());
    // A parent that is the scene root is written as null, the same as having no parent.
    j["parent"] = n->GetParentNode() == scene_.GetRootNode() ? Json(nullptr) : NodeRef(n->GetParentNode());
    if (n->IsHidden()) j["hidden"] = true;
    if (n->Selected()) j["selected"] = true;
    CStr props;
    n->GetUserPropBuffer(props);
    if (props.Length() > 0) j["userProps"] = Text(props.str());
    if (n->GetMtl() != nullptr) j["material"] = MaterialId(n->GetMtl());
    Control* ctrl = n->GetTMController();
    // "transform" is written only when the node's transform controller holds keys.
    if (!ctrl->Keys().Keys().empty()) j["transform"] = Transform(ctrl->Keys());
    // The offset is written, all three parts together, only when it differs from zero position,
    // identity rotation and unit scale.
    if (n->GetObjOffsetPos() != Point3() || !n->GetObjOffsetRot().IsIdentity() ||
        n->GetObjOffsetScale() != Point3(1, 1, 1))
      j["objectOffset"] = {{"pos", Vec(n->GetObjOffsetPos())}, {"rot", QuatJson(n->GetObjOffsetRot())},
                           {"scale", Vec(n->GetObjOffsetScale())}};
    Object* obj = n->GetObjectRef();
    if (IDerivedObject* derived = AsDerivedObject(obj)) {
      // A derived object writes its base object and its modifier stack; the stack is written even
      // when empty.
      if (derived->GetObjRef() != nullptr) j["object"] = ObjectJson(derived->GetObjRef());
      Json mods = Json::array();
      // Modifiers are walked from the highest index down to 0. Physique modifiers are written in
      // full; any other modifier gets only its class id.
      for (int i = derived->NumModifiers() - 1; i >= 0; --i) {
        Modifier* m = derived->GetModifier(i);
        if (auto* p = dynamic_cast<PhysiqueModifier*>(m)) mods.push_back(Physique(*p));
        else mods.push_back({{"type", "other"}, {"classId", ClassIdJson(m->ClassID())}});
      }
      j["modifiers"] = mods;
    } else if (obj != nullptr) {
      j["object"] = ObjectJson(obj);
    }
    if (auto* link = dynamic_cast<LinkControl*>(ctrl)) {
      Json targets = Json::array();
      for (const auto& t : link->Targets()) targets.push_back({{"node", NodeRef(t.node)}, {"frame", Frame(t.time, tpf_)}});
      // A link controller writes each target node with the frame it takes effect.
      j["controller"] = {{"type", "link"}, {"targets", targets}};
    }
    return j;
  }

  const Scene& scene_;
  int tpf_;
  // Packed blocks are appended here, and references in the document are offsets into it.
  std::string* raw_ = nullptr;  // the packed bytes in the packed form, else null
  std::map<INode*, std::string> nodeIds_;
  // Maps each material to its id; it also stops the recursion in MaterialId.
  std::map<Mtl*, std::string> mtlIds_;
  // Materials in write order: sub-materials before the materials that use them.
  Json materials_ = Json::array();
};

}  // namespace

bool WriteScene(const Scene& scene, std::string& jsonText, std::string* /*error*/) {
  // Writes the text form, tab-indented one level per depth, with a trailing newline. It always
  // succeeds and leaves error untouched.
  jsonText = Writer(scene).Document().dump(1, '\t') + "\n";
  return true;
}

bool WriteSceneBinary(const Scene& scene, std::string& bytes, std::string* /*error*/) {
  std::string raw, head;
  // Packed references index into raw, which Document fills while building the head.
  Json::to_msgpack(Writer(scene, &raw).Document(), head);
  const std::uint64_t headSize = head.size();
  bytes.clear();
  bytes.reserve(kPackedHeadSizeBytes + head.size() + raw.size());
  // The head's size is stored as the first kPackedHeadSizeBytes bytes of the 64-bit integer in
  // memory, in the machine's own byte order. The msgpack head follows, then the raw bytes.
  bytes.append(reinterpret_cast<const char*>(&headSize), kPackedHeadSizeBytes);
  bytes += head;
  bytes += raw;
  return true;
}

bool SaveSceneFile(const std::string& path, std::string* error) {
  std::string text;
  if (!WriteScene(TheScene(), text, error)) return false;
  // The temporary file sits beside the target and carries the process id. A failed write then
  // leaves the target as it was, and rename swaps in the new file in one step.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check catches errors raised while flushing buffered text.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      if (error != nullptr) *error = path + ": cannot write the file";
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    if (error != nullptr) *error = path + ": cannot replace the file";
    return false;
  }
  return true;
}
