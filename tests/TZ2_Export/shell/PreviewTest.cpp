// Preview: the viewer's model folder and command line, copying and starting a real viewer,
// and closing a running one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ShellFixture.h"
#include "TZ2_Export/shell/Preview.h"
#include "platform/Interaction.h"

namespace tz2test {
namespace {

// The cases trace PlanPreview's rule: a file under the viewer's folder plus "TZ2", matched
// regardless of case and separator, is shown in place and passed by its path below that folder,
// spelled as given; any other file is copied to PREVIEW.TZ2 in that folder and passed by that
// name.
TEST(PreviewPlan, ModelFolderAndCommandLineKeepThePathsSpelling) {
  struct Case {
    const char* file;
    const char* viewer;
    bool copy;
    const char* shown;
    const char* command;
  };
  // The last three copy cases trace unusual viewers: "E:_TZ2View.exe" keeps its drive and gets
  // "E:/TZ2/", while an empty viewer gives the relative "TZ2/" and a command line that starts with
  // a space.
  const Case cases[] = {
      {"E:\\Game\\TZ2\\Models\\Tank.tz2", "E:\\Game\\_TZ2View.exe", false, "E:\\Game\\TZ2\\Models\\Tank.tz2",
       "E:\\Game\\_TZ2View.exe Models\\Tank.tz2"},
      // The model folder is found without regard to case and separators.
      {"e:/game/tz2/models/Tank.tz2", "E:\\Game\\_TZ2View.exe", false, "e:/game/tz2/models/Tank.tz2",
       "E:\\Game\\_TZ2View.exe models/Tank.tz2"},
      {"D:\\Work\\Tank.tz2", "E:\\Game\\_TZ2View.exe", true, "E:\\Game\\TZ2/PREVIEW.TZ2",
       "E:\\Game\\_TZ2View.exe PREVIEW.TZ2"},
      {"D:\\Work\\Tank.tz2", "E:_TZ2View.exe", true, "E:/TZ2/PREVIEW.TZ2", "E:_TZ2View.exe PREVIEW.TZ2"},
      {"D:\\Work\\Tank.tz2", "", true, "TZ2/PREVIEW.TZ2", " PREVIEW.TZ2"},
      {"/srv/game/TZ2/tank.tz2", "/srv/game/_TZ2View.exe", false, "/srv/game/TZ2/tank.tz2",
       "/srv/game/_TZ2View.exe tank.tz2"},
  };
  // Each expectation streams the file and viewer, so a failure names the case that broke.
  for (const Case& c : cases) {
    const tz2::PreviewPlan p = tz2::PlanPreview(c.file, c.viewer);
    EXPECT_EQ(p.copy, c.copy) << c.file << " " << c.viewer;
    EXPECT_EQ(p.fileToShow, c.shown) << c.file << " " << c.viewer;
    EXPECT_EQ(p.commandLine, c.command) << c.file << " " << c.viewer;
  }
  EXPECT_EQ(tz2::ViewerModelFolder("E:_TZ2View.exe"), "E:/TZ2/");
  EXPECT_EQ(tz2::ViewerModelFolder(""), "TZ2/");
}

// Helpers that build a shell script standing in for the viewer under dir_/game and poll for the
// arguments it received.
class PreviewTest : public ShellTest {
 protected:
  // A viewer program that records its arguments.
  std::string MakeViewer() {
    // The TZ2 folder is made beside the script, so it is the model folder that StartPreview
    // derives from the viewer's path.
    std::filesystem::create_directories(dir_ / "game" / "TZ2");
    const std::string viewer = Path("game/_TZ2View.exe");
    // The script writes its arguments on one line to args.txt next to itself, so the tests see
    // what the started process actually got as well as the recorded command line.
    std::ofstream(viewer) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\n";
    // Mode 0755 makes the script executable; without it, starting the viewer would fail.
    chmod(viewer.c_str(), 0755);
    return viewer;
  }
  // The viewer's first line once it is complete: the shell creates args.txt before it writes
  // to it, so the file may exist and still be empty (or hold part of the line) for a while.
  std::string WaitForArgs() {
    const std::string args = Path("game/args.txt");
    std::string text;
    // Up to 3000 tries 10 ms apart, about 30 seconds in all, before giving up.
    for (int i = 0; i < 3000; ++i) {
      std::ifstream in(args, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // Only a complete line counts, and the echo's trailing newline is dropped from the result.
      if (text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
      ::usleep(10000);
    }
    // On timeout the partial or empty text is returned, so the caller's comparison fails and shows
    // what was seen.
    return text;
  }
};

TEST_F(PreviewTest, AFileFromElsewhereIsCopiedAndShown) {
  const std::string viewer = MakeViewer();
  const std::string model = Path("work/Tank.tz2");
  std::filesystem::create_directories(dir_ / "work");
  std::ofstream(model) << "model bytes";
  tz2::StartPreview(model, viewer);
  EXPECT_TRUE(MessageBoxRecords().empty());
  std::ifstream copy(Path("game/TZ2/PREVIEW.TZ2"));
  std::string content;
  std::getline(copy, content);
  EXPECT_EQ(content, "model bytes");
  // ASSERT stops the test before indexing [0] when no start was recorded.
  ASSERT_EQ(StartedCommandLines().size(), 1u);
  EXPECT_EQ(StartedCommandLines()[0], viewer + " PREVIEW.TZ2");
  EXPECT_EQ(WaitForArgs(), "PREVIEW.TZ2");
}

// A model already inside game/TZ2 is passed by its path relative to that folder, and no
// PREVIEW.TZ2 is written.
TEST_F(PreviewTest, AFileInsideTheModelFolderIsShownInPlace) {
  const std::string viewer = MakeViewer();
  std::filesystem::create_directories(dir_ / "game" / "TZ2" / "Models");
  const std::string model = Path("game/TZ2/Models/Tank.tz2");
  std::ofstream(model) << "x";
  tz2::StartPreview(model, viewer);
  EXPECT_FALSE(std::filesystem::exists(Path("game/TZ2/PREVIEW.TZ2")));
  EXPECT_EQ(WaitForArgs(), "Models/Tank.tz2");
}

// Two failures, each expected to show one error box, in order: copying a missing model into a
// folder that does not exist, then starting a viewer path with no program while the model sits in
// its model folder, so no copy is tried.
TEST_F(PreviewTest, FailuresAreReported) {
  ScriptedDriver driver;
  ScopedInteractionDriver scoped(driver);
  driver.ExpectBox({std::string("Unable to copy file for previewing.\nMake sure that path to _TZ2VIEW is valid."),
                    "Error", MB_OK, MB_ICONERROR, IDOK});
  driver.ExpectBox({std::string("Unable to execute TZ2 viewer"), "Error", MB_OK, MB_ICONERROR, IDOK});
  tz2::StartPreview(Path("work/missing.tz2"), Path("nowhere/_TZ2View.exe"));
  const std::string viewer = Path("nowhere/_TZ2View.exe");
  std::filesystem::create_directories(dir_ / "nowhere" / "TZ2" / "Models");
  std::ofstream(Path("nowhere/TZ2/Models/a.tz2")) << "x";
  tz2::StartPreview(Path("nowhere/TZ2/Models/a.tz2"), viewer);  // no such program
  EXPECT_TRUE(driver.Done()) << driver.Report();
}

// ClosingViewer destroys its window on WM_CLOSE; StubbornViewer swallows the message, so its
// window stays open.
LRESULT CALLBACK ClosingViewer(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) { DestroyWindow(w); return 0; }
  return DefWindowProcA(w, m, wp, lp);
}
LRESULT CALLBACK StubbornViewer(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) return 0;
  return DefWindowProcA(w, m, wp, lp);
}

// With simulated sleep the wait is counted, not slept. A viewer that closes leaves no window and
// no box; one that ignores WM_CLOSE costs 3000 simulated ms and then one "Error" box with no icon.
TEST_F(ShellTest, CloseViewerAsksTheViewerThenTheUser) {
  SetSimulatedSleep(true);
  CreateDesktopWindow(tz2::kViewerWindowClass, tz2::kViewerWindowTitle, ClosingViewer);
  tz2::CloseViewer();
  EXPECT_FALSE(FindWindowA(tz2::kViewerWindowClass, tz2::kViewerWindowTitle));
  EXPECT_TRUE(MessageBoxRecords().empty());

  CreateDesktopWindow(tz2::kViewerWindowClass, tz2::kViewerWindowTitle, StubbornViewer);
  const std::uint64_t before = SimulatedSleepMilliseconds();
  tz2::CloseViewer();
  // The difference from before keeps any sleep from the first call out of the count.
  EXPECT_EQ(SimulatedSleepMilliseconds() - before, 3000u);
  ASSERT_EQ(MessageBoxRecords().size(), 1u);
  EXPECT_EQ(MessageBoxRecords()[0].caption, "Error");
  EXPECT_EQ(MessageBoxRecords()[0].Icon(), 0u);
  EXPECT_NE(MessageBoxRecords()[0].text.find("TZ2 Viewer should be closed."), std::string::npos);
}

}  // namespace
}  // namespace tz2test
