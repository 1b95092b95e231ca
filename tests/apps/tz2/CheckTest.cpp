// tz2 check end to end: a sound file exported by the staged tz2 is reported sound; the same
// file with exactly one field damaged (at an offset worked out from the file's layout) gets
// exactly one problem line naming what is wrong, and exit status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "TZ2_Export/format/Tz2Reader.h"
#include "host/Matrix3.h"
#include "host/Quat.h"
#include "host/standalone/Scene.h"
#include "tests/apps/tz2/SceneExport.h"
#include "tests/support/SceneBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutF32(Bytes& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }
// Element `index` of a packed bit array whose words start at `words`.
void PutPacked(Bytes& b, std::size_t words, int width, std::size_t index, std::uint32_t v) {
  for (int i = 0; i < width; ++i) {
    const std::size_t bit = index * static_cast<std::size_t>(width) + static_cast<std::size_t>(i);
    std::uint8_t& byte = b[words + bit / 8];
    byte = static_cast<std::uint8_t>(((v >> i) & 1u) ? byte | (1u << (bit % 8)) : byte & ~(1u << (bit % 8)));
  }
}

// Where things lie in an exported file, from its decoded values and the layout.
struct Layout {
  const tz2::Tz2File& f;
  const Bytes& bytes;
  static int Weights(const tz2::MeshBaseBatch& b) { return b.skinClass / 2 + 1; }
  static std::size_t VertexSize(const tz2::MeshBaseBatch& b) {
    return 12 + 4 * (Weights(b) - 1) + 4 + 12 + 8 * (b.skinClass % 2 + 1);
  }
  // The batch header of base batch `index` (after the u32 byte count and the 22-byte header).
  std::size_t Batch(std::size_t index) const {
    std::size_t at = f.extents[2].begin + 26;
    for (std::size_t i = 0; i < index; ++i) {
      const tz2::MeshBaseBatch& b = f.meshes.batches[i];
      at += 42 + b.indices.size() * 2 + b.vertices.size() * VertexSize(b);
    }
    return at;
  }
  std::size_t Vertex(std::size_t batch, std::size_t v) const {
    const tz2::MeshBaseBatch& b = f.meshes.batches[batch];
    return Batch(batch) + 42 + b.indices.size() * 2 + v * VertexSize(b);
  }
  // Bone 0's position track: key count, keys, group index (u16 count, u8 width, words),
  // key frames (likewise).
  std::size_t Bone0() const { return f.extents[1].begin + 1; }
  // Bone i's record: 20-byte name, parent, part, part root, u32 block size, the block.
  std::size_t Bone(std::size_t i) const {
    std::size_t at = Bone0();
    for (std::size_t j = 0; j < i; ++j) {
      std::uint32_t block;
      std::memcpy(&block, &bytes[at + 23], 4);
      at += 27 + block;
    }
    return at;
  }
  std::size_t GroupWords() const { return Bone0() + 27 + 4 + 6 * f.animation.bones[0].position.keys.size() + 3; }
  std::size_t KeyFrameWords() const {
    const std::size_t groups = f.animation.bones[0].position.groupIndex.size();
    return GroupWords() + (groups * 19 + 31) / 32 * 4 + 3;
  }
};

class CheckTest : public SceneExportTest {
 protected:
  // Three bones (hip, arm, hand) animated over 12 frames; a box whose lower corners follow
  // the hip and whose upper corners blend all three; a hit mesh on the hand.
  void SetUp() override {
    SceneExportTest::SetUp();
    TheSceneFrames(12);
    INode* hip = build::Dummy("Hip");
    INode* arm = build::Dummy("Arm", hip, Point3(0, 0, 10));
    INode* hand = build::Dummy("Hand", arm, Point3(0, 0, 5));
    Animate(arm, 12, [](int f) { return std::make_pair(Point3(0, 0, 10), Quat(RotateYMatrix(f * 0.1f))); });
    INode* body = build::MeshNode("Body", TexturedBox(10), nullptr, Point3(0, 0, 10));
    body->SetMtl(build::Material("Skin", "skin.png"));
    std::vector<SkinVertex> skin;
    for (const Point3& v : GetObjectMesh(body->GetObjectRef())->verts)
      skin.push_back(v.z < 0 ? build::Rigid(hip) : build::Blended({{hip, 0.4f}, {arm, 0.35f}, {hand, 0.25f}}));
    build::Skin(body, skin);
    build::MeshNode("HIT_3", TexturedBox(2), hand);
    Export("sound.tz2", {"--animation", "--no-lod"});
    const std::string bytes = host_.Read("sound.tz2");
    sound_.assign(bytes.begin(), bytes.end());
    std::string error;
    ASSERT_TRUE(tz2::ReadTz2(sound_, file_, error)) << error;
  }
  static void TheSceneFrames(int n) { TheScene().SetAnimRangeFrames(0, n - 1); }

  // The output lines of tz2 check on `bytes`.
  Tz2Run Check(const Bytes& bytes) {
    host_.Write("damaged.tz2", std::string(bytes.begin(), bytes.end()));
    return host_.Tz2({"check", Path("damaged.tz2")});
  }

  Bytes sound_;
  tz2::Tz2File file_;
};


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(CheckTest, EachDamagedFieldGivesItsOneLine) {
  const Tz2Run good = Check(sound_);
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_EQ(Lines(good.out), std::vector<std::string>{Path("damaged.tz2") + ": sound"});

  const Layout at{file_, sound_};
  // The first batch that blends three bones, and its vertex with the most weight on the
  // second bone.
  std::size_t blended = 0, vertex = 0;
  while (blended < file_.meshes.batches.size() && Layout::Weights(file_.meshes.batches[blended]) < 3) ++blended;
  ASSERT_LT(blended, file_.meshes.batches.size());
  const tz2::MeshBaseBatch& b3 = file_.meshes.batches[blended];
  for (std::size_t v = 0; v < b3.vertices.size(); ++v)
    if (b3.vertices[v].weights[1] > b3.vertices[vertex].weights[1]) vertex = v;
  ASSERT_GT(b3.vertices[vertex].weights[1], 0.15f);
  const tz2::MeshBaseBatch& b0 = file_.meshes.batches[0];
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::uint8_t bones = static_cast<std::uint8_t>(file_.animation.bones.size());

  struct Case {
    const char* rule;
    std::function<void(Bytes&)> damage;
    std::string line;  // a part of the one line expected
  };
  const std::vector<Case> cases = {
      {"LOD distance", [](Bytes& b) { PutF32(b, 66 + 8, std::numeric_limits<float>::infinity()); },
       "header: LOD distance 3: not a finite number: inf"},
      {"vertex index", [&](Bytes& b) { PutU16(b, at.Batch(0) + 42, b0.header.vertexRange); },
       "meshes: batch 0, triangle 0: vertex index " + std::to_string(b0.header.vertexRange) +
           " is not below the vertex range " + std::to_string(b0.header.vertexRange)},
      {"vertex range", [&](Bytes& b) { PutU16(b, at.Batch(0) + 6, static_cast<std::uint16_t>(b0.vertices.size() + 1)); },
       "meshes: batch 0: vertex range " + std::to_string(b0.vertices.size() + 1) + " exceeds its " +
           std::to_string(b0.vertices.size()) + " vertices"},
      {"palette slot", [&](Bytes& b) { b[at.Vertex(blended, vertex) + 12 + 8] = b3.header.paletteCount; },
       "meshes: batch " + std::to_string(blended) + ", vertex " + std::to_string(vertex) + ": palette slot " +
           std::to_string(b3.header.paletteCount) + " is not below the palette count"},
      {"palette bone", [&](Bytes& b) { b[at.Batch(0) + 13] = bones; },
       "meshes: batch 0: palette slot 0 holds bone " + std::to_string(bones) + ", not below the bone count"},
      {"finite numbers", [&](Bytes& b) { PutF32(b, at.Vertex(0, 0) + 4, nan); },
       "meshes: batch 0, vertex 0: position"},
      {"weight range", [&](Bytes& b) { PutF32(b, at.Vertex(blended, vertex) + 12, -0.5f); },
       "vertex " + std::to_string(vertex) + ": weight 0 is -0.5, outside [0, 1]"},
      {"weight sum", [&](Bytes& b) { PutF32(b, at.Vertex(blended, vertex) + 12, 0.95f); },
       "vertex " + std::to_string(vertex) + ": stored weights sum to"},
      {"bounding box", [&](Bytes& b) { PutF32(b, at.Vertex(0, 0), file_.header.boundsMax[0] + 100); },
       "meshes: batch 0, vertex 0: position (" },
      {"level count", [](Bytes& b) { b[3] = 2; }, "meshes: section header: 0 LOD(s) after the base, but the header counts 2"},
      {"key frames", [&](Bytes& b) { PutPacked(b, at.KeyFrameWords(), 12, 1, 0); }, "key 1 is made at frame 0"},
      {"group index", [&](Bytes& b) { PutPacked(b, at.GroupWords(), 19, 0, 1); }, "the group index gives key 1 for frame 0"},
      {"bone parent", [&](Bytes& b) { b[at.Bone0() + 20] = 0; }, "bone 0 has parent 0, which does not precede it"},
      // a bone that is not a part root, so that its part root byte still agrees
      {"part", [&](Bytes& b) { b[at.Bone(1) + 21] = 9; },
       "animation: bone 1 '" + file_.animation.bones[1].name + "': part 9 is not below the parts section's count " +
           std::to_string(file_.parts.size())},
      {"hit mesh bone", [&](Bytes& b) { PutU16(b, file_.extents[4].begin + 2 + 1, 9); },
       "hit meshes: mesh 0: bone 9 is not below the bone count " + std::to_string(bones)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Bytes damaged = sound_;
    c.damage(damaged);
    ASSERT_NE(damaged, sound_);
    const Tz2Run r = Check(damaged);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind(Path("damaged.tz2"), 0), 0u) << lines[0];
  }
}

}  // namespace
