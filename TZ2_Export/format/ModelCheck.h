// ModelCheck: the rules a sound TZ2 file keeps beyond what the reader needs to decode it.
//
// The reader (Tz2Reader) already refuses a file whose offsets, counts, sizes or animation
// index arrays do not fit together (bone parents that do not precede their bone, key frames
// out of order or past the range, a group index that disagrees with the key frames). A file
// it reads can still be wrong in meaning: this pass looks at the decoded values and returns
// one line per problem, "section: element: problem, with the values". An empty list means
// the file is sound.
//
// The rules, one function each:
//   header numbers   the bounding box, field of view and LOD distances are finite numbers
//   mesh ranges      every batch's vertex range lies within its vertices, every vertex index
//                    of the base level and of each LOD entry lies below its entry's range
//   palettes         palette counts of at most 25, the vertices' palette slots below the
//                    count, the palette's bones below the animation section's bone count
//   vertex numbers   positions, weights, normals and texture coordinates are finite, and so
//                    are the hit mesh, collision box, camera and bind matrix values
//   weights          every stored weight within [0, 1], the stored ones summing to at most 1
//   bounds           every mesh vertex inside the header's bounding box
//   levels           the header's level count matches the mesh section's, and the triangle
//                    count never grows from one LOD to the next
//   references       bone parts and part roots within the parts section, hit mesh bones
//                    below the bone count
// A rule that finds very many problems reports the first kMaxLinesPerRule and one line with
// the number of the others.
#pragma once

#include <string>
#include <vector>

#include "TZ2_Export/format/Tz2Reader.h"

namespace tz2 {

inline constexpr std::size_t kMaxLinesPerRule = 50;

// Every problem of a file the reader accepted, in the order of the rules above.
std::vector<std::string> CheckModel(const Tz2File& file);
// The rules a file's geometry must keep before it can be drawn (mesh ranges, palettes,
// numbers and weights): what a converter needs.
std::vector<std::string> CheckGeometry(const Tz2File& file);

}  // namespace tz2
