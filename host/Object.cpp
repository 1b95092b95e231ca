// Object conversions, the camera's field of view keys and the derived object's stack.
#include "host/Object.h"

#include <algorithm>

// The default converts only to its own class and never creates an object, matching
// Object::CanConvertToType.
Object* Object::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
  return obtype == ClassID() ? this : nullptr;
}

TriObject* CreateNewTriObject() { return new TriObject(); }

int EditableMeshObject::CanConvertToType(Class_ID obtype) {
  return obtype == triObjectClassID || obtype == ClassID();
}

Object* EditableMeshObject::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
  if (obtype == ClassID()) return this;
  if (obtype != triObjectClassID) return nullptr;
  // A TriObject distinct from this one is returned with its mesh assigned from ours; the caller
  // must DeleteMe it.
  TriObject* tri = CreateNewTriObject();
  tri->mesh = mesh;
  return tri;
}

// The result points into the object itself; nothing is created or owned by the caller. The
// editable-mesh case checks the class ID and then dynamic_cast, because an OtherObject may carry
// that ID.
Mesh* GetObjectMesh(Object* obj) {
  if (obj == nullptr) return nullptr;
  if (obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return nullptr;
  if (TriObject* tri = AsTriObject(obj)) return &tri->mesh;
  if (obj->ClassID() != EDITABLE_MESH_CLASS_ID) return nullptr;
  auto* editable = dynamic_cast<EditableMeshObject*>(obj);
  return editable != nullptr ? &editable->mesh : nullptr;
}

int OtherObject::CanConvertToType(Class_ID obtype) {
  return obtype == classId_ || (convertible_ && obtype == triObjectClassID);
}

Object* OtherObject::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
  if (obtype == classId_) return this;
  // The new TriObject is empty; no geometry of this object goes into it.
  if (convertible_ && obtype == triObjectClassID) return CreateNewTriObject();
  return nullptr;
}

float GenCamera::GetFOV(TimeValue t, Interval* valid) {
  // With zero or one key the value is constant forever. With two or more, the value is valid only
  // at the instant t, even outside the keys where it is held.
  if (valid != nullptr) *valid = keys_.size() > 1 ? Interval(t, t) : FOREVER;
  if (keys_.empty()) return fov_;
  if (t <= keys_.front().time) return keys_.front().fov;
  if (t >= keys_.back().time) return keys_.back().fov;
  // upper_bound finds the first key after t. Since front < t < back here, next lies within the
  // keys and next->time > prev->time, so duplicate times never divide by zero. Example: keys (0,
  // 0.5), (100, 1.0) at t = 25 give u = 0.25 and a field of view of 0.625.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](TimeValue v, const FovKey& k) { return v < k.time; });
  auto prev = next - 1;
  const float u = static_cast<float>(t - prev->time) / static_cast<float>(next->time - prev->time);
  return prev->fov + (next->fov - prev->fov) * u;
}

void GenCamera::SetFOV(TimeValue t, float fov) {
  // Without keys only the constant changes; the first key can come only from SetFOVKeys.
  if (keys_.empty()) { fov_ = fov; return; }
  // A key already at t is overwritten; otherwise the new key is inserted before the first later
  // key, which keeps the keys sorted.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), t,
                             [](const FovKey& k, TimeValue v) { return k.time < v; });
  if (at != keys_.end() && at->time == t) at->fov = fov;
  else keys_.insert(at, FovKey{t, fov});
}

void GenCamera::SetFOVKeys(std::vector<FovKey> keys) {
  // stable_sort keeps keys that share a time in the order they were given. Empty keys leave fov_
  // unchanged, so the camera goes back to its constant.
  std::stable_sort(keys.begin(), keys.end(), [](const FovKey& a, const FovKey& b) { return a.time < b.time; });
  keys_ = std::move(keys);
  if (!keys_.empty()) fov_ = keys_.front().fov;
}

IDerivedObject::~IDerivedObject() {
  for (Modifier* m : mods_) m->DeleteMe();
  if (base_ != nullptr) base_->DeleteMe();
}

// The clone deep-copies the base and each modifier, keeping the bottom-first order.
Object* IDerivedObject::CloneObject() const {
  auto* copy = new IDerivedObject(base_ != nullptr ? base_->CloneObject() : nullptr);
  for (Modifier* m : mods_) copy->mods_.push_back(m->CloneModifier());
  return copy;
}

int IDerivedObject::CanConvertToType(Class_ID obtype) {
  return base_ != nullptr && base_->CanConvertToType(obtype);
}

// Conversion and Eval use the base object alone and skip the modifier stack; without a base they
// yield null or an empty state.
Object* IDerivedObject::ConvertToType(TimeValue t, Class_ID obtype) {
  return base_ != nullptr ? base_->ConvertToType(t, obtype) : nullptr;
}

Object* IDerivedObject::FindBaseObject() { return base_ != nullptr ? base_->FindBaseObject() : nullptr; }

ObjectState IDerivedObject::Eval(TimeValue t) {
  return base_ != nullptr ? base_->Eval(t) : ObjectState();
}

Modifier* IDerivedObject::GetModifier(int i) const {
  if (i < 0 || i >= NumModifiers()) return nullptr;
  // Index 0 is the last modifier pushed. Example: with three modifiers, GetModifier(0) answers
  // mods_[2].
  return mods_[mods_.size() - 1 - static_cast<size_t>(i)];
}

void IDerivedObject::AddModifier(Modifier* mod) {
  if (mod != nullptr) mods_.push_back(mod);
}

void IDerivedObject::ReferenceObject(Object* base) {
  // Passing the current base again returns early, so the object being kept is not destroyed.
  if (base_ == base) return;
  if (base_ != nullptr) base_->DeleteMe();
  base_ = base;
}
