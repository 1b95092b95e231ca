// ModelCheck: the meaning rules over a decoded TZ2 file (see ModelCheck.h), one function per
// rule family, each adding its lines through a Rule that keeps at most kMaxLinesPerRule.
#include "TZ2_Export/format/ModelCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tz2 {
namespace {

// Tolerance shared by the range and sum checks in CheckWeights: a stored weight of 1.00005 or
// -0.00005 passes, while 1.0002 is reported.
constexpr float kWeightSlack = 0.0001f;  // the writer stores weights as rounded floats

// One rule's lines: the first kMaxLinesPerRule problems, then a count of the rest.
class Rule {
 public:
  // Keeps a reference to `out`, which must outlive the Rule, and a raw pointer to `section`, which
  // every caller here passes as a string literal.
  Rule(std::vector<std::string>& out, const char* section) : out_(out), section_(section) {}
  // The overflow count is appended when the Rule goes out of scope, so it lands after that Rule's
  // shown lines and before the lines of any Rule created later.
  ~Rule() {
    if (hidden_ > 0)
      out_.push_back(std::string(section_) + ": " + std::to_string(hidden_) + " more problem(s) of this kind");
  }
  // A copy would keep its own counts and write a second overflow line from its own destructor.
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  void Add(const std::string& element, const std::string& problem) {
    // After 50 shown lines only the count grows: 53 problems give 50 lines plus "meshes: 3 more
    // problem(s) of this kind".
    if (shown_ == kMaxLinesPerRule) {
      ++hidden_;
      return;
    }
    ++shown_;
    out_.push_back(std::string(section_) + ": " + element + ": " + problem);
  }

 private:
  std::vector<std::string>& out_;
  const char* section_;
  std::size_t shown_ = 0, hidden_ = 0;
};

// Default stream formatting keeps six significant digits, so 1.0000001 prints as "1"; non-finite
// values print as the stream spells them.
std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Joins the first n values with commas, e.g. {1, 2.5, 3} gives "(1, 2.5, 3)".
std::string Vec(const float* v, int n) {
  std::string s = "(";
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + Num(v[i]);
  return s + ")";
}

// True when n is 0.
bool AllFinite(const float* v, int n) {
  return std::all_of(v, v + n, [](float x) { return std::isfinite(x); });
}

std::string BatchLabel(std::size_t b) { return "batch " + std::to_string(b); }
// LOD numbers passed in here are 1-based because level 0 is the batch itself: LodLabel(2, 1) gives
// "batch 2, LOD 1".
std::string LodLabel(std::size_t b, std::size_t lod) { return BatchLabel(b) + ", LOD " + std::to_string(lod); }

// The number of weights a vertex of the batch's skin class carries.
int WeightsOf(const MeshBaseBatch& b) { return b.skinClass / 2 + 1; }

// Only checks that the header numbers are finite; the vertices are compared with the bounding box
// in CheckBounds.
void CheckHeaderNumbers(const ModelHeader& h, std::vector<std::string>& out) {
  Rule rule(out, "header");
  if (!AllFinite(h.boundsMin, 3) || !AllFinite(h.boundsMax, 3))
    rule.Add("bounding box", "not finite numbers: " + Vec(h.boundsMin, 3) + " - " + Vec(h.boundsMax, 3));
  if (!std::isfinite(h.fov)) rule.Add("field of view", "not a finite number: " + Num(h.fov));
  // Entries 0 to 4 are labelled "LOD distance 1" to "LOD distance 5", and entry 5 is the culling
  // distance.
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(h.lodDistances[i]))
      rule.Add(i < 5 ? "LOD distance " + std::to_string(i + 1) : std::string("culling distance"),
               "not a finite number: " + Num(h.lodDistances[i]));
}

// Indices of one triangle list against the range its entry declares.
void CheckIndices(Rule& rule, const std::string& label, const std::vector<std::uint16_t>& indices,
                  std::uint16_t range) {
  // Every offending index gives its own line, so one triangle with two bad indices gives two
  // lines; index 7 falls in triangle 2, and a range of 0 makes every index fail.
  for (std::size_t k = 0; k < indices.size(); ++k)
    if (indices[k] >= range)
      rule.Add(label + ", triangle " + std::to_string(k / 3),
               "vertex index " + std::to_string(indices[k]) + " is not below the vertex range " + std::to_string(range));
}

// One Rule serves all batches and all their LOD entries, so the cap of 50 lines is shared across
// them.
void CheckMeshRanges(const MeshSection& m, std::vector<std::string>& out) {
  Rule rule(out, "meshes");
  for (std::size_t b = 0; b < m.batches.size(); ++b) {
    const MeshBaseBatch& batch = m.batches[b];
    const std::size_t vertices = batch.vertices.size();
    // Indices are compared with the declared range, not the vertex count, so a range above the
    // count is reported once here and not once per index.
    if (batch.header.vertexRange > vertices)
      rule.Add(BatchLabel(b), "vertex range " + std::to_string(batch.header.vertexRange) + " exceeds its " +
                                  std::to_string(vertices) + " vertices");
    CheckIndices(rule, BatchLabel(b), batch.indices, batch.header.vertexRange);
    for (std::size_t l = 0; l < batch.levels.size(); ++l) {
      const MeshEntry& e = batch.levels[l];
      const std::string label = LodLabel(b, l + 1);
      if (e.header.vertexRange > vertices)
        rule.Add(label, "vertex range " + std::to_string(e.header.vertexRange) + " exceeds the batch's " +
                            std::to_string(vertices) + " vertices");
      // LOD entries index the base batch's vertices, which is why their ranges are compared with
      // the batch's vertex count above.
      if (e.header.vertexCount != 0)
        rule.Add(label, "vertex count " + std::to_string(e.header.vertexCount) + " (a LOD entry stores none)");
      CheckIndices(rule, label, e.indices, e.header.vertexRange);
    }
  }
}

// A count above the limit returns before the slot loop, so palette slots are read only for counts
// within it.
void CheckPaletteBones(Rule& rule, const std::string& label, const BatchHeader& h, const AnimationSection& a) {
  if (h.paletteCount > kMaxPalette) {
    rule.Add(label, "palette count " + std::to_string(h.paletteCount) + " is above " + std::to_string(kMaxPalette));
    return;
  }
  if (!a.decoded) return;  // without animation every vertex follows bone 0 and there is no bone list
  for (int s = 0; s < h.paletteCount; ++s)
    if (h.palette[s] >= a.bones.size())
      rule.Add(label, "palette slot " + std::to_string(s) + " holds bone " + std::to_string(h.palette[s]) +
                          ", not below the bone count " + std::to_string(a.bones.size()));
}

// Palette counts and bones are checked for the base batch and each LOD header, but each vertex's
// slots are checked only against the base batch's palette count.
void CheckPalettes(const MeshSection& m, const AnimationSection& a, std::vector<std::string>& out) {
  Rule rule(out, "meshes");
  for (std::size_t b = 0; b < m.batches.size(); ++b) {
    const MeshBaseBatch& batch = m.batches[b];
    CheckPaletteBones(rule, BatchLabel(b), batch.header, a);
    for (std::size_t l = 0; l < batch.levels.size(); ++l) CheckPaletteBones(rule, LodLabel(b, l + 1), batch.levels[l].header, a);
    // Only the slots the skin class uses are checked: skin class 4 gives 3 weights (slots 0 to 2),
    // and classes 0 and 1 both give 1 (slot 0).
    const int w = WeightsOf(batch);
    for (std::size_t v = 0; v < batch.vertices.size(); ++v)
      for (int s = 0; s < w; ++s)
        if (batch.vertices[v].bones[s] >= batch.header.paletteCount)
          rule.Add(BatchLabel(b) + ", vertex " + std::to_string(v),
                   "palette slot " + std::to_string(batch.vertices[v].bones[s]) + " is not below the palette count " +
                       std::to_string(batch.header.paletteCount));
  }
}

// Each block has its own Rule inside braces, so each section gets its own cap of 50 lines, and its
// overflow line is written before the next section's lines begin.
void CheckVertexNumbers(const Tz2File& f, std::vector<std::string>& out) {
  {
    Rule rule(out, "meshes");
    for (std::size_t b = 0; b < f.meshes.batches.size(); ++b) {
      const MeshBaseBatch& batch = f.meshes.batches[b];
      for (std::size_t i = 0; i < batch.vertices.size(); ++i) {
        const MeshVertex& v = batch.vertices[i];
        const std::string label = BatchLabel(b) + ", vertex " + std::to_string(i);
        if (!AllFinite(v.position, 3)) rule.Add(label, "position " + Vec(v.position, 3) + " is not finite");
        if (!AllFinite(v.normal, 3)) rule.Add(label, "normal " + Vec(v.normal, 3) + " is not finite");
        // All three weight entries are checked whatever the skin class, and the texture
        // coordinates are read as four floats starting at uv[0][0].
        if (!AllFinite(v.weights, 3)) rule.Add(label, "weights " + Vec(v.weights, 3) + " are not finite");
        if (!AllFinite(&v.uv[0][0], 4)) rule.Add(label, "texture coordinates " + Vec(&v.uv[0][0], 4) + " are not finite");
      }
    }
  }
  {
    Rule rule(out, "animation");
    for (std::size_t i = 0; i < f.animation.bones.size(); ++i) {
      const AnimationBone& b = f.animation.bones[i];
      if (!AllFinite(b.bind, 16) || !AllFinite(b.inverseBind, 16))
        rule.Add("bone " + std::to_string(i) + " '" + b.name + "'", "bind matrices hold numbers that are not finite");
    }
  }
  {
    Rule rule(out, "camera ports");
    for (std::size_t i = 0; i < f.camera.positions.size(); ++i)
      if (!AllFinite(f.camera.positions[i].data(), 3))
        rule.Add("frame " + std::to_string(i), "position " + Vec(f.camera.positions[i].data(), 3) + " is not finite");
    for (std::size_t i = 0; i < f.camera.rotations.size(); ++i)
      if (!AllFinite(f.camera.rotations[i].data(), 3))
        rule.Add("frame " + std::to_string(i), "rotation " + Vec(f.camera.rotations[i].data(), 3) + " is not finite");
  }
  {
    Rule rule(out, "hit meshes");
    for (std::size_t m = 0; m < f.hitMeshes.size(); ++m) {
      const std::vector<float>& p = f.hitMeshes[m].positions;
      // Positions are read in groups of three; a trailing group of one or two floats is skipped.
      // Writing the test as v + 2 < size avoids the unsigned underflow that size - 2 would cause
      // for sizes below 2.
      for (std::size_t v = 0; v + 2 < p.size(); v += 3)
        if (!AllFinite(&p[v], 3))
          rule.Add("mesh " + std::to_string(m) + ", vertex " + std::to_string(v / 3), "position " + Vec(&p[v], 3) + " is not finite");
    }
  }
  {
    Rule rule(out, "collision boxes");
    for (std::size_t i = 0; i < f.collisionBoxes.size(); ++i) {
      const CollisionBox& box = f.collisionBoxes[i];
      const std::string label = "box " + std::to_string(i);
      if (!AllFinite(box.halfExtents, 3)) rule.Add(label, "half extents " + Vec(box.halfExtents, 3) + " are not finite");
      for (std::size_t k = 0; k < box.frames.size(); ++k)
        if (!AllFinite(box.frames[k].translation, 3) || !AllFinite(box.frames[k].rotation, 4))
          rule.Add(label + ", frame " + std::to_string(k),
                   "position " + Vec(box.frames[k].translation, 3) + " or rotation " + Vec(box.frames[k].rotation, 4) +
                       " is not finite");
    }
  }
}

// Only the stored weights are checked: skin class 4 gives 3 weights, 2 of them stored, so
// weights[0] and weights[1] must each lie in [0, 1] and sum to at most 1.0001. Skin classes 0 and
// 1 store none, so their vertices are not checked.
void CheckWeights(const MeshSection& m, std::vector<std::string>& out) {
  Rule rule(out, "meshes");
  for (std::size_t b = 0; b < m.batches.size(); ++b) {
    const MeshBaseBatch& batch = m.batches[b];
    const int stored = WeightsOf(batch) - 1;  // the last weight is 1 − the stored ones
    for (std::size_t i = 0; i < batch.vertices.size(); ++i) {
      const MeshVertex& v = batch.vertices[i];
      // Skipping these vertices keeps a non-finite weight from also showing up as a range or sum
      // problem.
      if (!AllFinite(v.weights, 3)) continue;  // reported with the numbers
      const std::string label = BatchLabel(b) + ", vertex " + std::to_string(i);
      float sum = 0.0f;
      for (int k = 0; k < stored; ++k) {
        sum += v.weights[k];
        if (v.weights[k] < -kWeightSlack || v.weights[k] > 1.0f + kWeightSlack)
          rule.Add(label, "weight " + std::to_string(k) + " is " + Num(v.weights[k]) + ", outside [0, 1]");
      }
      // A sum above 1 would leave the derived last weight negative.
      if (sum > 1.0f + kWeightSlack) rule.Add(label, "stored weights sum to " + Num(sum) + ", above 1");
    }
  }
}

// The slack grows with the model's size: the largest coordinate magnitude, never below 1, times
// 0.0001. Bounds reaching 500 give a slack of 0.05, and small models still get 0.0001.
void CheckBounds(const Tz2File& f, std::vector<std::string>& out) {
  Rule rule(out, "meshes");
  const ModelHeader& h = f.header;
  // The Rule already exists here, but it adds no line on this early return because nothing was
  // added to it.
  if (!AllFinite(h.boundsMin, 3) || !AllFinite(h.boundsMax, 3)) return;  // reported with the header
  float extent = 1.0f;
  for (int a = 0; a < 3; ++a) extent = std::max({extent, std::fabs(h.boundsMin[a]), std::fabs(h.boundsMax[a])});
  const float slack = extent * 0.0001f;
  for (std::size_t b = 0; b < f.meshes.batches.size(); ++b) {
    const MeshBaseBatch& batch = f.meshes.batches[b];
    for (std::size_t i = 0; i < batch.vertices.size(); ++i) {
      const float* p = batch.vertices[i].position;
      // Non-finite positions are left to CheckVertexNumbers.
      if (!AllFinite(p, 3)) continue;
      bool inside = true;
      for (int a = 0; a < 3; ++a) inside &= p[a] >= h.boundsMin[a] - slack && p[a] <= h.boundsMax[a] + slack;
      if (!inside)
        rule.Add(BatchLabel(b) + ", vertex " + std::to_string(i),
                 "position " + Vec(p, 3) + " lies outside the bounding box " + Vec(h.boundsMin, 3) + " - " +
                     Vec(h.boundsMax, 3));
    }
  }
}

// A header level count of 0 skips this whole rule. Otherwise the count includes the base: a count
// of 3 expects 2 LODs after the base.
void CheckLevels(const Tz2File& f, std::vector<std::string>& out) {
  Rule rule(out, "meshes");
  const MeshSection& m = f.meshes;
  if (f.header.meshLevelCount == 0) return;
  if (m.levelsAfterBase + 1u != f.header.meshLevelCount)
    rule.Add("section header", std::to_string(m.levelsAfterBase) + " LOD(s) after the base, but the header counts " +
                                   std::to_string(f.header.meshLevelCount) + " levels in all");
  std::size_t previous = 0;
  // The loop runs over the mesh section's own level count even when the header disagrees, so both
  // problems can be reported together.
  for (std::size_t l = 0; l <= m.levelsAfterBase; ++l) {
    std::size_t triangles = 0;
    for (const MeshBaseBatch& b : m.batches)
      triangles += l == 0 ? b.indices.size() / 3 : l <= b.levels.size() ? b.levels[l - 1].indices.size() / 3 : 0;
    if (l > 0 && triangles > previous)
      rule.Add("LOD " + std::to_string(l), std::to_string(triangles) + " triangles, more than LOD " +
                                               std::to_string(l - 1) + "'s " + std::to_string(previous));
    previous = triangles;
  }
}

// The animation Rule sits inside braces, so its overflow line comes before any hit mesh lines.
void CheckReferences(const Tz2File& f, std::vector<std::string>& out) {
  {
    Rule rule(out, "animation");
    const std::size_t parts = f.parts.size();
    for (std::size_t i = 0; i < f.animation.bones.size(); ++i) {
      const AnimationBone& b = f.animation.bones[i];
      const std::string label = "bone " + std::to_string(i) + " '" + b.name + "'";
      // 0xFF: the bone's group node was not among the exported groups.
      if (b.part != 0xFF && b.part >= parts)
        rule.Add(label, "part " + std::to_string(b.part) + " is not below the parts section's count " + std::to_string(parts));
      // The part root must be 0xFF or equal the bone's own part. The comparison with the part
      // holds even when the part itself is 0xFF.
      if (b.partRoot != 0xFF && b.partRoot != b.part)
        rule.Add(label, "part root " + std::to_string(b.partRoot) + " is neither 255 nor its part " + std::to_string(b.part));
    }
  }
  Rule rule(out, "hit meshes");
  const std::size_t bones = f.animation.bones.size();
  for (std::size_t m = 0; m < f.hitMeshes.size(); ++m) {
    const std::uint16_t bone = f.hitMeshes[m].bone;
    // 0xFFFF is exempt from the bone bound, just as 0xFF is exempt from the part bound above.
    if (bone != 0xFFFF && bone >= bones)
      rule.Add("mesh " + std::to_string(m), "bone " + std::to_string(bone) + " is not below the bone count " + std::to_string(bones));
  }
}

}  // namespace

// The lines come grouped by rule in this order, not by section, so "meshes" lines from different
// rules are interleaved with lines from other sections. Each call gets a fresh list, and an empty
// list means no rule found a problem.
std::vector<std::string> CheckModel(const Tz2File& file) {
  std::vector<std::string> out;
  CheckHeaderNumbers(file.header, out);
  CheckMeshRanges(file.meshes, out);
  CheckPalettes(file.meshes, file.animation, out);
  CheckVertexNumbers(file, out);
  CheckWeights(file.meshes, out);
  CheckBounds(file, out);
  CheckLevels(file, out);
  CheckReferences(file, out);
  return out;
}

// Runs the same functions as CheckModel, minus the header, bounds, level and reference rules, so
// its lines match the corresponding lines of CheckModel for the same file.
std::vector<std::string> CheckGeometry(const Tz2File& file) {
  std::vector<std::string> out;
  CheckMeshRanges(file.meshes, out);
  CheckPalettes(file.meshes, file.animation, out);
  CheckVertexNumbers(file, out);
  CheckWeights(file.meshes, out);
  return out;
}

}  // namespace tz2
