// Mat4 products and inverse, matrix/quaternion conversion, slerp and rotation difference
// (see Mat4.h).
#include "TZ2_Export/geometry/Mat4.h"

#include <cmath>

namespace {

// Below this |sin a| QuatSlerp gives the end quaternion instead of dividing by the sine.
constexpr float kSlerpMinSine = 0.000001f;

}  // namespace

// The diagonal is set to 1; every other entry keeps whatever value Mat4's default constructor
// gives it.
Mat4 Mat4Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// Row-vector convention: r[i][j] = Σ a[i][k]·b[k][j], with translation in row 3 (as
// QuatTransToMat4 writes it). So a point multiplied by the product is transformed by a first, then
// by b.
Mat4 Mat4Product(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// The transpose is the rotation's inverse only when the upper 3×3 is orthonormal. A scaled or
// sheared matrix gives a wrong result here.
Mat4 Mat4RigidInverse(const Mat4& m) {
  Mat4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  // −t × Rᵀ: component j is −Σk t_k · R[j][k].
  for (int j = 0; j < 3; ++j) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) sum += m.m[3][k] * r.m[k][j];
    r.m[3][j] = -sum;
  }
  r.m[3][3] = 1.0f;
  return r;
}

// When the trace is positive, s = √(trace + 1) = 2w. For the identity: trace 3, s = 2, w = 1, x =
// y = z = 0. Otherwise the largest diagonal entry i is solved first, which keeps s away from zero.
void Mat4ToQuatTrans(const Mat4& mat, Quat& q, Point3& t) {
  const auto& m = mat.m;
  t = Point3(m[3][0], m[3][1], m[3][2]);
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f);
    q.w = s / 2.0f;
    const float f = 0.5f / s;
    q.x = (m[2][1] - m[1][2]) * f;
    q.y = (m[0][2] - m[2][0]) * f;
    q.z = (m[1][0] - m[0][1]) * f;
    return;
  }
  int i = 0;
  if (m[1][1] > m[0][0]) i = 1;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  float v[3] = {0.0f, 0.0f, 0.0f};
  float w = 0.0f;
  const float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
  v[i] = s / 2.0f;
  // If s is exactly 0, w and the two other components stay 0, and v[i] = 0 as well.
  if (s != 0.0f) {
    const float f = 0.5f / s;
    w = (m[k][j] - m[j][k]) * f;
    v[j] = (m[j][i] + m[i][j]) * f;
    v[k] = (m[k][i] + m[i][k]) * f;
  }
  q = Quat(v[0], v[1], v[2], w);
}

// The signs match Mat4ToQuatTrans: m[2][1] − m[1][2] = 4wx, which the conversion scales back to x.
Mat4 QuatTransToMat4(const Quat& q, const Point3& t) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 r;
  r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  r.m[0][1] = 2.0f * (x * y - w * z);
  r.m[0][2] = 2.0f * (x * z + w * y);
  r.m[1][0] = 2.0f * (x * y + w * z);
  r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  r.m[1][2] = 2.0f * (y * z - w * x);
  r.m[2][0] = 2.0f * (x * z - w * y);
  r.m[2][1] = 2.0f * (y * z + w * x);
  r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  r.m[3][3] = 1.0f;
  return r;
}

// Copies 4 rows of 3 columns, so Matrix3's fourth row becomes the translation row 3.
Mat4 Mat4FromMatrix3(const Matrix3& m) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][j];
  r.m[3][3] = 1.0f;
  return r;
}

Matrix3 Matrix3FromMat4(const Mat4& m) {
  Matrix3 r;
  for (int i = 0; i < 4; ++i) r.SetRow(i, Point3(m.m[i][0], m.m[i][1], m.m[i][2]));
  return r;
}

float QuatDot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat QuatNormalize(const Quat& q) {
  const float l = std::sqrt(QuatDot(q, q));
  // A zero quaternion is returned unchanged rather than divided by 0.
  if (l == 0.0f) return q;
  return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat QuatSlerp(const Quat& q0, const Quat& q1, float t) {
  float d = QuatDot(q0, q1);
  Quat end = q1;
  // A negative dot product means q1 lies on the far hemisphere. Negating it gives the same
  // rotation by the shorter arc. The clamp at −1 keeps d ≤ 1 after the negation.
  if (d < 0.0f) {
    if (d < -1.0f) d = -1.0f;
    end = Quat(-q1.x, -q1.y, -q1.z, -q1.w);
    d = -d;
  }
  // Rounding can push d slightly above 1, and acos would then return NaN.
  if (d >= 1.0f) d = 1.0f;
  const float a = std::acos(d);
  const float sinA = std::sin(a);
  // When d = 1, a = 0 and sin a = 0, so the division would fail. q1 itself is returned instead.
  if (std::fabs(sinA) < kSlerpMinSine) return q1;
  // (sin((1 − t)a)·q0 + sin(t·a)·q1) ÷ sin a, summed before the division: the key reduction
  // compares the result with a limit that can be one float step at high quality, so the
  // rounding order decides which frames become keys.
  const float w0 = std::sin((1.0f - t) * a);
  const float w1 = std::sin(t * a);
  return {(w0 * q0.x + w1 * end.x) / sinA, (w0 * q0.y + w1 * end.y) / sinA, (w0 * q0.z + w1 * end.z) / sinA,
          (w0 * q0.w + w1 * end.w) / sinA};
}

// Applies only the upper 3×3 to row vectors and ignores translation.
void TransformDirections(const Mat4& m, const Point3* in, Point3* out, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    const Point3 p = in[i];
    out[i] = Point3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]);
  }
}

// The X and Y axes are rotated by each quaternion, and the larger of the two per-axis terms is
// returned.
float RotationDifference(const Quat& qa, const Quat& qb) {
  const Mat4 a = QuatTransToMat4(qa, Point3());
  const Mat4 b = QuatTransToMat4(qb, Point3());
  const Point3 axes[2] = {Point3::XAxis, Point3::YAxis};
  Point3 ta[2], tb[2];
  TransformDirections(a, axes, ta, 2);
  TransformDirections(b, axes, tb, 2);
  const float dx = 1.0f - ta[0] % tb[0];
  const float dy = 1.0f - ta[1] % tb[1];
  return dx > dy ? dx : dy;
}
