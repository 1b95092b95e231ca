// The heap of an export in huge pages: the address space it grows into is advised for them.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/tz2/HeapPages.h"

namespace {

// The VmFlags line of the mapping of this process that holds `address`, or "" when none does.
std::string FlagsOfMappingAt(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= address && address < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

}  // namespace

TEST(HeapPagesTest, HeapGrowsIntoAddressSpaceAdvisedForHugePages) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the C library's allocator is not the one in use";
#endif
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  if (!std::getline(thp, mode) || mode.find("[never]") != std::string::npos)
    GTEST_SKIP() << "this system has no transparent huge pages";

  tz2cli::UseLargeHeapPages();
  // A block allocated afterwards comes from the heap (not a mapping of its own) and its middle
  // lies in the advised part.
  std::vector<char> block(8u << 20, 1);
  const auto middle = reinterpret_cast<std::uintptr_t>(block.data()) + block.size() / 2;
  const std::string flags = FlagsOfMappingAt(middle);
  ASSERT_FALSE(flags.empty()) << "no mapping holds the block";
  EXPECT_NE((flags + " ").find(" hg "), std::string::npos) << flags;
  EXPECT_EQ(block[block.size() - 1], 1);
}
