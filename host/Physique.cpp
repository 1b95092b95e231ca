// The Physique modifier: its export interfaces (per call objects, counted until released)
// and the skin deformation that EvalWorldState applies.
#include "host/Physique.h"

#include <cstdint>
#include <vector>

#include "host/INode.h"

namespace {

// Counts of export interfaces handed out and not yet released, shared by every modifier in the
// process. Each Get call below adds one and the matching Release takes it away, so
// PhysiqueOpenInterfaces reads zero in each field once callers have balanced their calls.
PhysiqueInterfaceCounts g_open;

// A null or deleted bone reads as null, so the exporters and Deform both treat a deleted bone as
// absent instead of following it.
INode* LiveBone(INode* bone) { return bone != nullptr && !bone->IsDeleted() ? bone : nullptr; }

// One bone's vertex view. The node is filtered through LiveBone on every call, so a bone deleted
// after the interface was made reads as null.
class RigidVertex : public IPhyRigidVertex {
 public:
  RigidVertex(int type, INode* bone) : type_(type), bone_(bone) {}
  int GetVertexType() override { return type_; }
  INode* GetNode() override { return LiveBone(bone_); }

 private:
  int type_;
  INode* bone_;
};

// Reads the bones and weights in place, through a reference to the modifier's SkinVertex, so the
// modifier's vertex list must not change while the interface is open. Indices outside 0 to count-1
// answer a null node and weight 0.
class BlendedVertex : public IPhyBlendedRigidVertex {
 public:
  explicit BlendedVertex(const SkinVertex& v) : v_(v) {}
  int GetVertexType() override { return RIGID_BLENDED_TYPE; }
  int GetNumberNodes() override { return static_cast<int>(v_.bones.size()); }
  INode* GetNode(int i) override {
    return i >= 0 && i < GetNumberNodes() ? LiveBone(v_.bones[static_cast<size_t>(i)].first) : nullptr;
  }
  float GetWeight(int i) override {
    return i >= 0 && i < GetNumberNodes() ? v_.bones[static_cast<size_t>(i)].second : 0.0f;
  }

 private:
  const SkinVertex& v_;
};

// ConvertToRigid and AllowBlending change only the interfaces that GetVertexInterface builds after
// they are called; interfaces already handed out keep their type.
class Context : public IPhyContextExport {
 public:
  explicit Context(const PhysiqueModifier& mod) : mod_(mod) {}
  int GetNumberVertices() override { return static_cast<int>(mod_.vertices.size()); }
  IPhyVertexExport* GetVertexInterface(int i) override {
    if (i < 0 || i >= GetNumberVertices()) return nullptr;
    const SkinVertex& v = mod_.vertices[static_cast<size_t>(i)];
    IPhyVertexExport* out = nullptr;
    switch (v.kind) {
      case SkinVertex::Rigid:
        // A rigid vertex takes its first listed bone, live or not; an empty list gives a null
        // node.
        out = new RigidVertex(RIGID_TYPE, v.bones.empty() ? nullptr : v.bones[0].first);
        break;
      case SkinVertex::Deformable:
        out = new RigidVertex(convertToRigid_ ? RIGID_TYPE : DEFORMABLE_TYPE,
                              v.bones.empty() ? nullptr : v.bones[0].first);
        break;
      case SkinVertex::Blended:
        if (allowBlending_) {
          out = new BlendedVertex(v);
        } else {
          // With blending refused, the heaviest bone stands in. Ties keep the earlier bone, and
          // the first bone is taken whatever its weight. Example: weights 0.3, 0.5, 0.5 pick the
          // second bone; an empty list gives null.
          INode* heaviest = nullptr;
          float best = 0.0f;
          for (const auto& [bone, weight] : v.bones)
            if (heaviest == nullptr || weight > best) { heaviest = bone; best = weight; }
          out = new RigidVertex(RIGID_TYPE, heaviest);
        }
        break;
    }
    // Counted only after the index check, so a null answer for a bad index leaves the count alone.
    ++g_open.vertices;
    return out;
  }
  void ReleaseVertexInterface(IPhyVertexExport* v) override {
    if (v == nullptr) return;
    --g_open.vertices;
    delete v;
  }
  void ConvertToRigid(BOOL flag) override { convertToRigid_ = flag != FALSE; }
  void AllowBlending(BOOL flag) override { allowBlending_ = flag != FALSE; }

 private:
  const PhysiqueModifier& mod_;
  bool convertToRigid_ = false;
  bool allowBlending_ = true;
};

class Export : public IPhysiqueExport {
 public:
  explicit Export(PhysiqueModifier& mod) : mod_(mod) {}
  int Version() override { return 30; }
  IPhyContextExport* GetContextInterface(INode* node) override {
    // A context is given only for a node whose object stack holds this very modifier. Any other
    // node, even one skinned by another Physique, gets null and is not counted.
    if (node == nullptr || FindPhysiqueModifier(node->GetObjectRef()) != &mod_) return nullptr;
    ++g_open.contexts;
    return new Context(mod_);
  }
  bool ReleaseContextInterface(IPhyContextExport* c) override {
    if (c == nullptr) return false;
    --g_open.contexts;
    delete c;
    return true;
  }
  // The skinned node answers its mesh bind. A bone answers its bone bind only if some vertex lists
  // it, found by scanning every vertex's bones, so the cost grows with vertices times bones per
  // vertex.
  int GetInitNodeTM(INode* node, Matrix3& tm) override {
    if (node == nullptr) return NODE_NOT_FOUND;
    if (FindPhysiqueModifier(node->GetObjectRef()) == &mod_) { tm = mod_.MeshBindTM(node); return MATRIX_RETURNED; }
    for (const SkinVertex& v : mod_.vertices)
      for (const auto& entry : v.bones)
        if (entry.first == node) { tm = mod_.BoneBindTM(node); return MATRIX_RETURNED; }
    return NODE_NOT_FOUND;
  }

 private:
  PhysiqueModifier& mod_;
};

}  // namespace

// Each call builds a new Export, so two calls give two objects, and each needs its own
// ReleaseInterface with I_PHYINTERFACE. Other ids go to the base Modifier.
void* PhysiqueModifier::GetInterface(ULONG id) {
  if (id != I_PHYINTERFACE) return Modifier::GetInterface(id);
  ++g_open.exports;
  return static_cast<IPhysiqueExport*>(new Export(*this));
}

// Only Physique export interfaces are deleted here; other ids and null are ignored.
void PhysiqueModifier::ReleaseInterface(ULONG id, void* i) {
  if (id != I_PHYINTERFACE || i == nullptr) return;
  --g_open.exports;
  delete static_cast<IPhysiqueExport*>(i);
}

// A stored mesh bind wins; otherwise the skinned node's object transform at time 0 stands for the
// bind pose. A null node with no stored bind still returns the stored meshBind.
Matrix3 PhysiqueModifier::MeshBindTM(INode* skinned) const {
  if (hasMeshBind || skinned == nullptr) return meshBind;
  return skinned->GetObjectTM(0);
}

// A bone without a recorded bind uses its node transform at time 0; null gives a default Matrix3.
Matrix3 PhysiqueModifier::BoneBindTM(INode* bone) const {
  auto it = boneBinds.find(bone);
  if (it != boneBinds.end()) return it->second;
  return bone != nullptr ? bone->GetNodeTM(0) : Matrix3();
}

namespace {

// A point or a matrix row as four lanes (x, y, z, 0). Each lane sees the same operations in
// the same order as the Point3 arithmetic it stands for, so the results are bit for bit
// those of Point3 × Matrix3.
typedef float Lanes __attribute__((vector_size(16)));

Lanes Splat(float f) { return Lanes{f, f, f, f}; }
// The fourth lane is zero, and Transform keeps it zero because every row's fourth lane is zero
// too.
Lanes ToLanes(const Point3& p) { return Lanes{p.x, p.y, p.z, 0.0f}; }

struct Rows {
  Lanes r[4];
  explicit Rows(const Matrix3& m = Matrix3()) {
    for (int i = 0; i < 4; ++i) r[i] = ToLanes(m[i]);
  }
  // p × M with the translation.
  Lanes Transform(Lanes p) const { return r[0] * Splat(p[0]) + r[1] * Splat(p[1]) + r[2] * Splat(p[2]) + r[3]; }
};

// Each bone's motion since the bind pose at one time, worked out on a bone's first use and
// kept in an open-addressed table by bone address, so a vertex's bones are found by a probe
// or two.
class BoneMotions {
 public:
  // Starts with 64 slots. mask_ must stay size minus one, so that "& mask_" wraps a probe index
  // back to slot 0.
  BoneMotions(const PhysiqueModifier& mod, TimeValue t) : mod_(mod), t_(t), slots_(64), mask_(63) {}

  // The reference holds until the next call.
  const Rows& Of(INode* bone) {
    // Linear probing stops at the bone's slot or at the first empty one. An empty slot always
    // exists because Add keeps the table at most half full.
    for (size_t i = Home(bone);; i = (i + 1) & mask_) {
      if (slots_[i].bone == bone) return slots_[i].motion;
      if (slots_[i].bone == nullptr) return Add(bone);
    }
  }

 private:
  struct Slot {
    INode* bone = nullptr;
    Rows motion;
  };

  size_t Home(const INode* bone) const {
    // The address, shifted right by 4, is multiplied, and the bits from 40 up are masked to the
    // table size, so neighbouring allocations spread across the slots.
    return (reinterpret_cast<uintptr_t>(bone) >> 4) * 0x9E3779B97F4A7C15ull >> 40 & mask_;
  }

  Slot& EmptySlot(const INode* bone) {
    size_t i = Home(bone);
    while (slots_[i].bone != nullptr) i = (i + 1) & mask_;
    return slots_[i];
  }

  // A bone met for the first time; the table doubles before it is half full.
  [[gnu::noinline]] const Rows& Add(INode* bone) {
    // used_ already counts the bone being added. With 64 slots the 33rd bone makes 2 × 33 = 66 >
    // 64, so the table doubles to 128 before it goes in. Every old entry is reinserted because its
    // home slot depends on mask_.
    if (2 * (++used_) > slots_.size()) {
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      mask_ = slots_.size() - 1;
      for (const Slot& s : old)
        if (s.bone != nullptr) EmptySlot(s.bone) = s;
    }
    Slot& slot = EmptySlot(bone);
    slot.bone = bone;
    // With points as rows (p × M), a world point times the inverse bind goes into the bone's frame
    // at bind time, and times the bone's transform at t it comes back out where the bone has moved
    // it.
    slot.motion = Rows(Inverse(mod_.BoneBindTM(bone)) * bone->GetNodeTM(t_));
    return slot.motion;
  }

  const PhysiqueModifier& mod_;
  TimeValue t_;
  std::vector<Slot> slots_;
  size_t mask_;  // slots_.size() - 1, a power of two less one
  size_t used_ = 0;
};

}  // namespace

void PhysiqueModifier::Deform(INode* skinned, TimeValue t, const Mesh& bindMesh, Mesh& out) const {
  // Copying the bind mesh first means that vertices past the skin data, and vertices with no live,
  // positively weighted bone, keep their bind positions.
  out = bindMesh;
  const Rows meshBind(MeshBindTM(skinned));
  const Rows toObject(Inverse(skinned->GetObjectTM(t)));
  BoneMotions motion(*this, t);
  const size_t n = std::min(out.verts.size(), vertices.size());
  for (size_t i = 0; i < n; ++i) {
    // The bind vertex is taken to world space once and shared by all of its bones.
    const Lanes world = meshBind.Transform(ToLanes(bindMesh.verts[i]));
    const SkinVertex& skin = vertices[i];
    const bool blended = skin.kind == SkinVertex::Blended;
    Lanes sum = Splat(0.0f);
    float total = 0.0f;
    for (const auto& [bone, weight] : skin.bones) {
      INode* live = LiveBone(bone);
      // Only blended vertices use their weights. Rigid and deformable ones weigh 1 and stop after
      // their first live bone.
      const float w = blended ? weight : 1.0f;
      if (live == nullptr || w <= 0.0f) continue;
      sum += motion.Of(live).Transform(world) * Splat(w);
      total += w;
      if (!blended) break;
    }
    // Dividing by the total normalises the weights. Bones weighted 0.2 and 0.6 give a total of
    // 0.8, so they contribute 25% and 75%.
    if (total > 0.0f) {
      const Lanes p = toObject.Transform(sum / Splat(total));
      out.verts[i] = Point3(p[0], p[1], p[2]);
    }
  }
}

// Returns the first Physique in the derived object's modifier list, counting from index 0. An
// object that is not derived has none.
PhysiqueModifier* FindPhysiqueModifier(Object* objectRef) {
  IDerivedObject* derived = AsDerivedObject(objectRef);
  if (derived == nullptr) return nullptr;
  for (int i = 0; i < derived->NumModifiers(); ++i) {
    Modifier* m = derived->GetModifier(i);
    if (m->ClassID() == PHYSIQUE_CLASS_ID) return static_cast<PhysiqueModifier*>(m);
  }
  return nullptr;
}

PhysiqueInterfaceCounts PhysiqueOpenInterfaces() { return g_open; }
