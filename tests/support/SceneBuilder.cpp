// Scene builders for tests.
#include "tests/support/SceneBuilder.h"

#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"

namespace build {

Mesh Triangle() {
  Mesh m;
  m.verts = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  m.faces.resize(1);
  m.faces[0].setVerts(0, 1, 2);
  m.faces[0].smGroup = 1;
  m.tVerts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.tvFace.resize(1);
  m.tvFace[0].setTVerts(0, 1, 2);
  return m;
}

Mesh Box(float size) {
  const float h = size / 2;
  Mesh m;
  m.verts = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h}, {-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}};
  const DWORD f[12][3] = {{0, 2, 3}, {3, 1, 0}, {4, 5, 7}, {7, 6, 4}, {0, 1, 5}, {5, 4, 0},
                          {1, 3, 7}, {7, 5, 1}, {3, 2, 6}, {6, 7, 3}, {2, 0, 4}, {4, 6, 2}};
  m.faces.resize(12);
  for (int i = 0; i < 12; ++i) {
    // Faces come in pairs that form one side of the box; vertex indices use bit 0 for +x, bit 1
    // for +y and bit 2 for +z, so vertex 3 is (h, h, -h).
    m.faces[static_cast<size_t>(i)].setVerts(f[i][0], f[i][1], f[i][2]);
    // Each side gets its own smoothing-group bit: faces 0 and 1 get 1, faces 2 and 3 get 2, and
    // faces 10 and 11 get 32.
    m.faces[static_cast<size_t>(i)].smGroup = 1u << (i / 2);
    // Material IDs change every four faces, so each ID covers two sides: faces 0–3 get 0, faces
    // 4–7 get 1 and faces 8–11 get 2.
    m.faces[static_cast<size_t>(i)].setMatID(static_cast<MtlID>((i / 4) % 3));
  }
  return m;
}

Mesh TexturedBox(float size) {
  Mesh m = Box(size);
  // There is one texture vertex per geometric vertex, taken from the signs of x and y, so vertex 3
  // maps to (1, 1, 0). This lets each texture face reuse its face's vertex indices unchanged.
  for (const Point3& p : m.verts) m.tVerts.emplace_back(p.x > 0 ? 1.0f : 0.0f, p.y > 0 ? 1.0f : 0.0f, 0.0f);
  for (const Face& f : m.faces) {
    TVFace t;
    t.setTVerts(f.v[0], f.v[1], f.v[2]);
    m.tvFace.push_back(t);
  }
  return m;
}

Mesh Grid(int n, float cell) {
  Mesh m;
  // Vertices are numbered row by row, (n + 1) to a row; with n = 2, at(1, 1) is 1 × 3 + 1 = 4.
  const auto at = [n](int i, int j) { return static_cast<DWORD>(j * (n + 1) + i); };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      m.verts.emplace_back(static_cast<float>(i) * cell, static_cast<float>(j) * cell, 0.0f);
      // Texture vertices are pushed in the same order as vertices, so the texture faces below can
      // use the same indices.
      m.tVerts.emplace_back(static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j) / static_cast<float>(n), 0.0f);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Each cell is split along its diagonal from (i, j) to (i + 1, j + 1). Both triangles run
      // counter-clockwise when seen from +z.
      const DWORD corners[2][3] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, {at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
      for (const auto& c : corners) {
        Face f;
        f.setVerts(c[0], c[1], c[2]);
        f.smGroup = 1;
        m.faces.push_back(f);
        TVFace t;
        t.setTVerts(c[0], c[1], c[2]);
        m.tvFace.push_back(t);
      }
    }
  return m;
}

namespace {
INode* Make(const std::string& name, Object* obj, INode* parent, const Point3& pos) {
  INode* node = TheScene().CreateNode(name, parent, obj);
  // A node at the default origin is left without new keys, so its controller keeps the keys that
  // CreateNode gave it.
  if (pos != Point3()) Place(node, pos);
  return node;
}
}  // namespace

INode* Dummy(const std::string& name, INode* parent, const Point3& pos) { return Make(name, new DummyObject(), parent, pos); }
INode* Point(const std::string& name, INode* parent, const Point3& pos) { return Make(name, new PointHelpObject(), parent, pos); }

INode* MeshNode(const std::string& name, const Mesh& mesh, INode* parent, const Point3& pos) {
  auto* obj = new EditableMeshObject();
  obj->mesh = mesh;
  return Make(name, obj, parent, pos);
}

INode* TriNode(const std::string& name, const Mesh& mesh, INode* parent, const Point3& pos) {
  TriObject* obj = CreateNewTriObject();
  obj->mesh = mesh;
  return Make(name, obj, parent, pos);
}

INode* Camera(const std::string& name, float fov, INode* parent, const Point3& pos) {
  auto* cam = new GenCamera();
  cam->SetFOV(0, fov);
  return Make(name, cam, parent, pos);
}

INode* Shape(const std::string& name, INode* parent) { return Make(name, new ShapeObject(), parent, Point3()); }

void PosKeys(INode* node, std::initializer_list<std::pair<int, Point3>> keys) {
  std::vector<TransformKey> list;
  for (const auto& [frame, pos] : keys)
    list.push_back(TransformKey::FromParts(frame * GetTicksPerFrame(), pos, Quat(), Point3(1, 1, 1)));
  // SetKeys replaces every existing key, so earlier Place or PosKeys keys on the node are gone.
  node->GetTMController()->Keys().SetKeys(std::move(list));
}

void Place(INode* node, const Point3& pos, const Quat& rot, const Point3& scale) {
  // Only one key, at time 0, is kept, which overwrites any animation set before.
  node->GetTMController()->Keys().SetKeys({TransformKey::FromParts(0, pos, rot, scale)});
}

PhysiqueModifier* Skin(INode* meshNode, std::vector<SkinVertex> vertices) {
  auto* mod = new PhysiqueModifier();
  mod->vertices = std::move(vertices);
  // The node's current object becomes the base of a derived object that carries the modifier. A
  // second Skin call therefore wraps the first derived object again.
  Object* base = meshNode->ReleaseObjectRef();
  auto* derived = new IDerivedObject(base);
  derived->AddModifier(mod);
  meshNode->SetObjectRef(derived);
  return mod;
}

SkinVertex Rigid(INode* bone) { return {SkinVertex::Rigid, {{bone, 1.0f}}}; }
SkinVertex Deformable(INode* bone) { return {SkinVertex::Deformable, {{bone, 1.0f}}}; }
SkinVertex Blended(std::initializer_list<std::pair<INode*, float>> bones) { return {SkinVertex::Blended, bones}; }

LinkControl* Link(INode* node, std::initializer_list<std::pair<INode*, int>> targets) {
  auto* link = new LinkControl();
  // The node's existing keys are copied before the controller is swapped, so its transform
  // survives the change.
  link->Keys() = node->GetTMController()->Keys();
  for (const auto& [target, frame] : targets) link->AddTarget(target, frame);
  node->SetTMController(link);
  return link;
}

StdMat* Material(const std::string& name, const std::string& bitmap) {
  StdMat* m = NewDefaultStdMat();
  m->SetName(name);
  // An empty name leaves the diffuse slot without a texture map.
  if (!bitmap.empty()) {
    BitmapTex* tex = NewDefaultBitmapTex();
    tex->SetMapName(bitmap.c_str());
    m->SetSubTexmap(ID_DI, tex);
  }
  return m;
}

MultiMtl* Multi(const std::string& name, std::initializer_list<Mtl*> subs) {
  MultiMtl* m = NewDefaultMultiMtl();
  m->SetName(name);
  // The count is set first so that indices 0 to n − 1 exist for the assignments that follow.
  m->SetNumSubMtls(static_cast<int>(subs.size()));
  int i = 0;
  for (Mtl* s : subs) m->SetSubMtl(i++, s);
  return m;
}

bool LoadText(const std::string& json, std::string* error) {
  std::unique_ptr<Scene> scene = ParseScene(json, "test.scene.json", error);
  // On failure the current scene is left untouched, and the error comes from ParseScene.
  if (scene == nullptr) return false;
  SetCurrentScene(std::move(scene));
  return true;
}

}  // namespace build
