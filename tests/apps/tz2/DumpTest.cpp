// tz2 dump end to end: the JSON holds the values the reader decodes (checked against the
// project's reader), one section on request, and the text form shows the same values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TZ2_Export/format/Tz2Reader.h"
#include "tests/support/PrivateHost.h"

namespace {

// The example crate is exported, then read back with tz2::ReadTz2File. The reader's values serve
// as the expected ones, so each JSON check compares dump's output with the reader's decoding of
// the same file.
TEST(DumpTest, JsonAndTextHoldTheDecodedValues) {
  PrivateHost host;
  Tz2Run r = host.Tz2({"export", TZ2_SOURCE_DIR "/examples/crate.scene.json", "-o", host.Path("crate.tz2"),
                       "--no-preview", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  tz2::Tz2File f;
  std::string error;
  ASSERT_TRUE(tz2::ReadTz2File(host.Path("crate.tz2"), f, error)) << error;

  r = host.Tz2({"dump", host.Path("crate.tz2"), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // parse throws on output that is not valid JSON, which fails the test.
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["header"]["frameCount"], f.header.frameCount);
  EXPECT_EQ(j["header"]["sections"]["hit-meshes"]["offset"], f.header.hitMeshOffset);
  EXPECT_EQ(j["materials"][0], f.materials.names[0]);
  const tz2::AnimationBone& bone = f.animation.bones[0];
  EXPECT_EQ(j["animation"]["bones"][0]["name"], bone.name);
  // A bone has one translation per frame, so their count equals the header's frame count.
  ASSERT_EQ(j["animation"]["bones"][0]["translations"].size(), f.header.frameCount);
  EXPECT_EQ(j["animation"]["bones"][0]["rotations"][5][3].get<float>(), bone.rotations[5][3]);
  EXPECT_EQ(j["animation"]["bones"][0]["positionTrack"]["keyFrames"].get<std::vector<int>>().size(),
            bone.position.keyFrames.size());
  const tz2::MeshBaseBatch& batch = f.meshes.batches[0];
  // Each triangle takes three indices, so the batch's index count divided by 3 gives the triangle
  // count.
  EXPECT_EQ(j["meshes"]["batches"][0]["triangles"].size(), batch.indices.size() / 3);
  EXPECT_EQ(j["meshes"]["batches"][0]["vertices"][2]["position"][1].get<float>(), batch.vertices[2].position[1]);
  EXPECT_EQ(j["hit-meshes"][0]["code"], f.hitMeshes[0].code);
  EXPECT_EQ(j["parts"][0]["kind"], "main");
  EXPECT_TRUE(j["camera-ports"].is_null());  // the crate has no camera path

  // With --section, the JSON object holds that one section and nothing else.
  r = host.Tz2({"dump", host.Path("crate.tz2"), "--json", "--section", "parts"});
  EXPECT_EQ(nlohmann::json::parse(r.out).size(), 1u);
  // The text form indents each header field by two spaces and prints floats with one decimal, as
  // in 15000.0. Sections that were not asked for are left out.
  r = host.Tz2({"dump", host.Path("crate.tz2"), "--section", "header"});
  EXPECT_NE(r.out.find("  frameCount: " + std::to_string(f.header.frameCount) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  cullingDistance: 15000.0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nmaterials:"), std::string::npos);
  // An unknown section name makes dump exit 1.
  EXPECT_EQ(host.Tz2({"dump", host.Path("crate.tz2"), "--section", "nothing"}).status, 1);
  host.Write("junk.tz2", "junk");
  r = host.Tz2({"dump", host.Path("junk.tz2")});
  EXPECT_EQ(r.status, 1);
  // The error line names the file and then the section where decoding stopped, here the header.
  EXPECT_NE(r.err.find("junk.tz2: header"), std::string::npos) << r.err;
}

}  // namespace
