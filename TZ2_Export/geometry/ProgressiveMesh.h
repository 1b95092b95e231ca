// ProgressiveMesh: one triangle mesh of skinned, textured vertices that can be reduced to any
// face count by replaying a collapse history.
//
// Filling: AddVertex welds a vertex onto the first existing one that matches it within 0.0001
// (position, normal, all ten texture coordinates) with an identical skin; AddVertexRaw always
// appends; both normalise the skin weights first. AddFace links three vertices; a face's
// geometry (normal, plane offset, area, interpolation frame), which only the history's costs
// read, is computed when the history's grouping starts (GroupAndLink). CopyFrom refills the
// mesh from another one, LimitWeights and RemapBones adjust the skin of every vertex.
//
// Reducing: the first SetFaceCount that needs a reduction builds the history once
// (BuildHistory): every position group is collapsed onto its cheapest neighbour, or removed, in
// order of cost (CollapseCost.cpp), each step leaving CollapseRecord and CornerChange records.
// The vertex and face arrays are then re-laid so that the live vertices and faces after any
// number of forward steps are a prefix of each array (the one removed last comes first), and
// SetFaceCount / StepForward / StepBack move along the history. Vertices never move: a step
// re-points face corners onto existing vertices.
//
// Invariants while the history is built: vertex and face array positions equal insertion
// indices (a destroyed object leaves a null slot instead of shifting the rest, which keeps
// "array order" = insertion order); neighbour and face lists live on representatives only and
// neighbours(a) are exactly the other representatives that share a face with a's group. The
// next vertex is taken from an indexed heap ordered by (cost, insertion index), which is the
// "cheapest, first in array order" choice of a linear scan. A refreshed cost enters the heap as
// a lower bound and is worked out only when that bound comes to the top (CheapestExact), which
// chooses as the scan over the worked-out costs would.
//
// Levels off one history: a history built down to a small target passes through exactly the
// state at which a history built for any larger target stops (the choice of the next vertex
// depends on the target only once the face count has reached it; before that both take the
// cheapest). Only the order of the live faces differs: a history lays out the faces live at its
// end in the order in which its tail (every remaining representative removed in array order)
// removes them. BuildHistory(targets) builds the history of the smallest target and, as it
// passes each larger target's state, records that state's step and the order that target's
// own tail would give; ReduceToLevel moves to the state and lists the faces in that order. The
// result is, face for face and corner for corner, what a separate mesh reduced with
// SetFaceCount(target, false) lays out.
//
// Ownership: the mesh owns every PmVertex and PmFace; accessors hand out borrowed pointers that
// stay valid until the next Clear, CopyFrom or history build. Insertion after the history is
// built is refused (kNoIndex / nullptr).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "TZ2_Export/geometry/CostQueue.h"
#include "TZ2_Export/geometry/FaceMath.h"
#include "TZ2_Export/geometry/ObjectPool.h"
#include "TZ2_Export/geometry/WeldGrid.h"
#include "collect/GrowArray.h"
#include "host/Point3.h"

class ProgressiveMesh;
struct PmFace;

inline constexpr int kPmUvChannels = 5;
inline constexpr int kPmMaxWeights = 4;
inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

struct PmVertex {
  ProgressiveMesh* owner = nullptr;
  Point3 position, normal;
  UvPair uv[kPmUvChannels];
  std::uint8_t bones[kPmMaxWeights] = {};
  float weights[kPmMaxWeights] = {};
  std::uint8_t weightCount = 0;
  std::uint32_t index = 0;  // insertion index; the re-layout keeps it
  float cost = 0.0f;
  PmVertex* target = nullptr;
  std::uint8_t representative = 1;
  std::uint32_t slot = 0;  // scratch of the cost computation: its place in a neighbour list
  GrowArray<PmVertex*> twins;       // rep: other group members; member: {its rep}
  GrowArray<PmVertex*> neighbours;  // reps sharing an edge with this group (reps only)
  GrowArray<PmFace*> faces;         // faces with a corner in this group (reps only)
};

// A face's material and detail marker, compared as a whole.
struct PmAttributes {
  std::uint16_t material = 0;
  std::uint16_t detailMarker = 0;
  bool operator==(const PmAttributes&) const = default;
};

struct PmFace {
  ProgressiveMesh* owner = nullptr;
  PmVertex* corners[3] = {};
  // The representatives of the corners' groups (ProgressiveMesh::Rep), kept while the history
  // is built so that the walks over a group's faces need not visit the corner vertices.
  PmVertex* groups[3] = {};
  Point3 normal;
  PmAttributes attributes;
  std::uint32_t index = 0;  // insertion index
  std::uint16_t mark = 0;   // scratch counter of the cost computation
  std::uint8_t flag = 0;
  // Its geometry (normal above, area, plane and frame), for the history's costs: computed by
  // GroupAndLink and kept up while the history is built, not before or after.
  float area = 0.0f;
  float planeOffset = 0.0f;  // normal · p + planeOffset = 0 on the face's plane
  UvFrame uv;                // the interpolation frame of its corners
};

#pragma pack(push, 1)
// One step (or part of a step) of the history. error: accumulated cost, or a marker.
struct CollapseRecord {
  float error;
  std::uint8_t vertexDelta;
  std::uint8_t faceDelta;
  std::uint8_t changeCount;
};
// One re-pointed corner; faces and vertices by insertion index.
struct CornerChange {
  std::uint32_t face;
  std::uint8_t corner;
  std::uint32_t oldVertex;
  std::uint32_t newVertex;
};
#pragma pack(pop)
static_assert(sizeof(CollapseRecord) == 7 && sizeof(CornerChange) == 13);

inline constexpr float kHistoryEnd = -1.0f;       // error of the terminal record
inline constexpr float kStepContinues = -2.0f;    // the step goes on in the next record
inline constexpr float kStepPastEnd = 1e30f;      // StepForward at the end of the history

// A plane through an open edge or a material seam, scratch of ComputeCost.
struct BoundaryPlane {
  Point3 normal;
  float offset;
  float area;
};

// A face's normal (FaceNormal of its corners), plane offset, area (Heron's formula) and
// interpolation frame, from its current corners.
void ComputeFaceGeometry(PmFace* f);

// Sum over the channels (all five, or the first `channels`) of the planar distance between two
// coordinate sets.
inline float UvDistance(const UvPair* a, const UvPair* b, int channels = kPmUvChannels) {
  float sum = 0.0f;
  for (int c = 0; c < channels; ++c) {
    const float du = a[c].u - b[c].u, dv = a[c].v - b[c].v;
    sum += std::sqrt(du * du + dv * dv);
  }
  return sum;
}

// True when identical skins: weight count, bone bytes and bit-identical weights for that count.
bool SameSkin(const PmVertex& a, const PmVertex& b);
bool SameSkin(std::uint8_t countA, const std::uint8_t* bonesA, const float* weightsA, std::uint8_t countB,
              const std::uint8_t* bonesB, const float* weightsB);

// Weight normalisation of a new vertex: drops weights below 2/255, one adjacent-swap pass
// (higher bone first), divides by the sum; repeats while weights were dropped.
void NormaliseNewWeights(std::uint8_t* bones, float* weights, std::uint8_t& count);

// The skin an inserted vertex gets: the first min(count, 4) bones and weights (0 for a missing
// array), normalised as above. The out arrays keep their entries past the new count.
void InsertSkin(const std::uint8_t* bones, const float* weights, std::uint8_t count, std::uint8_t* outBones,
                float* outWeights, std::uint8_t& outCount);
// LimitWeights and RemapBones on one skin.
void LimitSkin(std::uint8_t* bones, float* weights, std::uint8_t& count, std::uint8_t n);
void RemapSkin(std::uint8_t* bones, float* weights, std::uint8_t& count, const std::uint8_t* table);

class ProgressiveMesh {
 public:
  ProgressiveMesh() = default;
  virtual ~ProgressiveMesh();
  ProgressiveMesh(const ProgressiveMesh&) = delete;
  ProgressiveMesh& operator=(const ProgressiveMesh&) = delete;

  // uv: five (u, v) pairs, channel 0 first (null: all 0); bones / weights: weightCount entries
  // each (null: 0); weightCount above 4 is taken as 4.
  virtual std::uint32_t AddVertexRaw(const Point3& position, const Point3& normal,
                                     const UvPair* uv, const std::uint8_t* bones,
                                     const float* weights, std::uint8_t weightCount);
  // Null for a corner index outside the vertex array or after the history is built.
  virtual PmFace* AddFace(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                          PmAttributes attributes, std::uint8_t flag);
  virtual std::uint32_t AddVertex(const Point3& position, const Point3& normal,
                                  const UvPair* uv, const std::uint8_t* bones,
                                  const float* weights, std::uint8_t weightCount);
  // Reduces (or restores) the live mesh to at most `target` faces; returns the error of the
  // last step taken, or 0 when none was taken.
  virtual float SetFaceCount(std::uint32_t target, bool keepCollapsing);
  // The face count and the index count (three per face).
  virtual void FaceCounts(std::uint32_t& faces, std::uint32_t& indices) const;

  // Makes room for this many vertices and faces to be added.
  void Reserve(std::uint32_t vertices, std::uint32_t faces);
  void CopyFrom(const ProgressiveMesh& source);
  void LimitWeights(std::uint8_t n);
  // table: 255 bytes, bone b becomes table[b] (bone 255, "none", is kept).
  void RemapBones(const std::uint8_t* table);
  void Clear();

  void BuildHistory(std::uint32_t target, bool keepCollapsing);
  // Builds the history for several reductions at once (see above); nothing when the history
  // is built already. Level i is targets[i].
  void BuildHistory(const std::vector<std::uint32_t>& targets);
  // The number of levels the last BuildHistory(targets) recorded.
  std::size_t LevelCount() const { return levels_.size(); }
  // Moves to level i's state and returns its live faces in the order a history built for its
  // target alone lays them out (the pointers stay valid until the next Clear or CopyFrom).
  std::vector<const PmFace*> ReduceToLevel(std::size_t level);
  // The live faces in array order.
  std::vector<const PmFace*> LiveFaces() const;
  float StepForward();
  float StepBack();

  // Steps of BuildHistory, public so that each can be inspected on its own (CollapseCost.cpp).
  // They change the mesh's adjacency state: a mesh on which they were called directly is for
  // inspection only and is not reduced with SetFaceCount afterwards.
  void GroupAndLink();
  void ComputeScale();
  void RemoveDegenerateFaces();
  void ComputeCost(PmVertex* v);
  // The cost of collapsing v onto its neighbour u, with the boundary planes of the last
  // ComputeCost(v): geometric + texture + boundary + flip terms.
  float CandidateCost(PmVertex* v, PmVertex* u);
  float UvCost(const PmVertex* x, const PmVertex* u);
  bool Flips(const PmFace* f, const PmVertex* v, const PmVertex* u) const;
  void Collapse(PmVertex* v, PmVertex* u, float accumulated);
  void AppendRecord(float error, std::uint32_t vertexDelta, std::uint32_t faceDelta,
                    std::uint32_t changeCount);

  // Read access.
  std::uint32_t VertexCount() const { return vertices_.Count(); }
  std::uint32_t FaceCount() const { return faces_.Count(); }
  std::uint32_t LiveVertexCount() const { return liveVertexCount_; }
  std::uint32_t LiveFaceCount() const { return liveFaceCount_; }
  // Slot i of the arrays; null for a slot emptied while the history is being built.
  PmVertex* Vertex(std::uint32_t i) const { return vertices_[i]; }
  PmFace* Face(std::uint32_t i) const { return faces_[i]; }
  bool Built() const { return built_; }
  float Scale() const { return scale_; }
  const GrowArray<CollapseRecord>& History() const { return history_; }
  const GrowArray<CornerChange>& Changes() const { return changes_; }
  const GrowArray<std::uint32_t>& RemovedFaces() const { return removedFaces_; }
  const GrowArray<std::uint32_t>& RemovedVertices() const { return removedVertices_; }
  const GrowArray<BoundaryPlane>& BoundaryPlanes() const { return boundaryPlanes_; }
  std::uint32_t HistoryPosition() const { return historyPosition_; }

  // rep(x): x itself for a representative, else its group's representative.
  static PmVertex* Rep(PmVertex* x) { return x->representative ? x : x->twins[0]; }
  static const PmVertex* Rep(const PmVertex* x) { return x->representative ? x : x->twins[0]; }

 private:
  PmVertex MakeVertex(const Point3& position, const Point3& normal, const UvPair* uv,
                      const std::uint8_t* bones, const float* weights, std::uint8_t weightCount);
  std::uint32_t AppendVertex(PmVertex* v);
  PmFace* AppendFace(PmVertex* a, PmVertex* b, PmVertex* c, PmAttributes attributes,
                     std::uint8_t flag, std::uint32_t index);
  void ComputeCostsAndQueue();
  void RecordLevelsReached();
  void CountUvChannels();
  std::vector<std::uint32_t> TailOrder() const;
  // What the re-layout after the history needs of the vertices and faces as they were before.
  struct SavedVertex {
    Point3 position, normal;
    UvPair uv[kPmUvChannels];
    std::uint8_t bones[kPmMaxWeights];
    float weights[kPmMaxWeights];
    std::uint8_t weightCount;
    std::uint32_t index;
  };
  struct SavedFace {
    PmAttributes attributes;
    std::uint8_t flag;
    std::uint32_t index;
  };
  void ReLayArrays(const std::vector<SavedVertex>& savedVertices,
                   const std::vector<std::uint32_t>& savedCorners,
                   const std::vector<SavedFace>& savedFaces);
  std::uint32_t PositionOf(const PmVertex* v) const;
  // Deletes every face and vertex still in the arrays (the arrays keep their slots).
  void DeleteObjects();

  // CollapseCost.cpp.
  void RefreshCost(PmVertex* v);
  void RefreshIfChanged(PmVertex* v);
  void RepointCorner(PmFace* f, PmVertex* v, PmVertex* u);
  void DestroyFace(PmFace* f);
  void DestroyVertex(PmVertex* x);
  void DropIfUnlinked(PmVertex* a, PmVertex* b);
  // One face around a representative v, with what the cost computation asks of it for every
  // candidate: the representatives of its corners, the first corner in v's group (-1 for
  // none), the distinct representatives other than v in corner order, and whether an earlier
  // face of the ring has the same two others (a repeated edge pair).
  // A face of v belongs to the edge (v, u) exactly when a corner lies in u's group, since a
  // group's face list holds exactly its faces.
  struct RingFace {
    PmFace* face;
    PmVertex* rep[3];
    int slot;
    PmVertex* other[2];
    bool pairBefore;
    bool Touches(const PmVertex* g) const { return rep[0] == g || rep[1] == g || rep[2] == g; }
    // The first corner representative that is neither v nor u (u is not v), or null.
    PmVertex* Third(const PmVertex* u) const { return other[0] != u ? other[0] : other[1]; }
  };
  static void BuildRing(PmVertex* v, std::vector<RingFace>& ring);
  void AddBoundaryPlanes(PmVertex* v, const std::vector<RingFace>& ring);
  // A candidate's cheap terms, their sum (a lower bound of its cost), and its place in the
  // representative's neighbour list.
  struct Candidate {
    float geometric;
    float boundary;
    float bound;
    std::uint32_t neighbour;
  };
  // The best cost so far, and whether a candidate that ties it wins (it comes first in the
  // neighbour list); a cost beats it when lower, or equal and ties win.
  struct Contest {
    float best;
    bool tieWins;
    bool Beaten(float cost) const { return cost < best || (tieWins && cost == best); }
  };
  Candidate PlaneTerms(const PmVertex* u, const std::vector<RingFace>& ring) const;
  // The planes of v's faces into facePlanes_; then the geometric terms (and, unless boundary
  // is null, the boundary terms) of the four candidates from `first` on in v's neighbour list
  // (lanes past its end repeat the last candidate): PlaneTerms' terms, operation for operation.
  void GatherFacePlanes(const PmVertex* v);
  void PlaneLanes(const PmVertex* v, std::uint32_t first, float* geometric, float* boundary) const;
  void OrderCandidates(const PmVertex* v);
  // A lower bound of v's cost (ComputeCost): the least geometric term of its candidates, at
  // most the cost of no candidate. Every term of a cost is at least 0 and float addition is
  // monotonic, so the cost of every candidate is at least its geometric term.
  float CostBound(const PmVertex* v);
  // The representative to collapse next: the top of the queue once the top's cost is exact.
  std::uint32_t CheapestExact();
  // Exact costs for every representative whose queue entry is a bound.
  void SettleCosts();
  float CompleteCost(PmVertex* v, PmVertex* u, const std::vector<RingFace>& ring, const Candidate& c,
                     const Contest& contest) const;
  // A candidate's cost with its texture term summed only in part: the texture of the groups
  // done and the flip term; With(sum) adds the sum of the group under way. A lower bound of
  // the full cost.
  struct PartialCost {
    const Candidate& candidate;
    float flip;
    float texture;
    const Contest& contest;
    float With(float sum) const { return candidate.geometric + (texture + sum) + candidate.boundary + flip; }
  };
  // Adds to `sum`, face by face in ring order, the texture term of x's faces (those with a
  // corner x that do not touch u). With `partial`, stops and returns false as soon as the
  // cost so far cannot beat its contest.
  bool RingUvCost(const PmVertex* x, const PmVertex* u, const std::vector<RingFace>& ring, float& sum,
                  const PartialCost* partial) const;
  static bool FlipsAt(const RingFace& r, const Point3& q);

  float scale_ = 0.0f;
  std::uint32_t changePosition_ = 0;
  std::uint32_t historyPosition_ = 0;
  GrowArray<std::uint32_t> removedFaces_;
  GrowArray<std::uint32_t> removedVertices_;
  GrowArray<CornerChange> changes_;
  GrowArray<CollapseRecord> history_;
  GrowArray<PmVertex*> dirtyVertices_;
  GrowArray<BoundaryPlane> boundaryPlanes_;
  bool built_ = false;
  std::uint32_t liveVertexCount_ = 0;
  std::uint32_t liveFaceCount_ = 0;
  // A reduction read off the history: its target, the history position of its state and
  // its live faces (insertion indices) in the order of its own layout.
  struct LevelState {
    std::uint32_t target = 0;
    std::uint32_t historyPosition = 0;
    bool reached = false;
    std::vector<std::uint32_t> faces;
  };
  std::vector<LevelState> levels_;
  std::vector<std::uint32_t> vertexMap_;
  std::vector<std::uint32_t> faceMap_;
  GrowArray<PmFace*> faces_;
  GrowArray<PmVertex*> vertices_;
  // Storage of the faces and vertices; Clear deletes every object and frees it.
  ObjectPool<PmFace> facePool_;
  ObjectPool<PmVertex> vertexPool_;

  // Build-time bookkeeping: objects still in the arrays, the cost heap of representatives.
  bool building_ = false;
  std::uint32_t presentVertices_ = 0;
  std::uint32_t presentFaces_ = 0;
  CostQueue queue_;
  std::vector<RingFace> ring_;  // scratch of ComputeCost
  std::vector<Candidate> candidates_;  // scratch of ComputeCost
  // The planes of the ring's faces (normal, offset, area), side by side, scratch of
  // OrderCandidates.
  struct FacePlane {
    float x, y, z, offset, area;
  };
  std::vector<FacePlane> facePlanes_;
  // The counted faces of one edge (v, u) of the representative whose cost is computed.
  struct EdgeFaces {
    std::uint32_t counted = 0;
    bool seam = false;
    const PmFace* last = nullptr;
    PmAttributes first;
  };
  std::vector<EdgeFaces> edges_;  // scratch of ComputeCost, by neighbour slot
  // The texture channels the costs compare: those after the last channel with a coordinate
  // other than 0 in some vertex add exactly 0 to every distance, so they are left out.
  int uvChannels_ = kPmUvChannels;
  // Per insertion index: the collapse whose neighbourhood change the vertex's cost has not
  // been recomputed for yet (0: none).
  std::vector<std::uint32_t> stale_;
  std::uint32_t collapses_ = 0;
  // Per insertion index: 1 when the queue holds a lower bound of the vertex's cost (CostBound)
  // rather than the cost. A cost is worked out only when its bound comes to the top: an entry
  // that is not the cheapest by its bound is not the cheapest by its cost either, and most
  // costs would be recomputed, after a later collapse nearby, before they are ever the least.
  std::vector<std::uint8_t> bounded_;
  // Positions of every inserted vertex, for welding and position grouping.
  WeldGrid grid_;
};
