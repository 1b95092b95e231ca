// The triangle mesh of a node at a time, and the mesh validity test (see TriangleMesh.h).
#include "TZ2_Export/scene/TriangleMesh.h"

#include "host/INode.h"
#include "host/Mesh.h"
#include "host/Object.h"

namespace tz2 {

// Leaves mesh_ null when there is no node, no evaluated object, a non-geometric object while
// geometricOnly is set, or no way to convert the object to a triangle object; MeshProblem reads
// that null state as kNoTriangleMesh.
NodeTriangleMesh::NodeTriangleMesh(INode* node, TimeValue t, bool geometricOnly) {
  if (node == nullptr) return;
  ObjectState os = node->EvalWorldState(t);
  Object* obj = os.obj;
  if (obj == nullptr) return;
  if (geometricOnly && obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return;
  if (!obj->CanConvertToType(triObjectClassID)) return;
  Object* result = obj->ConvertToType(t, triObjectClassID);
  if (result == nullptr) return;
  // Only a conversion result that differs from the evaluated object is kept in converted_ and
  // deleted by the destructor, so mesh_ may point into that copy and lasts only as long as this
  // object.
  if (result != obj) converted_ = result;
  if (TriObject* tri = AsTriObject(result)) mesh_ = &tri->GetMesh();
}

NodeTriangleMesh::~NodeTriangleMesh() {
  if (converted_ != nullptr) converted_->DeleteMe();
}

bool NodeTriangleMesh::HasGeometry() const {
  return mesh_ != nullptr && mesh_->getNumVerts() > 0 && mesh_->getNumFaces() > 0;
}

// Checks in a fixed order and returns the first problem found: triangle mesh, vertices, faces,
// then texture vertices and material only when needsMaterial is set. The mesh is evaluated at time
// 0.
int MeshProblem(INode* node, bool needsMaterial) {
  NodeTriangleMesh tri(node, 0);
  if (!tri) return kNoTriangleMesh;
  if (tri.Get()->getNumVerts() <= 0) return kNoVertices;
  if (tri.Get()->getNumFaces() <= 0) return kNoFaces;
  if (needsMaterial) {
    if (tri.Get()->getNumTVerts() <= 0) return kNoTextureVertices;
    if (node->GetMtl() == nullptr) return kNoMaterial;
  }
  return kMeshOk;
}

}  // namespace tz2
