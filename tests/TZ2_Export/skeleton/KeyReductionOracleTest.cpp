// The fast key reduction against its literal reference (KeyReductionOracle.h) on generated
// motions: still, straight, curved, noisy and slow ones, at every quality and several subtree
// heights. Keys, key frames, group index and frame counter must be identical.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TZ2_Export/skeleton/KeyReduction.h"
#include "tests/TZ2_Export/skeleton/KeyReductionOracle.h"

namespace {

using tz2::AnimationSample;
using tz2::KeyTrack;

// Unit keeps the top 24 bits of the state and divides by 2^24, giving a float in [0, 1); the seed
// is multiplied first, so neighbouring seeds start far apart.
struct Lcg {
  std::uint32_t state;
  explicit Lcg(std::uint32_t seed) : state(seed * 2654435761u + 7u) {}
  float Unit() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

// The axis need not be unit length, because the sine is divided by its length; w is flipped to
// non-negative, so a turn and its negated quaternion always come out the same.
Quat AxisAngle(float x, float y, float z, float angle) {
  const float l = std::sqrt(x * x + y * y + z * z), s = std::sin(angle / 2) / l;
  Quat q(x * s, y * s, z * s, std::cos(angle / 2));
  if (q.w < 0) q = Quat(-q.x, -q.y, -q.z, -q.w);
  return q;
}

struct Motion {
  std::string name;
  std::vector<AnimationSample> samples;
};

// The motions of one frame count.
std::vector<Motion> Motions(int frames, std::uint32_t seed) {
  Lcg r(seed);
  std::vector<Motion> out;
  const auto make = [&](const std::string& name, auto position, auto rotation) {
    Motion m{name + " over " + std::to_string(frames) + " frames", {}};
    for (int f = 0; f < frames; ++f) m.samples.push_back({position(f), rotation(f)});
    out.push_back(std::move(m));
  };
  // These three draws come before the noisy walk's, so reordering any draw changes every later
  // motion of that seed.
  const float fa = 0.3f + r.Unit(), fb = 0.02f + 0.2f * r.Unit(), slow = 1e-4f + 4e-4f * r.Unit();
  make("still", [](int) { return Point3(1.5f, -2.0f, 0.25f); }, [](int) { return Quat(); });
  make("straight at constant speed",
       [fa](int f) { return Point3(fa * static_cast<float>(f), 0.5f * static_cast<float>(f), 0.0f); },
       [fb](int f) { return AxisAngle(0, 0, 1, fb * static_cast<float>(f)); });
  make("curved", [fa](int f) { return Point3(10 * std::sin(fa * static_cast<float>(f) / 5), std::cos(0.1f * static_cast<float>(f)), 0.001f * static_cast<float>(f * f)); },
       [fb](int f) { return AxisAngle(1, 2, 3, 0.5f * std::sin(fb * static_cast<float>(f))); });
  // The slow motions change by little per frame, for example 0.0004 along X, which is below the
  // 0.001 translation limit for one step.
  make("slow turn", [](int f) { return Point3(0.0004f * static_cast<float>(f), 0, 0); },
       [slow](int f) { return AxisAngle(0.3f, 1, 0.1f, slow * static_cast<float>(f)); });
  make("slow speeding turn", [](int f) { return Point3(0, 0.00002f * static_cast<float>(f * f), 0); },
       [slow](int f) { return AxisAngle(0, 1, 0, slow * 0.02f * static_cast<float>(f * f)); });
  std::vector<AnimationSample> noisy;
  Point3 p;
  Quat q;
  // A random walk: each axis moves by at most 0.005 per frame, and the rotation is composed with a
  // random turn of at most 0.002 radians, then renormalized against drift and given a non-negative
  // w.
  for (int f = 0; f < frames; ++f) {
    p = p + Point3(r.Unit() - 0.5f, r.Unit() - 0.5f, r.Unit() - 0.5f) * 0.01f;
    const Quat d = AxisAngle(r.Unit() + 0.1f, r.Unit(), r.Unit(), 0.002f * r.Unit());
    // The quaternion product d × q, written out component by component.
    q = Quat(d.w * q.x + d.x * q.w + d.y * q.z - d.z * q.y, d.w * q.y - d.x * q.z + d.y * q.w + d.z * q.x,
             d.w * q.z + d.x * q.y - d.y * q.x + d.z * q.w, d.w * q.w - d.x * q.x - d.y * q.y - d.z * q.z);
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = Quat(q.x / l, q.y / l, q.z / l, q.w / l);
    if (q.w < 0) q = Quat(-q.x, -q.y, -q.z, -q.w);
    noisy.push_back({p, q});
  }
  out.push_back({"noisy over " + std::to_string(frames) + " frames", noisy});
  return out;
}

// The result is empty when the tracks agree and otherwise names the first difference, checked in
// order: frame counter, key count, each key's frame and six bytes, then the group index.
std::string Compare(const KeyTrack& fast, const key_oracle::Track& literal) {
  if (fast.FrameCounter() != literal.frameCounter) return "frame counters differ";
  if (fast.KeyCount() != literal.keys.size())
    return "key counts " + std::to_string(fast.KeyCount()) + " and " + std::to_string(literal.keys.size());
  for (std::uint32_t i = 0; i < fast.KeyCount(); ++i) {
    if (fast.KeyFrames().Get(i) != literal.keyFrames[i])
      return "key " + std::to_string(i) + " at frames " + std::to_string(fast.KeyFrames().Get(i)) + " and " +
             std::to_string(literal.keyFrames[i]);
    for (int b = 0; b < 6; ++b)
      if (fast.Keys()[i].bytes[b] != literal.keys[i][static_cast<std::size_t>(b)]) return "key " + std::to_string(i) + " bytes";
  }
  if (fast.GroupIndex().Count() != literal.groupIndex.size()) return "group index sizes";
  for (std::uint32_t g = 0; g < fast.GroupIndex().Count(); ++g)
    if (fast.GroupIndex().Get(g) != literal.groupIndex[g]) return "group index element " + std::to_string(g);
  return "";
}

TEST(KeyReductionOracle, TracksMatchTheLiteralReduction) {
  int compared = 0;
  std::uint32_t seed = 1;
  // Frame counts 1, 2 and 3 are all keys by the walk alone; 8, 9 and 10 fall around the group
  // index's eight-frame boundaries.
  for (int frames : {1, 2, 3, 8, 9, 10, 17, 33, 64, 100, 161, 300})
    for (const Motion& m : Motions(frames, seed++)) {
      SCOPED_TRACE(m.name);
      const int n = static_cast<int>(m.samples.size());
      EXPECT_EQ(Compare(tz2::ReducePositions(m.samples.data(), n), key_oracle::ReducePositions(m.samples)), "")
          << "positions";
      for (int quality = 1; quality <= 5; ++quality)
        for (int height : {0, 1, 3}) {
          const float theta = tz2::RotationThreshold(quality, height);
          // The thresholds must match exactly; otherwise the rotation comparisons below would test
          // different limits.
          ASSERT_EQ(theta, key_oracle::Threshold(quality, height));
          EXPECT_EQ(Compare(tz2::ReduceRotations(m.samples.data(), n, theta), key_oracle::ReduceRotations(m.samples, theta)),
                    "")
              << "rotations at quality " << quality << ", height " << height;
          ++compared;
        }
    }
  // 12 frame counts × 6 motions × 5 qualities × 3 heights = 1080, which catches loops that quietly
  // run fewer cases.
  EXPECT_EQ(compared, 12 * 6 * 15);
}

TEST(KeyReductionOracle, KeyCodesMatchTheLiteralCodes) {
  Lcg r(99);
  for (int i = 0; i < 20000; ++i) {
    // The scale cycles from 10^-4 up to 10^4, covering coordinates that truncate to zero through
    // ones whose highest set bit is above 20.
    const float scale = std::pow(10.0f, static_cast<float>(i % 9) - 4.0f);
    const float c = (2 * r.Unit() - 1) * scale;
    ASSERT_EQ(tz2::PositionCode(c), key_oracle::PositionCode(c)) << c;
    const float q = 2 * r.Unit() - 1;
    ASSERT_EQ(tz2::RotationComponent(q), key_oracle::RotationComponent(q)) << q;
  }
  // Worked by hand: 1.5 gives v = 1500, e = 10, m = 476.
  EXPECT_EQ(key_oracle::PositionCode(1.5f), 10 * 1024 + 476);
  // A negative coordinate differs only by the 32768 sign bit.
  EXPECT_EQ(key_oracle::PositionCode(-1.5f), 32768 + 10 * 1024 + 476);
  // 0.0009 × 1000 = 0.9 truncates to 0, which is coded as 0.
  EXPECT_EQ(key_oracle::PositionCode(0.0009f), 0);
}

}  // namespace
