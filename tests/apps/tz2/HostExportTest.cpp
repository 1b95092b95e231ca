// tz2 export as the host's File > Export, end to end with the staged modules: the output-name
// keeper offers the name the scene was last exported to, -o replaces it, an empty field falls
// back to the scene's name, the extension picks the exporter (.tz3 selects and writes
// nothing), and an extension no exporter writes is one line with nothing written.
#include <filesystem>
#include <string>
#include <vector>

#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "tests/apps/tz2/ExportRun.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/SceneBuilder.h"

namespace {

namespace fs = std::filesystem;

class HostExportTest : public ExportRunTest {
 protected:
  void SetUp() override {
    ExportRunTest::SetUp();
    build::MeshNode("Box", TexturedBox())->SetMtl(build::Material("Wood", "wood.tga"));
    SaveScene();
  }
  Tz2Run ExportScene(const std::string& scene, std::vector<std::string> flags) {
    flags.insert(flags.begin(), {"export", host_.Path(scene), "--no-preview", "--all", "--yes"});
    return host_.Tz2(flags);
  }
  // The scene's stored "OutputFileName".
  std::string StoredName(const std::string& scene) {
    std::string error;
    EXPECT_TRUE(LoadSceneFile(host_.Path(scene), &error)) << error;
    const CustomProperty* p = TheScene().Properties().At(TheScene().Properties().Find(L"OutputFileName"));
    return p != nullptr ? p->text : "(none)";
  }
};

TEST_F(HostExportTest, ASceneExportedOnceExportsAgainToTheSameFile) {
  Tz2Run r = Export({"--no-preview", "--all", "--yes", "--save-scene", host_.Path("again.scene.json")}, "first.tz2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(StoredName("again.scene.json"), host_.Path("first.tz2"));
  fs::remove(host_.Path("first.tz2"));

  r = ExportScene("again.scene.json", {});  // no -o: the pasted name is the answer
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BaseTriangles(Read("first.tz2")), 12u);
  EXPECT_FALSE(host_.Exists("again.tz2"));

  fs::remove(host_.Path("first.tz2"));
  r = ExportScene("again.scene.json", {"-o", host_.Path("second.tz2")});  // -o replaces the pasted name
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BaseTriangles(Read("second.tz2")), 12u);
  EXPECT_FALSE(host_.Exists("first.tz2"));

  r = ExportScene("scene.scene.json", {});  // never exported: the scene's name with .tz2
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BaseTriangles(Read("scene.tz2")), 12u);
  ResetScene();
}

TEST_F(HostExportTest, ATz3NameSelectsTheNonUniformlyScaledNodesAndWritesNothing) {
  ResetScene();
  build::Place(build::Dummy("Stretched"), Point3(5, 0, 0), Quat(), Point3(1, 1, 2));
  build::Place(build::Dummy("Doubled"), Point3(), Quat(), Point3(2, 2, 2));
  build::Place(build::Dummy("Nearly"), Point3(), Quat(), Point3(1, 1.00005f, 1));
  build::Place(build::Dummy(Cp1251("Ящик")), Point3(), Quat(), Point3(3, 1, 1));
  SaveScene("nus.scene.json");
  const Tz2Run r = ExportScene("nus.scene.json", {"-o", host_.Path("model.tz3"), "--save-scene", host_.Path("sel.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Stretched\nЯщик\n");
  EXPECT_FALSE(host_.Exists("model.tz3"));
  EXPECT_EQ(StoredName("sel.scene.json"), "(none)");  // the TZ3 exporter stores nothing
  ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 2);
  EXPECT_STREQ(GetCOREInterface()->GetSelNode(0)->GetName(), "Stretched");
  ResetScene();
}

TEST_F(HostExportTest, AnExtensionNoExporterWritesIsOneLineAndNothingIsWritten) {
  const Tz2Run r = Export({"--no-preview"}, "out.xyz");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: No exporter writes \".xyz\" files; the known types are .tz2, .tz3.\n");
  EXPECT_FALSE(host_.Exists("out.xyz"));
  EXPECT_FALSE(host_.Exists("out.tz2"));
}

}  // namespace
