// The fast matrix and quaternion operations against their literal reference (Mat4Oracle.h) on
// generated inputs: every result must be the same float for float (the key reduction compares
// slerp results with limits of one float step, so the order of the rounding steps matters).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/TZ2_Export/geometry/BatchTestSupport.h"
#include "tests/TZ2_Export/geometry/Mat4Oracle.h"

namespace {

using batch_support::Lcg;

float Signed(Lcg& r, float range) { return (2.0f * r.Unit() - 1.0f) * range; }

Quat RandomRotation(Lcg& r) {
  for (;;) {
    const Quat q(Signed(r, 1), Signed(r, 1), Signed(r, 1), Signed(r, 1));
    const float l = std::sqrt(mat4_oracle::Dot(q, q));
    if (l > 0.1f) return Quat(q.x / l, q.y / l, q.z / l, q.w / l);
  }
}

// q turned a little further about a fixed axis: the samples of a slow rotation.
Quat Turned(const Quat& q, float angle) {
  const Quat d(std::sin(angle / 2) * 0.6f, std::sin(angle / 2) * 0.8f, 0.0f, std::cos(angle / 2));
  return Quat(d.w * q.x + d.x * q.w + d.y * q.z - d.z * q.y, d.w * q.y - d.x * q.z + d.y * q.w + d.z * q.x,
              d.w * q.z + d.x * q.y - d.y * q.x + d.z * q.w, d.w * q.w - d.x * q.x - d.y * q.y - d.z * q.z);
}

Mat4 RandomMatrix(Lcg& r) {
  Mat4 m;
  for (auto& row : m.m)
    for (float& v : row) v = Signed(r, 10);
  return m;
}

void ExpectSame(const Mat4& fast, const Mat4& literal, const char* what, int i) {
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) ASSERT_EQ(fast.m[a][b], literal.m[a][b]) << what << " case " << i << " [" << a << "][" << b << "]";
}

void ExpectSame(const Quat& fast, const Quat& literal, const char* what, int i) {
  ASSERT_EQ(fast.x, literal.x) << what << " case " << i;
  ASSERT_EQ(fast.y, literal.y) << what << " case " << i;
  ASSERT_EQ(fast.z, literal.z) << what << " case " << i;
  ASSERT_EQ(fast.w, literal.w) << what << " case " << i;
}

TEST(Mat4Oracle, ProductsInversesAndConversionsMatchTheLiteralFormulas) {
  Lcg r(11);
  for (int i = 0; i < 2000; ++i) {
    const Mat4 a = RandomMatrix(r), b = RandomMatrix(r);
    ExpectSame(Mat4Product(a, b), mat4_oracle::Product(a, b), "product", i);
    const Quat q = RandomRotation(r);
    const Point3 t(Signed(r, 100), Signed(r, 100), Signed(r, 100));
    const Mat4 rigid = QuatTransToMat4(q, t);
    ExpectSame(rigid, mat4_oracle::FromQuatTrans(q, t), "quaternion to matrix", i);
    ExpectSame(Mat4RigidInverse(rigid), mat4_oracle::RigidInverse(rigid), "rigid inverse", i);
    // Rotations of every trace, and matrices with equal diagonal elements (the ties).
    Mat4 m = i % 4 == 3 ? RandomMatrix(r) : rigid;
    if (i % 7 == 0) m.m[1][1] = m.m[0][0];
    if (i % 11 == 0) m.m[2][2] = m.m[1][1];
    Quat qf, ql;
    Point3 tf, tl;
    Mat4ToQuatTrans(m, qf, tf);
    mat4_oracle::ToQuatTrans(m, ql, tl);
    ExpectSame(qf, ql, "matrix to quaternion", i);
    ASSERT_TRUE(tf == tl) << i;
    const Quat raw(Signed(r, 3), Signed(r, 3), Signed(r, 3), Signed(r, 3));
    ExpectSame(QuatNormalize(raw), mat4_oracle::Normalize(raw), "normalize", i);
  }
}

TEST(Mat4Oracle, SlerpAndRotationDifferenceMatchTheLiteralFormulas) {
  Lcg r(23);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const Quat q0 = RandomRotation(r);
    // Far apart, opposite hemispheres, equal, and slow rotations of a few thousandths of a
    // radian per frame (where the reduction's limit is one float step).
    Quat q1;
    switch (i % 4) {
      case 0: q1 = RandomRotation(r); break;
      case 1: q1 = Quat(-q0.x, -q0.y, -q0.z, -q0.w); q1 = Turned(q1, 0.3f * r.Unit()); break;
      case 2: q1 = i % 8 == 2 ? q0 : Turned(q0, 1e-4f * r.Unit()); break;
      default: q1 = Turned(q0, 0.002f + 0.01f * r.Unit()); break;
    }
    const int span = 1 + static_cast<int>(r.Next(40));
    const float t = static_cast<float>(span) / static_cast<float>(span + 1);
    const Quat fast = QuatSlerp(q0, q1, t);
    const Quat literal = mat4_oracle::Slerp(q0, q1, t);
    ExpectSame(fast, literal, "slerp", i);
    const Quat sample = Turned(q1, 1e-3f * r.Unit());
    ASSERT_EQ(RotationDifference(fast, sample), mat4_oracle::RotationDifference(literal, sample)) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 20000);
  // A quaternion with its negation at t = 0.5 gives q0 (up to sign), not a zero quaternion.
  const Quat q(0.0f, 0.6f, 0.0f, 0.8f);
  const Quat half = QuatSlerp(q, Quat(-q.x, -q.y, -q.z, -q.w), 0.5f);
  EXPECT_NEAR(std::fabs(mat4_oracle::Dot(half, q)), 1.0f, 1e-6f);
  ExpectSame(QuatNormalize(Quat(0, 0, 0, 0)), Quat(0, 0, 0, 0), "zero quaternion", 0);
}

TEST(Mat4Oracle, DirectionsTransformAsRowVectors) {
  Lcg r(5);
  for (int i = 0; i < 500; ++i) {
    const Mat4 m = RandomMatrix(r);
    std::vector<Point3> in(7), fast(7), literal(7);
    for (Point3& p : in) p = Point3(Signed(r, 5), Signed(r, 5), Signed(r, 5));
    TransformDirections(m, in.data(), fast.data(), 7);
    mat4_oracle::TransformDirections(m, in.data(), literal.data(), 7);
    for (int k = 0; k < 7; ++k) ASSERT_TRUE(fast[k] == literal[k]) << i << " " << k;
  }
}

}  // namespace
