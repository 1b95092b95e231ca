// SceneTree: a transient tree of the scene's nodes with parent-relative transforms, rebuilt
// from the scene at every use.
//
// Each SceneTreeNode holds its host node, its parent and its children (in the host's child
// order; it owns them) and a 4×4 row-vector matrix: rows 0-2 the host matrix's axis rows,
// row 3 its translation, the fourth column (0, 0, 0, 1). The matrix starts as the node's
// transform at time 0; under a parent it becomes W · RigidInverse(parent's matrix). The
// rigid inverse transposes the upper 3×3 and takes −t · 3×3ᵀ as its translation, which
// undoes rotation and translation but not scale: a parent's scale S reaches its children as
// S², so nodes below a non-uniformly scaled node read as non-uniformly scaled too. A child
// is built after its parent's matrix was made relative, so the inverse a child uses is that
// of its parent's relative matrix.
//
// SceneTree is the one holder of at most one tree and of the host interface the tree is
// built for; getting the tree destroys the previous one and builds a new one.
#pragma once

#include <array>
#include <memory>
#include <vector>

class INode;
class Interface;
class Matrix3;

namespace tz3 {

using Mat44 = std::array<std::array<float, 4>, 4>;

// The host matrix as a 4×4 matrix whose fourth column is (0, 0, 0, 1).
Mat44 FromHostMatrix(const Matrix3& m);
Mat44 Multiply(const Mat44& a, const Mat44& b);
Mat44 RigidInverse(const Mat44& m);

class SceneTreeNode {
 public:
  SceneTreeNode(INode* node, SceneTreeNode* parent);
  // Destroys the children first.
  virtual ~SceneTreeNode();
  SceneTreeNode(const SceneTreeNode&) = delete;
  SceneTreeNode& operator=(const SceneTreeNode&) = delete;

  virtual const std::vector<std::unique_ptr<SceneTreeNode>>& Children() const { return children_; }
  // A copy of the parent-relative matrix.
  virtual Mat44 LocalTransform() const { return local_; }
  // Adds the node to the host selection without clearing it.
  virtual void AddToSelection(Interface* ip) const;

  INode* Node() const { return node_; }
  SceneTreeNode* Parent() const { return parent_; }

 private:
  INode* node_;
  SceneTreeNode* parent_;
  std::vector<std::unique_ptr<SceneTreeNode>> children_;
  Mat44 local_{};
};

class SceneTree {
 public:
  static SceneTree& Instance();
  // The host interface the tree is built for (null: none, and no tree).
  void SetInterface(Interface* ip) { ip_ = ip; }
  Interface* GetInterface() const { return ip_; }
  // Destroys the previous tree and builds one from the scene's root; null without an
  // interface. The tree stays until the next call or the module's end.
  SceneTreeNode* Get();

 private:
  Interface* ip_ = nullptr;
  std::unique_ptr<SceneTreeNode> root_;
};

}  // namespace tz3
