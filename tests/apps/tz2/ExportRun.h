// End-to-end exports: a scene built in the test with the scene builders is saved into a host
// folder of the test's own, exported by the staged tz2 (the plug-in module as it is loaded),
// and the written file is read back with the project's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TZ2_Export/format/Tz2Reader.h"
#include "host/standalone/SceneFile.h"
#include "tests/support/HostFixture.h"
#include "tests/support/PrivateHost.h"
#include "tests/support/SceneBuilder.h"

class ExportRunTest : public HostTest {
 protected:
  // Saves the current scene below the host folder.
  void SaveScene(const std::string& name = "scene.scene.json") {
    std::string error;
    ASSERT_TRUE(SaveSceneFile(host_.Path(name), &error)) << error;
  }
  // `tz2 export` of a saved scene below the host folder to `out` there, with the flags.
  Tz2Run Export(const std::vector<std::string>& flags, const std::string& out = "out.tz2",
                const std::string& scene = "scene.scene.json") {
    std::vector<std::string> args{"export", host_.Path(scene), "-o", host_.Path(out)};
    args.insert(args.end(), flags.begin(), flags.end());
    return host_.Tz2(args);
  }
  // The file below the host folder as the reader decodes it; a file it refuses fails the test.
  tz2::Tz2File Read(const std::string& out = "out.tz2") {
    tz2::Tz2File file;
    std::string error;
    EXPECT_TRUE(tz2::ReadTz2File(host_.Path(out), file, error)) << error;
    return file;
  }

  PrivateHost host_;
};

using build::TexturedBox;

inline std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// Triangles of the base level, over all batches.
inline std::size_t BaseTriangles(const tz2::Tz2File& f) {
  std::size_t n = 0;
  for (const tz2::MeshBaseBatch& b : f.meshes.batches) n += b.indices.size() / 3;
  return n;
}

// Triangles of level l (2 and up), over all batches.
inline std::size_t LevelTriangles(const tz2::Tz2File& f, int level) {
  std::size_t n = 0;
  for (const tz2::MeshBaseBatch& b : f.meshes.batches)
    if (static_cast<std::size_t>(level - 2) < b.levels.size()) n += b.levels[static_cast<std::size_t>(level - 2)].indices.size() / 3;
  return n;
}
