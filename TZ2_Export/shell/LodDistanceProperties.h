// The six level-of-detail distances as the scene keeps them: the custom file properties
// LODDistance2 to LODDistance7 (VT_R4, user-defined set); entries 0 to 4 switch to levels 2
// to 6, entry 5 is the culling distance. Whoever reads them starts from its own defaults
// (the exporter's culling default is 15000, the object properties tool shows 20000), takes
// each property stored as VT_R4, and raises every entry that is smaller than the one before
// it, so the distances never decrease.
#pragma once

#include <string>

class Interface;

namespace tz2 {

inline constexpr int kLodDistanceCount = 6;

// "LODDistance2" for entry 0 ... "LODDistance7" for entry 5.
std::wstring LodDistancePropertyName(int index);
// Raises each entry smaller than the one before it to that one (entries 1 to 5 in order).
void RaiseToNonDecreasing(float distances[kLodDistanceCount]);
// The defaults, each replaced by its property when that is stored as VT_R4, then raised.
void ReadSceneLodDistances(float distances[kLodDistanceCount], const float defaults[kLodDistanceCount],
                           Interface* host);
// Adds or replaces the six properties as VT_R4.
void WriteSceneLodDistances(const float distances[kLodDistanceCount], Interface* host);

}  // namespace tz2
