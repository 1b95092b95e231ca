// Mat4Oracle: the 4 × 4 matrix and quaternion operations of the animation writer written
// literally from their description, one formula per line, in the order the description gives
// its terms, for the tests that compare the fast code (Mat4.h) with them bit for bit.
// Header-only, so that the geometry and the skeleton tests both use it.
#pragma once

#include <cmath>
#include <cstdint>

#include "TZ2_Export/geometry/Mat4.h"

namespace mat4_oracle {

// Row i of the result is row i of a times b: r[i][j] = a[i][0]·b[0][j] + ... + a[i][3]·b[3][j].
inline Mat4 Product(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum = sum + a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Rotation Rᵀ; translation −t × Rᵀ (the row vector −t times the transposed rotation).
inline Mat4 RigidInverse(const Mat4& m) {
  Mat4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  const float t[3] = {-m.m[3][0], -m.m[3][1], -m.m[3][2]};
  for (int j = 0; j < 3; ++j) r.m[3][j] = t[0] * r.m[0][j] + t[1] * r.m[1][j] + t[2] * r.m[2][j];
  r.m[3][3] = 1.0f;
  return r;
}

// Matrix to quaternion and translation.
inline void ToQuatTrans(const Mat4& mat, Quat& q, Point3& translation) {
  const auto& m = mat.m;
  translation = Point3(m[3][0], m[3][1], m[3][2]);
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
  const float larger = i == 1 ? m[1][1] : m[0][0];
  if (m[2][2] > larger) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  float v[3] = {0.0f, 0.0f, 0.0f};
  float w = 0.0f;
  const float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
  v[i] = s / 2.0f;
  if (s != 0.0f) {
    const float f = 0.5f / s;
    w = (m[k][j] - m[j][k]) * f;
    v[j] = (m[j][i] + m[i][j]) * f;
    v[k] = (m[k][i] + m[i][k]) * f;
  }
  q = Quat(v[0], v[1], v[2], w);
}

// Quaternion and translation to matrix.
inline Mat4 FromQuatTrans(const Quat& q, const Point3& t) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 m;
  m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  m.m[0][1] = 2.0f * (x * y - w * z);
  m.m[0][2] = 2.0f * (x * z + w * y);
  m.m[1][0] = 2.0f * (x * y + w * z);
  m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  m.m[1][2] = 2.0f * (y * z - w * x);
  m.m[2][0] = 2.0f * (x * z - w * y);
  m.m[2][1] = 2.0f * (y * z + w * x);
  m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  m.m[3][3] = 1.0f;
  return m;
}

inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Each component divided by the length.
inline Quat Normalize(const Quat& q) {
  const float length = std::sqrt(Dot(q, q));
  if (length == 0.0f) return q;
  return Quat(q.x / length, q.y / length, q.z / length, q.w / length);
}

// d = dot(q0, q1); below 0 (held at −1) q1 and d are negated; at 1 or more d is 1; a = acos d;
// with |sin a| ≥ 0.000001 the result is (sin((1 − t)a)·q0 + sin(t·a)·q1) / sin a, otherwise
// the q1 that was passed in.
inline Quat Slerp(const Quat& q0, const Quat& q1In, float t) {
  Quat q1 = q1In;
  float d = Dot(q0, q1);
  if (d < 0.0f) {
    if (d < -1.0f) d = -1.0f;
    q1 = Quat(-q1.x, -q1.y, -q1.z, -q1.w);
    d = -d;
  }
  if (d >= 1.0f) d = 1.0f;
  const float a = std::acos(d);
  const float sinA = std::sin(a);
  if (!(std::fabs(sinA) >= 0.000001f)) return q1In;
  const float s0 = std::sin((1.0f - t) * a);
  const float s1 = std::sin(t * a);
  return Quat((s0 * q0.x + s1 * q1.x) / sinA, (s0 * q0.y + s1 * q1.y) / sinA, (s0 * q0.z + s1 * q1.z) / sinA,
              (s0 * q0.w + s1 * q1.w) / sinA);
}

// out[i] = in[i] × the upper 3 × 3 of m (row vectors).
inline void TransformDirections(const Mat4& m, const Point3* in, Point3* out, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    const Point3 p = in[i];
    out[i] = Point3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]);
  }
}

// The larger of 1 − (X·A)·(X·B) and 1 − (Y·A)·(Y·B), A and B the matrices of qa and qb.
inline float RotationDifference(const Quat& qa, const Quat& qb) {
  const Mat4 a = FromQuatTrans(qa, Point3());
  const Mat4 b = FromQuatTrans(qb, Point3());
  const Point3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
  Point3 xa, xb, ya, yb;
  mat4_oracle::TransformDirections(a, &x, &xa, 1);
  mat4_oracle::TransformDirections(b, &x, &xb, 1);
  mat4_oracle::TransformDirections(a, &y, &ya, 1);
  mat4_oracle::TransformDirections(b, &y, &yb, 1);
  const float dx = 1.0f - (xa.x * xb.x + xa.y * xb.y + xa.z * xb.z);
  const float dy = 1.0f - (ya.x * yb.x + ya.y * yb.y + ya.z * yb.z);
  return dx > dy ? dx : dy;
}

}  // namespace mat4_oracle
