// Triangle helpers shared by the surface builder and the progressive mesh: the unit normal of
// a triangle and the texture coordinates at a point of a triangle.
//
// FaceNormal(p0, p1, p2) = normalize((p1 − p0) × (p2 − p0)), or (1, 0, 0) for a degenerate
// triangle whose cross product has length 0.
// InterpolateUv projects the triangle onto the coordinate plane that drops the dominant axis
// of its cross product (x on ties with y or z, then y on a tie with z), solves
// q − p0 = s·e1 + r·e2 there by Cramer's rule and returns t0 + s·(t1 − t0) + r·(t2 − t0).
// When the projected triangle's doubled area is below 0.001 the result is t0. The point need
// not lie inside the triangle (s and r are then outside [0, 1]).
#pragma once

#include <cmath>

#include "host/Point3.h"

// True when every coordinate is a finite number (a face with another corner is degenerate).
inline bool IsFinite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A pair of texture coordinates.
struct UvPair {
  float u = 0.0f, v = 0.0f;
  bool operator==(const UvPair&) const = default;
};

Point3 FaceNormal(const Point3& p0, const Point3& p1, const Point3& p2);

// What InterpolateUv needs of a triangle whatever the point: its first corner, its edges in the
// two kept coordinates and their 2D cross product. Lets a caller ask for many points.
struct UvFrame {
  Point3 p0;
  float e1a = 0, e1b = 0, e2a = 0, e2b = 0, det = 0;
  int a = 1, b = 2;     // the kept coordinates
  bool solvable = false;  // the projected triangle is not degenerate
  static UvFrame Of(const Point3& p0, const Point3& p1, const Point3& p2);
  // The weights (s, r) of e1 and e2 at q; false (and s = r = 0) when not solvable.
  bool Weights(const Point3& q, float& s, float& r) const {
    s = r = 0.0f;
    if (!solvable) return false;
    const float da = q[a] - p0[a], db = q[b] - p0[b];
    s = (da * e2b - db * e2a) / det;
    r = (e1a * db - e1b * da) / det;
    return true;
  }
};

// The weights (s, r) of e1 = p1 − p0 and e2 = p2 − p0 at q; false (and s = r = 0) when the
// projected triangle is degenerate. Lets a caller interpolate several channels at once.
bool UvWeights(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& q, float& s,
               float& r);
// t0 + s·(t1 − t0) + r·(t2 − t0).
inline UvPair BlendUv(const UvPair& t0, const UvPair& t1, const UvPair& t2, float s, float r) {
  return {t0.u + s * (t1.u - t0.u) + r * (t2.u - t0.u), t0.v + s * (t1.v - t0.v) + r * (t2.v - t0.v)};
}

UvPair InterpolateUv(const Point3& p0, const Point3& p1, const Point3& p2, const UvPair& t0,
                     const UvPair& t1, const UvPair& t2, const Point3& q);
