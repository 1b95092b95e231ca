// Faults met by exporting scenes through `tz2 export` with the staged plug-in module and reading
// the files back: two-sided materials, the camera path's rotation, objects that only claim a
// camera or mesh class, negative scales, safe replacement of the target, the texts' code page
// and the export report's pieces.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Object.h"
#include "host/Time.h"
#include "host/standalone/Scene.h"
#include "tests/apps/tz2/ExportRun.h"
#include "tests/support/SceneBuilder.h"

namespace {

namespace fs = std::filesystem;

class ExportFaultsTest : public ExportRunTest {
 protected:
  // The files of a folder below the host folder whose names end with ".part".
  std::vector<std::string> PartFiles(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host_.Root() / folder))
      if (e.path().extension() == ".part") names.push_back(e.path().filename().string());
    return names;
  }
};

StdMat* TwoSided(StdMat* m) {
  m->SetTwoSided(TRUE);
  return m;
}

// ---- Two-sided materials ----

TEST_F(ExportFaultsTest, TwoSidedMaterialsGetMirroredTwinsAndTheLevelsOfTheirFaces) {
  build::MeshNode("Grid", build::Grid(9))->SetMtl(TwoSided(build::Material("Cloth", "cloth.tga")));
  SaveScene();
  for (const bool lighting : {true, false}) {
    SCOPED_TRACE(lighting ? "two-sided lighting" : "one-sided lighting");
    const Tz2Run r = Export({"--no-preview", "--all", "--no-animation", "--lod", lighting ? "--two-sided" : "--one-sided"});
    ASSERT_EQ(r.status, 0) << r.err;
    const tz2::Tz2File f = Read();
    // 162 faces, twice with two-sided lighting: 324 faces get levels of 259, 178 and 120
    // faces (10 % is 32, raised to 120, the last level); 162 faces (below 170) get none.
    ASSERT_EQ(BaseTriangles(f), lighting ? 324u : 162u);
    EXPECT_EQ(f.header.meshLevelCount, lighting ? 4 : 1);
    if (lighting) {
      const std::size_t targets[3] = {259, 178, 120};
      for (int level = 2; level <= 4; ++level) {
        EXPECT_LE(LevelTriangles(f, level), targets[level - 2]) << "level " << level;
        EXPECT_GT(LevelTriangles(f, level), targets[level - 2] - 20) << "level " << level;
      }
    }
    // Each face and its twin: normals up (+Y in the file) and down, windings opposite.
    std::size_t up = 0, down = 0, frontWinding = 0;
    for (const tz2::MeshBaseBatch& b : f.meshes.batches)
      for (std::size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        const tz2::MeshVertex& v0 = b.vertices[b.indices[t]];
        const tz2::MeshVertex& v1 = b.vertices[b.indices[t + 1]];
        const tz2::MeshVertex& v2 = b.vertices[b.indices[t + 2]];
        (v0.normal[1] > 0.5f ? up : down) += 1;
        // y of (p1 − p0) × (p2 − p0)
        const float cross = (v1.position[2] - v0.position[2]) * (v2.position[0] - v0.position[0]) -
                            (v1.position[0] - v0.position[0]) * (v2.position[2] - v0.position[2]);
        if ((cross > 0.0f) == (v0.normal[1] > 0.5f)) ++frontWinding;
      }
    EXPECT_EQ(up, 162u);
    EXPECT_EQ(down, lighting ? 162u : 0u);
    EXPECT_TRUE(frontWinding == 0 || frontWinding == up + down) << "twins must wind opposite to each other";
  }
}

TEST_F(ExportFaultsTest, TheBatchLimitsSeeTheTwinnedFaces) {
  // 32768 faces fit one batch; their twins make 65536, one more than its 16-bit count holds.
  build::MeshNode("Grid", build::Grid(128, 1.0f))->SetMtl(TwoSided(build::Material("Cloth", "cloth.tga")));
  SaveScene();
  host_.Write("out.tz2", "the file before");
  const Tz2Run r = Export({"--no-preview", "--all", "--no-animation", "--no-lod", "--two-sided", "--yes"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("more than 65535 triangles"), std::string::npos) << r.err;
  EXPECT_EQ(host_.Read("out.tz2"), "the file before");
  EXPECT_TRUE(PartFiles().empty());
}

// ---- The camera path ----

TEST_F(ExportFaultsTest, ACameraTiltedAboutXWritesItsRotationAtEveryFrame) {
  TheScene().SetAnimRangeFrames(0, 10);
  build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("Wood", "wood.tga"));
  INode* camera = build::Camera("PORT_CAMERA", 0.8f);
  const float degree = 3.14159265f / 180.0f;
  std::vector<TransformKey> keys;
  for (const auto& [frame, tilt] : {std::pair{0, 30.0f}, std::pair{10, 60.0f}}) {
    Matrix3 m = RotateXMatrix(tilt * degree);
    m.SetRow(3, Point3(0.0f, -100.0f, 50.0f));
    keys.push_back(TransformKey::FromMatrix(frame * GetTicksPerFrame(), m));
  }
  camera->GetTMController()->Keys().SetKeys(keys);
  build::Dummy("PORT_CAMERAROT");
  SaveScene();
  const Tz2Run r = Export({"--no-preview", "--all", "--animation", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  const tz2::Tz2File f = Read();
  ASSERT_TRUE(f.camera.decoded);
  ASSERT_TRUE(f.camera.hasRotation);
  ASSERT_EQ(f.camera.rotations.size(), 11u);
  // Worked by hand for frame 0: the camera matrix with Y and Z exchanged, row 2 negated, is the
  // rotation by 60 degrees about X, whose quaternion is (−0.5, 0, 0, 0.866).
  EXPECT_NEAR(f.camera.rotations[0][0], -0.5f, 1e-5f);
  EXPECT_NEAR(f.camera.rotations[0][1], 0.0f, 1e-5f);
  EXPECT_NEAR(f.camera.rotations[0][2], 0.0f, 1e-5f);
  // Every frame: the stored rotation's rows 0 and 1 are the camera's rows with Y and Z
  // exchanged (row 2 is their cross product).
  for (int frame = 0; frame <= 10; ++frame) {
    const auto& q = f.camera.rotations[static_cast<std::size_t>(frame)];
    const float x = q[0], y = q[1], z = q[2], w = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y - z * z));
    const float rows[2][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                              {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)}};
    const Matrix3 tm = camera->GetNodeTM(frame * GetTicksPerFrame());
    for (int i = 0; i < 2; ++i) {
      const Point3 expected = tm.GetRow(i);
      EXPECT_NEAR(rows[i][0], expected.x, 1e-4f) << "frame " << frame << " row " << i;
      EXPECT_NEAR(rows[i][1], expected.z, 1e-4f) << "frame " << frame << " row " << i;
      EXPECT_NEAR(rows[i][2], expected.y, 1e-4f) << "frame " << frame << " row " << i;
    }
  }
  // The positions are the camera port's translation from its first frame: it does not move.
  for (const auto& p : f.camera.positions) EXPECT_NEAR(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 0.0f, 1e-3f);
}

// ---- Objects that claim a class ----

TEST_F(ExportFaultsTest, ObjectsThatOnlyClaimTheCameraOrMeshClassAreNotTakenForOne) {
  // Objects of another plug-in's class: of the camera super class as "tag_Camera" and as the
  // camera port (with a field of view bone), and a geometric one that claims the triangle-mesh
  // class; beside them a real triangle.
  host_.Write("scene.scene.json", R"({"format": "quarn-scene", "version": 1, "animationRange": [0, 3],
    "materials": [{"id": "wood", "class": "standard", "name": "Wood",
                   "maps": {"1": {"class": "bitmap", "file": "wood.tga"}}}],
    "nodes": [
      {"id": "t", "name": "Triangle", "material": "wood",
       "object": {"type": "mesh", "vertices": [[0,0,0],[10,0,0],[0,10,0]], "faces": [{"v": [0,1,2], "smoothing": 1}],
                  "tverts": [[0,0,0],[1,0,0],[0,1,0]], "tvfaces": [[0,1,2]]}},
      {"id": "c", "name": "tag_Camera", "object": {"type": "other", "superClass": 32, "classId": [81, 82]}},
      {"id": "p", "name": "PORT_CAMERA", "object": {"type": "other", "superClass": 32, "classId": [81, 82]}},
      {"id": "f", "name": "PORT_CAMERAFOV", "object": {"type": "dummy"}},
      {"id": "m", "name": "Claims", "material": "wood", "object": {"type": "other", "superClass": 16, "classId": [9, 0]}}
    ]})");
  const Tz2Run r = Export({"--no-preview", "--all", "--animation", "--yes"});
  ASSERT_EQ(r.signal, 0) << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  const tz2::Tz2File f = Read();
  EXPECT_EQ(FloatBits(f.header.fov), tz2::kDefaultFovBits);
  EXPECT_EQ(BaseTriangles(f), 1u);  // the triangle alone
  EXPECT_TRUE(PartFiles().empty());
}

// ---- Negative scale ----

TEST_F(ExportFaultsTest, ANegativeScaleWritesTheMirroredModelAndStillDropsDegenerateFaces) {
  Mesh box = TexturedBox();
  Face degenerate;  // two corners on one vertex
  degenerate.setVerts(0, 0, 7);
  degenerate.smGroup = 1;
  box.faces.push_back(degenerate);
  box.tvFace.push_back(box.tvFace[0]);
  build::MeshNode("Box", box, nullptr, Point3(100.0f, 0.0f, 0.0f))->SetMtl(build::Material("Wood", "wood.tga"));
  SaveScene();
  for (const char* scale : {"100", "-100"}) {
    SCOPED_TRACE(scale);
    const Tz2Run r = Export({"--no-preview", "--all", "--no-animation", "--no-lod", "--scale", scale});
    ASSERT_EQ(r.status, 0) << r.err;
    const tz2::Tz2File f = Read();
    EXPECT_EQ(BaseTriangles(f), 12u);
    const float sign = scale[0] == '-' ? -1.0f : 1.0f;
    for (const tz2::MeshBaseBatch& b : f.meshes.batches)
      for (const tz2::MeshVertex& v : b.vertices) {
        EXPECT_NEAR(std::fabs(v.position[0] * sign - 100.0f), 5.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(v.position[1]), 5.0f, 1e-3f);
      }
  }
}

// ---- Replacing the target ----

TEST_F(ExportFaultsTest, AReadOnlyTargetIsRefusedAndKept) {
  build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("Wood", "wood.tga"));
  SaveScene();
  host_.Write("out.tz2", "read-only file");
  ::chmod(host_.Path("out.tz2").c_str(), 0444);
  const Tz2Run r = Export({"--no-preview", "--all", "--no-animation"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Error: Unable to Create File!"), std::string::npos) << r.err;
  EXPECT_EQ(host_.Read("out.tz2"), "read-only file");
  struct stat info {};
  ASSERT_EQ(::stat(host_.Path("out.tz2").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_TRUE(PartFiles().empty());
}

TEST_F(ExportFaultsTest, ALinkedTargetIsUpdatedThroughTheLink) {
  build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("Wood", "wood.tga"));
  SaveScene();
  host_.Write("models/real.tz2", "old model");
  ::chmod(host_.Path("models/real.tz2").c_str(), 0640);
  fs::create_symlink("models/real.tz2", host_.Root() / "out.tz2");
  const Tz2Run r = Export({"--no-preview", "--all", "--no-animation"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(host_.Root() / "out.tz2"));
  EXPECT_EQ(BaseTriangles(Read("models/real.tz2")), 12u);
  struct stat info {};
  ASSERT_EQ(::stat(host_.Path("models/real.tz2").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's permissions stay
  EXPECT_TRUE(PartFiles().empty());
  EXPECT_TRUE(PartFiles("models").empty());
}

TEST_F(ExportFaultsTest, LeftoversAndLinksAtTemporaryNamesAreNeitherFollowedNorInTheWay) {
  build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("Wood", "wood.tga"));
  SaveScene();
  // A link planted where a temporary file used to be made, and a read-only leftover of a run
  // that crashed.
  host_.Write("victim.bin", "not to be overwritten");
  fs::create_symlink(host_.Path("victim.bin"), host_.Root() / "out.tz2.part");
  host_.Write("second.tz2.part", "leftover");
  ::chmod(host_.Path("second.tz2.part").c_str(), 0444);
  ASSERT_EQ(Export({"--no-preview", "--all", "--no-animation"}).status, 0);
  ASSERT_EQ(Export({"--no-preview", "--all", "--no-animation"}, "second.tz2").status, 0);
  EXPECT_EQ(host_.Read("victim.bin"), "not to be overwritten");
  EXPECT_EQ(BaseTriangles(Read("out.tz2")), 12u);
  EXPECT_EQ(BaseTriangles(Read("second.tz2")), 12u);
  std::vector<std::string> parts = PartFiles();
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"out.tz2.part", "second.tz2.part"}));  // only the planted ones
}

// ---- Texts ----

TEST_F(ExportFaultsTest, MessagesAndNamesInCodePage1251ReadAsUtf8OnTheTerminal) {
  // "Дерево" (wood) as a material name, in code page 1251 as the host holds names.
  build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("\xC4\xE5\xF0\xE5\xE2\xEE", "wood.tga"));
  build::Dummy("CL_Box");
  SaveScene();
  Tz2Run r = Export({"--no-preview", "--all", "--no-animation", "--no"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("Warning !: Поскольку анимация не экспортируется, то все CL_xx объекты будут "
                       "проигнорированы. Продолжить ?"),
            std::string::npos)
      << r.err;
  r = Export({"--no-preview", "--all", "--no-animation", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\nModel uses materials:\n'Дерево'\n"), std::string::npos) << r.err;
  EXPECT_EQ(Read().materials.names, (std::vector<std::string>{"\xC4\xC5\xD0\xC5\xC2\xCE"}));  // upper case, 1251
  r = host_.Tz2({"info", host_.Path("out.tz2")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n  ДЕРЕВО\n"), std::string::npos) << r.out;
}

TEST_F(ExportFaultsTest, TheReportQuotesANameInThreePieces) {
  // Twelve materials of 92-character names overflow the 1023 characters of the report: after
  // the tenth, each name is left out between its quotes, and the count lines do not fit.
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("Material" + std::to_string(10 + i) + std::string(82, 'x'));
    build::MeshNode("Box" + std::to_string(10 + i), TexturedBox(), nullptr, Point3(20.0f * static_cast<float>(i), 0, 0))
        ->SetMtl(build::Material(names.back(), "m.tga"));
  }
  SaveScene();
  const Tz2Run r = Export({"--no-preview", "--all", "--no-animation"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string report = "TZ2 Export: Created parts: \n'Main'\n\nPorts list:\n\nModel uses materials:\n";
  for (int i = 0; i < 10; ++i) report += "'" + names[static_cast<std::size_t>(i)] + "'\n";
  report += "''\n''\n\n";
  ASSERT_EQ(names[0].size(), 92u);
  EXPECT_NE(r.err.find(report), std::string::npos) << r.err;
}

}  // namespace
