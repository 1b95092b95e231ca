// The scene's level-of-detail distance properties: names, reading over defaults, writing.
#include "TZ2_Export/shell/LodDistanceProperties.h"

#include <cmath>

#include "TZ2_Export/shell/SceneProperties.h"

namespace tz2 {

std::wstring LodDistancePropertyName(int index) { return L"LODDistance" + std::to_wstring(index + 2); }

void RaiseToNonDecreasing(float d[kLodDistanceCount]) {
  for (int i = 1; i < kLodDistanceCount; ++i)
    if (d[i] < d[i - 1]) d[i] = d[i - 1];
}

void ReadSceneLodDistances(float d[kLodDistanceCount], const float defaults[kLodDistanceCount], Interface* host) {
  for (int i = 0; i < kLodDistanceCount; ++i) {
    d[i] = defaults[i];
    // A value that is not a finite number counts as absent: the default stands.
    if (auto v = GetSceneFloat(host, LodDistancePropertyName(i).c_str()); v && std::isfinite(*v)) d[i] = *v;
  }
  RaiseToNonDecreasing(d);
}

void WriteSceneLodDistances(const float d[kLodDistanceCount], Interface* host) {
  for (int i = 0; i < kLodDistanceCount; ++i) SetSceneFloat(host, LodDistancePropertyName(i).c_str(), d[i]);
}

}  // namespace tz2
