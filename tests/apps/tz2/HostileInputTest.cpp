// tz2 end to end with damaged and crafted input, as a new user's files arrive: a model file
// that crashes the reading library, references that lead nowhere, numbers that are not finite
// or do not fit, counts no file could hold, and a model over a limit of the file format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TZ2_Export/format/ModelHeader.h"
#include "TZ2_Export/format/Tz2Reader.h"
#include "tests/support/PrivateHost.h"

namespace {

namespace fs = std::filesystem;

const std::string kModels = TZ2_MODELS_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example crate scene with changes made to its JSON text.
std::string CrateScene(const std::vector<std::pair<std::string, std::string>>& replacements) {
  std::string text = ReadFile(TZ2_SOURCE_DIR "/examples/crate.scene.json");
  for (const auto& [from, to] : replacements) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// A Collada file of one triangle without a material, whose triangle list claims `count`
// triangles.
std::string TriangleDae(const std::string& count) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="g"><mesh>
<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count=")" + count + R"("><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n" name="n"><instance_geometry url="#g"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";
}

class HostileInputTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return host_.Path(name); }
  Tz2Run Tz2(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return host_.Tz2(args, {}, env);
  }
  tz2::Tz2File Read(const std::string& name) {
    tz2::Tz2File f;
    std::string error;
    EXPECT_TRUE(tz2::ReadTz2File(Path(name), f, error)) << error;
    return f;
  }

  PrivateHost host_;
};

// One byte of the FBX box's embedded texture (its base64 Content) made invalid: the system's
// Assimp frees memory twice on it. The crash ends the importing child only.
TEST_F(HostileInputTest, ImporterCrashIsOneLineWithoutOutput) {
  std::string fbx = ReadFile(kModels + "/fbx/3dsmax_box/box.FBX");
  const std::size_t content = fbx.find("Content: ,");
  ASSERT_NE(content, std::string::npos);
  const std::size_t quote = fbx.find('"', content);
  ASSERT_NE(quote, std::string::npos);
  fbx[quote + 1] = '!';
  host_.Write("box.fbx", fbx);
  // Under AddressSanitizer the bad free is its report and an abort.
  const std::vector<std::string> env = {"ASAN_OPTIONS=abort_on_error=1:detect_leaks=0"};
  const std::string expected = Path("box.fbx") + ": the importer crashed (signal ";

  Tz2Run r = Tz2({"import", Path("box.fbx"), "-o", Path("box.scene.json")}, env);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("tz2: " + expected), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("box.scene.json")));

  r = Tz2({"export", Path("box.fbx"), "-o", Path("box.tz2"), "--no-preview", "--all", "--yes"}, env);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("box.tz2")));

  // The unharmed file still imports through the same child.
  r = Tz2({"import", kModels + "/fbx/3dsmax_box/box.FBX", "-o", Path("good.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(Path("good.scene.json")));
}

// A skin the file does not have, and a texture file that is not there, are named.
TEST_F(HostileInputTest, ReferencesThatLeadNowhereAreNamed) {
  // A .gltf, and a .glb whose JSON chunk alone is read for the check: each with its node's skin
  // index turned into one the file does not have (same length, so the .glb's chunk stays whole).
  struct Case {
    const char* model;
    const char* skin;
    const char* wrong;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"/gltf/simple_skin.gltf", "\"skin\" : 0", "\"skin\" : 9", "skin.gltf", ": node 'nodes[0]' refers to skin 9"},
      {"/gltf/CesiumMan.glb", "\"skin\":0", "\"skin\":7", "skin.glb", ": node 'Cesium_Man' refers to skin 7"},
  };
  for (const Case& c : cases) {
    std::string bytes = ReadFile(kModels + c.model);
    const std::size_t at = bytes.find(c.skin);
    ASSERT_NE(at, std::string::npos) << c.model;
    bytes.replace(at, std::strlen(c.skin), c.wrong);
    host_.Write(c.file, bytes);
    const Tz2Run r = Tz2({"import", Path(c.file), "-o", Path(std::string(c.file) + ".scene.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tz2: " + Path(c.file) + c.message + ", which the file does not have"), std::string::npos)
        << r.err;
  }

  host_.Write("quad.mtl", "newmtl Painted\nmap_Kd textures\\missing.png\nnewmtl Found\nmap_Kd C:\\art\\found.png\n");
  host_.Write("found.png", "");
  host_.Write("quad.obj", "mtllib quad.mtl\no Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                          "usemtl Painted\nf 1/1 2/2 3/3\nusemtl Found\nf 1/1 3/3 4/2\n");
  const Tz2Run obj = Tz2({"import", Path("quad.obj"), "-o", Path("quad.scene.json")});
  EXPECT_EQ(obj.status, 0) << obj.err;
  EXPECT_NE(obj.err.find("the texture 'textures\\missing.png' of material 'Painted' is not found"), std::string::npos)
      << obj.err;
  EXPECT_EQ(obj.err.find("material 'Found'"), std::string::npos) << "found beside the model: " << obj.err;
}

// The reading library's own warnings come first, in order, before the importer's.
TEST_F(HostileInputTest, ReaderWarningsReachStandardError) {
  host_.Write("tri.dae", TriangleDae("1"));
  const Tz2Run r = Tz2({"import", Path("tri.dae"), "-o", Path("tri.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t reader = r.err.find("tz2: " + Path("tri.dae") + ": warning: Collada: No material specified");
  const std::size_t ours = r.err.find("has no texture coordinates");
  EXPECT_NE(reader, std::string::npos) << r.err;
  EXPECT_LT(reader, ours) << r.err;
}

// Positions that are not finite numbers never reach a file: an imported face with a NaN
// corner is dropped with one warning, and a scene vertex that a transform carries past the
// range of a float makes its faces degenerate.
TEST_F(HostileInputTest, NonFinitePositionsNeverReachTheFile) {
  host_.Write("nan.obj",
              "o Quad\nv 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv nan 5 5\nv 1 inf 1\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\nf 1/1 2/2 5/1\nf 2/2 3/3 6/4\n");
  host_.Write("far.scene.json", CrateScene({{"[\n      -20,\n      -20,\n      0\n     ]", "[3e38, -20, 0]"},
                                            {"\"parent\": null,", "\"parent\": null, \"transform\": {\"scale\": [10, 10, 10]},"}}));
  struct Case {
    std::string input, output, warning;
  };
  const Case cases[] = {
      {"nan.obj", "nan.tz2", "the mesh of node 'Quad' has 2 face(s) with a corner that is not a finite number"},
      {"far.scene.json", "far.tz2", ""}};
  for (const Case& c : cases) {
    const Tz2Run r = Tz2({"export", Path(c.input), "-o", Path(c.output), "--no-preview", "--all", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    if (!c.warning.empty()) {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(c.warning), r.err.rfind(c.warning)) << "one warning for the node: " << r.err;
    }
    const tz2::Tz2File f = Read(c.output);
    ASSERT_TRUE(f.meshes.decoded) << c.input;
    std::size_t vertices = 0;
    for (const tz2::MeshBaseBatch& b : f.meshes.batches)
      for (const tz2::MeshVertex& v : b.vertices) {
        ++vertices;
        for (float p : v.position) EXPECT_TRUE(std::isfinite(p)) << c.input;
      }
    EXPECT_GT(vertices, 0u) << c.input;
    for (int a = 0; a < 3; ++a) {
      EXPECT_TRUE(std::isfinite(f.header.boundsMin[a]) && std::isfinite(f.header.boundsMax[a])) << c.input;
      EXPECT_LE(f.header.boundsMin[a], f.header.boundsMax[a]) << c.input;
    }
  }
}

// An existing file's distances that are not finite numbers count as absent; a huge scene
// quality becomes 3. Under UndefinedBehaviorSanitizer these conversions were reported.
TEST_F(HostileInputTest, NonFiniteDistancesAndAHugeQualityAreTamed) {
  host_.Write("crate.scene.json",
              CrateScene({{"\"properties\": {", "\"properties\": {\"AnimationQuality\": {\"type\": \"VT_R4\", \"value\": 1e30},"}}));
  Tz2Run r = Tz2({"export", Path("crate.scene.json"), "-o", Path("crate.tz2"), "--no-preview", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(host_.Read("plugins/TZ2_Export.ini").find("AnimationQuality=3"), std::string::npos);

  std::string bytes = host_.Read("crate.tz2");
  const float old[6] = {1e30f, NAN, -1e30f, INFINITY, INFINITY, -INFINITY};
  std::memcpy(bytes.data() + tz2::kOffLodDistances, old, sizeof old);
  host_.Write("crate.tz2", bytes);
  r = Tz2({"info", Path("crate.tz2")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("LOD distances    1e+30 nan -1e+30 inf inf -inf\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("warning: header: LOD distance 3 is not a finite number (nan)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("warning: header: LOD distance 7 is not a finite number (-inf)"), std::string::npos) << r.out;

  r = Tz2({"export", Path("crate.scene.json"), "-o", Path("crate.tz2"), "--no-preview", "--yes", "--lod-distances", "file"});
  ASSERT_EQ(r.status, 0) << r.err;
  const tz2::Tz2File f = Read("crate.tz2");
  EXPECT_TRUE(f.warnings.empty());
  // The file's 1e30 stands; the absent ones take the defaults, raised to it.
  for (float d : f.header.lodDistances) EXPECT_EQ(d, 1e30f);
}

// Counts no file of that size could hold get a reason, not "std::bad_alloc". The files whose
// counts reach an allocation are left out under AddressSanitizer: the child's address space
// cannot be capped there (the shadow memory takes it), and the sanitizer's operator new
// reports a failed allocation and aborts even with ASAN_OPTIONS=allocator_may_return_null=1
// (which makes only malloc return null); those allocations are Assimp's, made with new, so
// the import ends as a crash (signal 6).
TEST_F(HostileInputTest, AbsurdCountsAreNamed) {
#if defined(__SANITIZE_ADDRESS__)
  const bool allocationsAbort = true;
#else
  const bool allocationsAbort = false;
#endif
  host_.Write("huge.ply",
              "ply\nformat ascii 1.0\nelement vertex 4000000000\nproperty float x\nproperty float y\n"
              "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n");
  host_.Write("huge.x", "xof 0303txt 0032\nMesh {\n 4000000000;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n");
  host_.Write("huge.dae", TriangleDae("4000000000"));
  host_.Write("nan.off", "OFF\nnan 1 0\n0 0 0\n");
  const std::pair<const char*, const char*> cases[] = {{"huge.ply", ": the file declares more data than it holds"},
                                                       {"huge.x", ": the file declares more data than it holds"},
                                                       {"huge.dae", ": the file declares more data than it holds"},
                                                       {"nan.off", ": the header's vertex count 'nan' is not a whole number"}};
  for (const auto& [file, reason] : cases) {
    if (allocationsAbort && std::string(file) != "nan.off") continue;
    const Tz2Run r = Tz2({"import", Path(file), "-o", Path("out.scene.json")});
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_NE(r.err.find("tz2: " + Path(file) + reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.scene.json")));
}

// A model over a limit of the file format is refused with its own exit status, apart from a
// declined question (6).
TEST_F(HostileInputTest, AFormatLimitRefusalExitsWithSeven) {
  host_.Write("long.scene.json", CrateScene({{"\"animationRange\": [\n  0,\n  30\n ]", "\"animationRange\": [0, 5000]"}}));
  Tz2Run r = Tz2({"export", Path("long.scene.json"), "-o", Path("long.tz2"), "--no-preview", "--yes"});
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_NE(r.err.find("Maximum number of animation frames is 4096."), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("long.tz2")));

  host_.Write("collide.scene.json", CrateScene({{"\"name\": \"HIT_1\"", "\"name\": \"CL_1\""}}));
  r = Tz2({"export", Path("collide.scene.json"), "-o", Path("collide.tz2"), "--no-preview", "--no-animation", "--no"});
  EXPECT_EQ(r.status, 6) << r.err;
}

}  // namespace
