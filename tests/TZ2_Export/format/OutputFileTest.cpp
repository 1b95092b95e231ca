// The output file's safe replacement: the temporary file is made exclusively and removed on
// every way out but success, the target is replaced only by a complete file (keeping its
// permissions), read-only targets and folders are refused, links are written through and a
// loop of links is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TZ2_Export/format/OutputFile.h"
#include "platform/Desktop.h"

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    std::string pattern = (fs::temp_directory_path() / "tz2outXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& text) const { std::ofstream(Path(name), std::ios::binary) << text; }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, ACompleteFileReplacesTheTargetAndKeepsItsPermissions) {
  Put("out.tz2", "old");
  ::chmod(Path("out.tz2").c_str(), 0600);
  tz2::OutputFile file;
  ASSERT_TRUE(file.Create(Path("out.tz2")));
  const std::string temporary = file.TemporaryPath();
  EXPECT_EQ(temporary.rfind(Path("out.tz2."), 0), 0u) << temporary;
  EXPECT_EQ(fs::path(temporary).extension(), ".part");
  EXPECT_EQ(fs::path(temporary).filename().string().size(), std::string("out.tz2.12345678.part").size());
  file.Write("new", 3);
  EXPECT_EQ(Get("out.tz2"), "old");  // not before the commit
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Get("out.tz2"), "new");
  struct stat info {};
  ASSERT_EQ(::stat(Path("out.tz2").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"out.tz2"}));
}

TEST_F(OutputFileTest, EveryFailureRemovesTheTemporaryFileAndKeepsTheTarget) {
  Put("out.tz2", "old");
  {
    tz2::OutputFile file;  // abandoned
    ASSERT_TRUE(file.Create(Path("out.tz2")));
    file.Write("x", 1);
    file.Abandon();
  }
  {
    tz2::OutputFile file;  // dropped without a commit
    ASSERT_TRUE(file.Create(Path("out.tz2")));
    file.Write("x", 1);
  }
  {
    tz2::OutputFile file;  // a failed seek fails the commit
    ASSERT_TRUE(file.Create(Path("out.tz2")));
    file.Write("x", 1);
    file.Seek(0x90000000u);  // a negative offset for the platform's signed distance
    file.Write("y", 1);
    EXPECT_TRUE(file.Failed());
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(Get("out.tz2"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"out.tz2"}));
}

TEST_F(OutputFileTest, ReadOnlyTargetsAndFoldersAreRefusedUntouched) {
  Put("locked.tz2", "locked");
  ::chmod(Path("locked.tz2").c_str(), 0444);
  fs::create_directory(dir_ / "folder.tz2");
  tz2::OutputFile file;
  EXPECT_FALSE(file.Create(Path("locked.tz2")));
  EXPECT_FALSE(file.Create(Path("folder.tz2")));
  EXPECT_FALSE(file.Create(Path("missing/out.tz2")));
  EXPECT_EQ(Get("locked.tz2"), "locked");
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder.tz2", "locked.tz2"}));
}

TEST_F(OutputFileTest, LinksAreWrittenThroughAndLoopsRefused) {
  fs::create_directory(dir_ / "models");
  Put("models/real.tz2", "old");
  fs::create_symlink("models/real.tz2", dir_ / "chain.tz2");
  fs::create_symlink("chain.tz2", dir_ / "out.tz2");      // a link to a link
  fs::create_symlink("models/new.tz2", dir_ / "new.tz2");  // a link to a file not made yet
  for (const char* name : {"out.tz2", "new.tz2"}) {
    tz2::OutputFile file;
    ASSERT_TRUE(file.Create(Path(name))) << name;
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), dir_ / "models") << name;
    file.Write("new", 3);
    ASSERT_TRUE(file.Commit()) << name;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.tz2"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.tz2"));
  EXPECT_EQ(Get("models/real.tz2"), "new");
  EXPECT_EQ(Get("models/new.tz2"), "new");
  fs::create_symlink("loop2.tz2", dir_ / "loop1.tz2");
  fs::create_symlink("loop1.tz2", dir_ / "loop2.tz2");
  tz2::OutputFile loop;
  EXPECT_FALSE(loop.Create(Path("loop1.tz2")));
}

}  // namespace
