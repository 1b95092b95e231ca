// tz2 end to end: the staged program run as a user runs it, against a host folder of the
// test's own (plug-ins linked from the build's stage, their ini files written there), with
// its exit status, standard error and written files checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TZ2_Export/format/Tz2Reader.h"
#include "tests/support/PrivateHost.h"

namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return host_.Path(name); }
  Tz2Run Tz2(const std::vector<std::string>& args) { return host_.Tz2(args); }
  void WriteScene(const std::string& name, const std::string& json) { host_.Write(name, json); }

  PrivateHost host_;
};

const char* const kEmptyScene = R"({"format": "quarn-scene", "version": 1, "nodes": []})";

// The scene's only fault is the key misspelt as "nodez", so the one error line must carry both the
// file name and that key. The run exits 1 and must not create the -o target.
TEST_F(CliTest, BadScenesGetOneLineNamingTheFile) {
  WriteScene("bad.scene.json", R"({"format": "quarn-scene", "version": 1, "nodez": []})");
  const Tz2Run r = Tz2({"export", Path("bad.scene.json"), "-o", Path("out.tz2")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.scene.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nodez"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("out.tz2")));
  // A scene path that does not exist also exits 1.
  EXPECT_EQ(Tz2({"export", Path("missing.scene.json")}).status, 1);
}

TEST_F(CliTest, ResultCodesBecomeExitStatusesWithTheirMessages) {
  WriteScene("empty.scene.json", kEmptyScene);
  // The output path runs through folders that do not exist. The export fails at file creation,
  // with status 2 and that result's message.
  Tz2Run r = Tz2({"export", Path("empty.scene.json"), "-o", Path("no/such/dir/out.tz2"), "--no-preview"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Error: Unable to Create File!"), std::string::npos) << r.err;

  // Without -o the output name comes from the scene name, so empty.scene.json becomes empty.tz2.
  // The status is 3 because the scene has no objects, yet the file is still written and must read
  // back, as the check below shows.
  r = Tz2({"export", Path("empty.scene.json"), "--no-preview"});  // default output name
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Error: There are no valid objects found in scene."), std::string::npos) << r.err;
  tz2::Tz2File f;
  std::string error;
  EXPECT_TRUE(tz2::ReadTz2File(Path("empty.tz2"), f, error)) << error;
}

TEST_F(CliTest, OptionsGoThroughTheDialogAndCanBeSavedWithTheScene) {
  WriteScene("empty.scene.json", kEmptyScene);
  // The empty scene keeps the status at 3, but the file is still written with the chosen options.
  const Tz2Run r = Tz2({"export", Path("empty.scene.json"), "-o", Path("out.tz2"), "--no-preview", "--scale", "12.5",
                        "--quality", "7", "--two-sided", "--no-animation", "--save-scene", Path("saved.scene.json")});
  EXPECT_EQ(r.status, 3) << r.err;
  tz2::Tz2File f;
  std::string error;
  ASSERT_TRUE(tz2::ReadTz2File(Path("out.tz2"), f, error)) << error;
  // The flags must equal the two-sided bit exactly, and --no-animation must leave no frames.
  EXPECT_EQ(f.header.flags, tz2::kFlagTwoSidedLighting);
  EXPECT_EQ(f.header.frameCount, 0);
  // The chosen values are stored in the plug-in's ini file inside the host folder, with Scale
  // written to six decimals.
  const std::string iniText = host_.Read("plugins/TZ2_Export.ini");
  EXPECT_NE(iniText.find("AnimationQuality=3"), std::string::npos) << iniText;
  EXPECT_NE(iniText.find("Scale=12.500000"), std::string::npos) << iniText;
  const std::string scene = host_.Read("saved.scene.json");
  EXPECT_NE(scene.find("OutputFileName"), std::string::npos);
  EXPECT_NE(scene.find("TwoSidedLighting"), std::string::npos);
}

TEST_F(CliTest, InfoPrintsTheHeaderOrRefusesADamagedFile) {
  WriteScene("empty.scene.json", kEmptyScene);
  // This export's status is not checked; the run only has to leave out.tz2 behind for info to
  // read.
  Tz2({"export", Path("empty.scene.json"), "-o", Path("out.tz2"), "--no-preview"});
  Tz2Run r = Tz2({"info", Path("out.tz2")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("version          6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0x3FC90FD8"), std::string::npos) << r.out;
  // A file that is not a model makes info exit 1, with the file's name on standard error.
  host_.Write("junk.tz2", "not a model");
  r = Tz2({"info", Path("junk.tz2")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("junk.tz2"), std::string::npos) << r.err;
}

TEST_F(CliTest, ModelFilesImportIntoScenesAndExport) {
  const std::string model = TZ2_MODELS_DIR "/gltf/CesiumMan.glb";
  // --yes answers every question of the export, so the run needs no input.
  Tz2Run r = Tz2({"export", model, "-o", Path("cesium.tz2"), "--no-preview", "--all", "--animation", "--lod", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  tz2::Tz2File f;
  std::string error;
  ASSERT_TRUE(tz2::ReadTz2File(Path("cesium.tz2"), f, error)) << error;
  // With --lod the file holds six mesh levels. Either 60 or 61 frames is accepted.
  EXPECT_EQ(f.header.meshLevelCount, 6);
  EXPECT_TRUE(f.header.frameCount == 60 || f.header.frameCount == 61) << f.header.frameCount;

  // The model is imported into a scene, and that scene must export again.
  r = Tz2({"import", model, "-o", Path("cesium.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  r = Tz2({"export", Path("cesium.scene.json"), "-o", Path("again.tz2"), "--no-preview", "--all", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;

  // An unreadable model makes import exit 1, name the file and write no scene.
  host_.Write("junk.glb", "not a model");
  r = Tz2({"import", Path("junk.glb"), "-o", Path("junk.scene.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("junk.glb"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("junk.scene.json")));
}

TEST_F(CliTest, HelpDescribesTheExitStatuses) {
  // --help exits 0, and its text must cover the exit statuses and the --lod-distances option.
  const Tz2Run r = Tz2({"export", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--lod-distances"), std::string::npos);
}

}  // namespace
