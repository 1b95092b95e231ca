// NUS selection: selects the nodes whose parent-relative transform (TZ3Export/SceneTree.h)
// carries a non-uniform scale. The selection is cleared once, every offending node is added
// to it, and the views are redrawn at time 0. Nothing is recorded for undo.
#pragma once

#include "TZ3Export/SceneTree.h"

namespace tz3 {

// The largest difference between the lengths of the transformed unit axes that still counts
// as a uniform scale.
inline constexpr float kUniformScaleTolerance = 0.0001f;

// True when the matrix, its translation dropped, stretches the X, Y and Z unit vectors to
// lengths that differ by more than the tolerance (|Lx − Ly| or |Ly − Lz|).
bool HasNonUniformScale(const Mat44& local);

// Builds the tree for the interface set on SceneTree, clears the selection and selects every
// node with a non-uniform scale, depth first in child order; then redraws. Does nothing when
// no interface is set.
void SelectNonUniformlyScaled();

}  // namespace tz3
