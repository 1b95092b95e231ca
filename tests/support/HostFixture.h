// HostTest: the fixture for tests that drive the standalone host. Every test starts with a
// clean platform (desktop, modules, records) and an empty scene, and fails when the host
// reported an assertion (assert1) that the test did not declare with ExpectAssertions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/standalone/ModuleLoader.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The test expects exactly n assertion reports.
  void ExpectAssertions(int n) { expectedAssertions_ = n; }
  // A fresh directory for the test's files (removed afterwards).
  const std::string& TempDir();

 private:
  int expectedAssertions_ = 0;
  std::string tempDir_;
};

// A HostTest that loads staged plug-in modules (build/stage/plugins/<file>) in-process with
// the host's module loader and the host's registry; they are unloaded after the test. Only
// modules that write nothing beside themselves may be loaded from the stage; the others run
// in a PrivateHost folder.
class StagedModuleTest : public HostTest {
 protected:
  void TearDown() override;
  // Loads the module; a failure names the loader's report.
  ::testing::AssertionResult LoadStaged(const std::string& fileName);
  ModuleLoader loader_;
};
