// What a new user meets: the README's commands against a freshly staged host folder with no
// ini file beside the plug-ins, so every option has its default (selected objects only,
// preview on, no viewer).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/standalone/Scene.h"
#include "tests/apps/tz2/ExportRun.h"

namespace {

namespace fs = std::filesystem;

class FreshHostTest : public ExportRunTest {
 protected:
  void SetUp() override {
    ExportRunTest::SetUp();
    ASSERT_FALSE(host_.Exists("plugins/TZ2_Export.ini"));
  }
  std::string IniText() const { return host_.Read("plugins/TZ2_Export.ini"); }
};

const std::string kCesiumMan = TZ2_MODELS_DIR "/gltf/CesiumMan.glb";
const std::string kCrate = TZ2_SOURCE_DIR "/examples/crate.scene.json";

TEST_F(FreshHostTest, TheReadmeModelCommandsExportAndImportTheSelectedModel) {
  // An import leaves what it brought in selected, as the modelling host's import does, so the
  // default "Export selected objects only" takes the model.
  Tz2Run r = host_.Tz2({"export", kCesiumMan, "-o", host_.Path("cesium.tz2"), "--no-preview", "--yes", "--animation", "--lod"});
  ASSERT_EQ(r.status, 0) << r.err;
  const tz2::Tz2File f = Read("cesium.tz2");
  EXPECT_EQ(f.header.meshLevelCount, 6);
  EXPECT_GT(BaseTriangles(f), 0u);
  EXPECT_GT(f.header.frameCount, 0);

  r = host_.Tz2({"import", kCesiumMan, "-o", host_.Path("cesium.scene.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string error;
  ASSERT_TRUE(LoadSceneFile(host_.Path("cesium.scene.json"), &error)) << error;
  ASSERT_FALSE(TheScene().Nodes().empty());
  for (INode* node : TheScene().Nodes()) EXPECT_TRUE(node->Selected()) << node->GetName();
  r = host_.Tz2({"export", host_.Path("cesium.scene.json"), "-o", host_.Path("again.tz2"), "--no-preview", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BaseTriangles(Read("again.tz2")), BaseTriangles(f));
}

TEST_F(FreshHostTest, WithoutAViewerAnExportWithoutPreviewFlagsSkipsThePreview) {
  Tz2Run r = host_.Tz2({"export", kCrate, "-o", host_.Path("crate.tz2")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Unable to copy file for previewing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TZ2 Export: Created parts:"), std::string::npos) << r.err;  // the report, shown without preview
  EXPECT_EQ(r.err.find("preview is off"), std::string::npos) << "said with --trace only: " << r.err;
  EXPECT_GT(BaseTriangles(Read("crate.tz2")), 0u);
  // Only this run went without: the stored option stays on.
  EXPECT_NE(IniText().find("Preview=1"), std::string::npos) << IniText();

  r = host_.Tz2({"export", kCrate, "-o", host_.Path("crate.tz2"), "--trace"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tz2: preview is off for this run: the viewer path \"\" names no program"), std::string::npos)
      << r.err;

  // Asked for, the preview is attempted and its failure reported.
  r = host_.Tz2({"export", kCrate, "-o", host_.Path("crate.tz2"), "--preview"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Error: Unable to copy file for previewing"), std::string::npos) << r.err;
}

TEST_F(FreshHostTest, AViewerThatExistsGetsThePreview) {
  fs::create_directories(host_.Root() / "game" / "TZ2");
  const std::string viewer = host_.Path("game/_TZ2View.exe");
  std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
  ::chmod(viewer.c_str(), 0755);
  const Tz2Run r = host_.Tz2({"export", kCrate, "-o", host_.Path("crate.tz2"), "--viewer", viewer});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
  EXPECT_TRUE(host_.Exists("game/TZ2/PREVIEW.TZ2"));
}

}  // namespace
