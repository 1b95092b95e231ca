// The host test fixture: clean state before, checked assertion reports and cleanup after.
#include "tests/support/HostFixture.h"

#include <cstdlib>
#include <filesystem>

#include "host/Interface.h"
#include "host/standalone/Scene.h"
#include "platform/Desktop.h"

void HostTest::SetUp() {
  // The platform is reset, then the scene, so every test starts from a clean host.
  ResetPlatform();
  ResetScene();
}

void HostTest::TearDown() {
  // Counted before the resets below clear the records, and compared with the number set by
  // ExpectAssertions.
  EXPECT_EQ(static_cast<int>(AssertionRecords().size()), expectedAssertions_) << "unexpected assert1 reports";
  ResetScene();
  ResetPlatform();
  if (!tempDir_.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing inside TearDown.
    std::filesystem::remove_all(tempDir_, ec);
  }
}

const std::string& HostTest::TempDir() {
  // The folder is made on the first call only; if mkdtemp fails, tempDir_ stays empty and the next
  // call tries again.
  if (tempDir_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tz2testXXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) tempDir_ = made;
  }
  return tempDir_;
}

void StagedModuleTest::TearDown() {
  // Modules are unloaded before the base resets the platform and scene.
  loader_.UnloadAll();
  HostTest::TearDown();
}

::testing::AssertionResult StagedModuleTest::LoadStaged(const std::string& fileName) {
  const std::string path = (std::filesystem::path(TZ2_STAGE_DIR) / "plugins" / fileName).string();
  if (loader_.LoadModule(path)) return ::testing::AssertionSuccess();
  std::string why = "no report";
  // The failure names the loader's last report, or "no report".
  if (!loader_.Reports().empty()) why = FormatModuleReport(loader_.Reports().back());
  return ::testing::AssertionFailure() << path << " did not load: " << why;
}
