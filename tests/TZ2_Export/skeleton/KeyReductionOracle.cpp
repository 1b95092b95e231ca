// The literal key reduction (see KeyReductionOracle.h).
#include "tests/TZ2_Export/skeleton/KeyReductionOracle.h"

#include <cmath>

#include "tests/TZ2_Export/geometry/Mat4Oracle.h"

namespace key_oracle {

using tz2::AnimationSample;

namespace {

// How far frame f lies from the interpolation between frames a and b, and whether that misses.
struct Positions {
  const std::vector<AnimationSample>& samples;
  float Deviation(int a, int b, int f) const {
    const float s = static_cast<float>(f - a) / static_cast<float>(b - a);
    const Point3& pa = samples[static_cast<std::size_t>(a)].translation;
    const Point3& pb = samples[static_cast<std::size_t>(b)].translation;
    const Point3& pf = samples[static_cast<std::size_t>(f)].translation;
    const float x = pa.x + (pb.x - pa.x) * s;
    const float y = pa.y + (pb.y - pa.y) * s;
    const float z = pa.z + (pb.z - pa.z) * s;
    const float dx = x - pf.x, dy = y - pf.y, dz = z - pf.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  bool Misses(float d) const { return d >= 0.001f; }
  std::array<std::uint8_t, 6> Key(int f) const {
    const Point3& p = samples[static_cast<std::size_t>(f)].translation;
    std::array<std::uint8_t, 6> k{};
    const float c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      const std::uint16_t code = PositionCode(c[i]);
      k[2 * i] = static_cast<std::uint8_t>(code & 0xFF);
      k[2 * i + 1] = static_cast<std::uint8_t>(code >> 8);
    }
    return k;
  }
};

struct Rotations {
  const std::vector<AnimationSample>& samples;
  float limit;
  float Deviation(int a, int b, int f) const {
    const float s = static_cast<float>(f - a) / static_cast<float>(b - a);
    const Quat r = mat4_oracle::Slerp(samples[static_cast<std::size_t>(a)].rotation,
                                      samples[static_cast<std::size_t>(b)].rotation, s);
    return mat4_oracle::RotationDifference(r, samples[static_cast<std::size_t>(f)].rotation);
  }
  bool Misses(float d) const { return d > limit; }
  std::array<std::uint8_t, 6> Key(int f) const {
    const Quat& q = samples[static_cast<std::size_t>(f)].rotation;
    std::array<std::uint8_t, 6> k{};
    const float c[3] = {q.x, q.y, q.z};
    for (int i = 0; i < 3; ++i) {
      const auto code = static_cast<std::uint16_t>(RotationComponent(c[i]));
      k[2 * i] = static_cast<std::uint8_t>(code & 0xFF);
      k[2 * i + 1] = static_cast<std::uint8_t>(code >> 8);
    }
    return k;
  }
};

// The segment check: the worst missing frame between the keys a and b (the first of equal
// ones) becomes a key, and both halves are checked again.
template <class Metric>
void CheckSegment(const Metric& metric, int a, int b, std::vector<bool>& key) {
  int worst = -1;
  float worstDeviation = 0.0f;
  for (int f = a + 1; f < b; ++f) {
    const float d = metric.Deviation(a, b, f);
    if (metric.Misses(d) && (worst < 0 || d > worstDeviation)) {
      worst = f;
      worstDeviation = d;
    }
  }
  if (worst < 0) return;
  key[static_cast<std::size_t>(worst)] = true;
  CheckSegment(metric, a, worst, key);
  CheckSegment(metric, worst, b, key);
}

template <class Metric>
Track Reduce(const Metric& metric, int frameCount) {
  // The walk. Frames are counted from the first frame: first = 0, last = frameCount − 1.
  const int last = frameCount - 1;
  std::vector<bool> key(static_cast<std::size_t>(frameCount), false);
  int lastKey = 0;
  for (int f = 0; f <= last; ++f) {
    if (f == 0 || f >= last - 1)
      key[static_cast<std::size_t>(f)] = true;
    else
      key[static_cast<std::size_t>(f)] = metric.Misses(metric.Deviation(lastKey, f + 1, f));
    if (key[static_cast<std::size_t>(f)]) lastKey = f;
  }
  // The check of every kept segment.
  std::vector<int> walked;
  for (int f = 0; f <= last; ++f)
    if (key[static_cast<std::size_t>(f)]) walked.push_back(f);
  for (std::size_t i = 1; i < walked.size(); ++i) CheckSegment(metric, walked[i - 1], walked[i], key);
  // Keys, key frames and the group index, frame by frame.
  Track t;
  for (int f = 0; f <= last; ++f) {
    const bool isKey = key[static_cast<std::size_t>(f)];
    if (isKey) {
      t.keys.push_back(metric.Key(f));
      t.keyFrames.push_back(t.frameCounter);
    }
    if (t.frameCounter % 8 == 0)
      t.groupIndex.push_back(static_cast<std::uint32_t>(t.keys.size()) - 1);
    else if (isKey)
      t.groupIndex[t.frameCounter / 8] |= 1u << (11 + t.frameCounter % 8);
    ++t.frameCounter;
  }
  return t;
}

}  // namespace

float Threshold(int quality, int subtreeHeight) {
  const float q[5] = {0.5f, 15.0f, 40.0f, 80.0f, 100.0f};
  return (2.35612488f / q[quality - 1]) * 0.0055555557f / static_cast<float>(subtreeHeight + 1);
}

Track ReducePositions(const std::vector<AnimationSample>& samples) {
  return Reduce(Positions{samples}, static_cast<int>(samples.size()));
}

Track ReduceRotations(const std::vector<AnimationSample>& samples, float threshold) {
  return Reduce(Rotations{samples, 1.0f - std::cos(threshold)}, static_cast<int>(samples.size()));
}

std::uint16_t PositionCode(float coordinate) {
  // 1. v = c × 1000 truncated toward zero. 2. v = 0 gives 0.
  const auto v = static_cast<std::int32_t>(std::trunc(coordinate * 1000.0f));
  if (v == 0) return 0;
  // 3. a = |v|; e = the index of its highest set bit; m = the 10 bits below it, left-aligned.
  const std::uint32_t a = v < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::uint32_t>(v);
  int e = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (a & (1u << bit)) e = bit;
  std::uint32_t m = 0;
  for (int k = 1; k <= 10; ++k) {
    const int bit = e - k;  // the k-th bit below the highest
    if (bit >= 0 && (a & (1u << bit))) m |= 1u << (10 - k);
  }
  // 4. code = sign × 32768 + e × 1024 + m.
  return static_cast<std::uint16_t>((v < 0 ? 32768u : 0u) + static_cast<std::uint32_t>(e) * 1024u + m);
}

std::int16_t RotationComponent(float component) {
  return static_cast<std::int16_t>(std::round(component * 32767.0f));
}

}  // namespace key_oracle
