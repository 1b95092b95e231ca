// The scene tree: the 4×4 matrix helpers and the tree built from the host's nodes.
#include "TZ3Export/SceneTree.h"

#include "host/INode.h"
#include "host/Interface.h"

namespace tz3 {

// Row 3 of the host matrix is its translation, so only that row gets 1 in the fourth column. With
// row vectors this means only row 3 adds an offset when a point with w = 1 is multiplied.
Mat44 FromHostMatrix(const Matrix3& m) {
  Mat44 r{};
  for (int row = 0; row < 4; ++row) {
    const Point3 p = m.GetRow(row);
    r[row] = {p.x, p.y, p.z, row == 3 ? 1.0f : 0.0f};
  }
  return r;
}

// Row-vector convention: in p · Multiply(a, b), a is applied first and b second. So
// Multiply(local, RigidInverse(parent)) first applies the node's matrix and then undoes the
// parent's.
Mat44 Multiply(const Mat44& a, const Mat44& b) {
  Mat44 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
      r[i][j] = sum;
    }
  return r;
}

Mat44 RigidInverse(const Mat44& m) {
  Mat44 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
  // Translation is −t · Rᵀ, using the transposed block already stored in r. For example, an
  // identity rotation with t = (2, 0, 0) gives r[3] = (−2, 0, 0, 1).
  for (int j = 0; j < 3; ++j) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) sum += -m[3][k] * r[k][j];
    r[3][j] = sum;
  }
  r[3][3] = 1.0f;
  return r;
}

SceneTreeNode::SceneTreeNode(INode* node, SceneTreeNode* parent) : node_(node), parent_(parent) {
  // The node's matrix is sampled at time 0 only, so animated transforms are read at that frame.
  local_ = FromHostMatrix(node_->GetNodeTM(0));
  if (parent_ != nullptr) local_ = Multiply(local_, RigidInverse(parent_->LocalTransform()));
  for (int i = 0; i < node_->NumberOfChildren(); ++i)
    if (INode* child = node_->GetChildNode(i)) children_.push_back(std::make_unique<SceneTreeNode>(child, this));
}

SceneTreeNode::~SceneTreeNode() { children_.clear(); }

void SceneTreeNode::AddToSelection(Interface* ip) const { ip->SelectNode(node_, 0); }

// Function-local static: built on the first call and kept until the module ends, so the interface
// and tree persist between exports.
SceneTree& SceneTree::Instance() {
  static SceneTree tree;
  return tree;
}

SceneTreeNode* SceneTree::Get() {
  // The old tree is destroyed before the interface check, so a call without an interface also
  // drops it. Pointers from an earlier call are invalid after this line.
  root_.reset();
  if (ip_ == nullptr) return nullptr;
  INode* root = ip_->GetRootNode();
  // When the host reports no root node, root_ stays empty and null is returned.
  if (root != nullptr) root_ = std::make_unique<SceneTreeNode>(root, nullptr);
  return root_.get();
}

}  // namespace tz3
