// KeyReductionOracle: a plain, literal reduction of one bone's samples to its position and
// rotation tracks, the reference the tests compare the fast KeyReduction with.
//
// It follows the description step by step: the walk over the frames (a frame is a key when it
// is the first or one of the last two, or when the interpolation from the last key L towards
// f + 1 at s = (f − L) ÷ (f − L + 1) misses it: linearly by 0.001 or more for translations,
// spherically by more than 1 − cos θ for rotations); then the system's check of every kept
// segment (the frame of a segment that misses its own interpolation most becomes a key and both
// halves are checked again, recursively); then the keys, key frames and group index kept frame
// by frame as the description's index upkeep says, and the key codes computed bit by bit. The
// slerp and the rotation difference are the literal ones of Mat4Oracle.h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "TZ2_Export/skeleton/KeyReduction.h"

namespace key_oracle {

struct Track {
  std::vector<std::array<std::uint8_t, 6>> keys;
  std::vector<std::uint32_t> groupIndex;  // 19-bit elements
  std::vector<std::uint32_t> keyFrames;   // 12-bit elements
  std::uint16_t frameCounter = 0;
};

// θ = (2.35612488 ÷ Q) × 0.0055555557 ÷ (height + 1), Q = 0.5, 15, 40, 80, 100 for quality 1 .. 5.
float Threshold(int quality, int subtreeHeight);

Track ReducePositions(const std::vector<tz2::AnimationSample>& samples);
Track ReduceRotations(const std::vector<tz2::AnimationSample>& samples, float threshold);

std::uint16_t PositionCode(float coordinate);
std::int16_t RotationComponent(float component);

}  // namespace key_oracle
