// tz2 batch end to end: folders are walked, every export runs in a host folder of its own,
// the bytes of each output do not depend on --jobs or on the order of the inputs, a bad
// file fails in its row without stopping the others, and the exit status is the worst.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/support/PrivateHost.h"

namespace {

namespace fs = std::filesystem;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Write("in/crate.scene.json", ReadFile(TZ2_SOURCE_DIR "/examples/crate.scene.json"));
    host_.Write("in/sub/empty.scene.json", R"({"format": "quarn-scene", "version": 1, "nodes": []})");
    host_.Write("in/sub/notes.txt", "not a scene");
    fs::copy_file(TZ2_MODELS_DIR "/gltf/CesiumMan.glb", host_.Path("in/sub/CesiumMan.glb"));
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  PrivateHost host_;
};

TEST_F(BatchTest, ExportsFoldersInSeparateHostsWithTheSameBytesWhateverTheOrder) {
  Tz2Run r = host_.Tz2({"batch", host_.Path("in"), "-o", host_.Path("one"), "--jobs", "1", "--all", "--animation",
                        "--lod", "--yes", "--report", host_.Path("one.json")});
  // The empty scene has no valid objects (status 3): the worst file decides.
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  for (const char* name : {"crate.tz2", "CesiumMan.tz2", "empty.tz2"}) EXPECT_TRUE(fs::exists(host_.Path("one/") + name)) << name;
  EXPECT_NE(r.out.find("seconds"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("There are no valid objects"), std::string::npos) << r.out;
  const nlohmann::json report = nlohmann::json::parse(ReadFile(host_.Path("one.json")));
  ASSERT_EQ(report["files"].size(), 3u);
  EXPECT_EQ(report["status"], 3);
  for (const auto& file : report["files"]) {
    const std::string input = file["input"];
    if (input.find("CesiumMan") != std::string::npos) {
      EXPECT_EQ(file["status"], 0);
      EXPECT_EQ(file["levels"], 6);
      EXPECT_GT(file["bytes"].get<int>(), 10000);
    }
    if (input.find("empty") != std::string::npos) {
      EXPECT_EQ(file["status"], 3);
    }
  }
  // No export wrote an ini file into the staged plug-ins' folder or this host's.
  EXPECT_FALSE(fs::exists(host_.PluginPath("TZ2_Export.ini")));

  r = host_.Tz2({"batch", host_.Path("in/sub/CesiumMan.glb"), host_.Path("in/sub/empty.scene.json"),
                 host_.Path("in/crate.scene.json"), "-o", host_.Path("two"), "--jobs", "3", "--all", "--animation",
                 "--lod", "--yes"});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  for (const char* name : {"crate.tz2", "CesiumMan.tz2", "empty.tz2"})
    EXPECT_EQ(host_.Read(std::string("one/") + name), host_.Read(std::string("two/") + name)) << name;
}

TEST_F(BatchTest, ABadFileFailsInItsRowAndTheOthersAreWritten) {
  host_.Write("bad/broken.glb", "not a model");
  host_.Write("bad/crate.scene.json", ReadFile(TZ2_SOURCE_DIR "/examples/crate.scene.json"));
  const Tz2Run r = host_.Tz2({"batch", host_.Path("bad"), host_.Path("missing.scene.json"), "-o", host_.Path("out"),
                              "--yes", "--report", host_.Path("bad.json")});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(fs::exists(host_.Path("out/crate.tz2")));
  EXPECT_FALSE(fs::exists(host_.Path("out/broken.tz2")));
  EXPECT_NE(r.out.find("broken.glb"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("no such file"), std::string::npos) << r.out;
  const nlohmann::json report = nlohmann::json::parse(ReadFile(host_.Path("bad.json")));
  ASSERT_EQ(report["files"].size(), 3u);
  int written = 0;
  for (const auto& file : report["files"]) written += file["status"] == 0;
  EXPECT_EQ(written, 1);
  EXPECT_EQ(host_.Tz2({"batch", host_.Path("in/sub/notes.txt"), "-o", host_.Path("x")}).status, 1);
}

}  // namespace
