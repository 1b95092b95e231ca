// Triangle normal and texture-coordinate interpolation (see FaceMath.h).
#include "TZ2_Export/geometry/FaceMath.h"

#include <cmath>

namespace {

// Below this absolute projected cross product a triangle gives its first corner's coordinates.
constexpr float kDegenerateProjectedArea = 0.001f;

}  // namespace

Point3 FaceNormal(const Point3& p0, const Point3& p1, const Point3& p2) {
  const Point3 c = (p1 - p0) ^ (p2 - p0);
  const float length = c.Length();
  if (length == 0.0f) return Point3(1.0f, 0.0f, 0.0f);
  return c / length;
}

UvFrame UvFrame::Of(const Point3& p0, const Point3& p1, const Point3& p2) {
  UvFrame f;
  f.p0 = p0;
  const Point3 e1 = p1 - p0, e2 = p2 - p0;
  const Point3 c = e1 ^ e2;
  const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
  // The two coordinates kept after dropping the dominant axis.
  if (!(ax >= ay && ax >= az)) {
    if (ay >= az) { f.a = 0; f.b = 2; }  // drop y
    else { f.a = 0; f.b = 1; }           // drop z
  }
  f.e1a = e1[f.a], f.e1b = e1[f.b], f.e2a = e2[f.a], f.e2b = e2[f.b];
  f.det = f.e1a * f.e2b - f.e1b * f.e2a;
  f.solvable = !(std::fabs(f.det) < kDegenerateProjectedArea);
  return f;
}

bool UvWeights(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& q, float& s,
               float& r) {
  return UvFrame::Of(p0, p1, p2).Weights(q, s, r);
}

UvPair InterpolateUv(const Point3& p0, const Point3& p1, const Point3& p2, const UvPair& t0,
                     const UvPair& t1, const UvPair& t2, const Point3& q) {
  float s = 0.0f, r = 0.0f;
  if (!UvWeights(p0, p1, p2, q, s, r)) return t0;
  return BlendUv(t0, t1, t2, s, r);
}
