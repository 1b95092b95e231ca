// NUS selection: the scale test and the walk over the scene tree.
#include "TZ3Export/NusSelection.h"

#include <cmath>

#include "host/Interface.h"

namespace tz3 {
namespace {

// The length of the unit vector along `axis` transformed by m (a point with w = 1).
float AxisLength(const Mat44& m, int axis) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 3; ++j) v[j] = m[axis][j] + m[3][j];
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void SelectBelow(const SceneTreeNode& node, Interface* ip) {
  if (HasNonUniformScale(node.LocalTransform())) node.AddToSelection(ip);
  for (const auto& child : node.Children()) SelectBelow(*child, ip);
}

}  // namespace

bool HasNonUniformScale(const Mat44& local) {
  Mat44 m = local;
  m[3] = {0.0f, 0.0f, 0.0f, m[3][3]};
  const float lx = AxisLength(m, 0), ly = AxisLength(m, 1), lz = AxisLength(m, 2);
  return std::fabs(lx - ly) > kUniformScaleTolerance || std::fabs(ly - lz) > kUniformScaleTolerance;
}

void SelectNonUniformlyScaled() {
  SceneTree& tree = SceneTree::Instance();
  const SceneTreeNode* root = tree.Get();
  if (root == nullptr) return;
  Interface* ip = tree.GetInterface();
  ip->SelectNode(nullptr, 1);
  SelectBelow(*root, ip);
  ip->RedrawViews(0, REDRAW_NORMAL);
}

}  // namespace tz3
