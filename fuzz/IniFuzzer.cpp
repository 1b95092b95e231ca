// Any text as an ini file, and a write of any section, key and value into it: the reader
// lists and looks up without fault, and a write the writer accepts reads back as written and
// does not change the file when it is repeated.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Profile.h"

namespace {

std::string g_path;

std::string FileText() {
  std::ifstream in(g_path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A C string: the text up to its first zero.
std::string Text(FuzzedDataProvider& input, std::size_t most) { return input.ConsumeRandomLengthString(most).c_str(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("tz2-fuzz-ini-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  g_path = (dir / "fuzz.ini").string();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(g_path).parent_path(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = Text(input, 64), key = Text(input, 64), value = Text(input, 256);
  const std::string content = input.ConsumeRemainingBytesAsString();
  std::ofstream(g_path, std::ios::binary | std::ios::trunc) << content;

  std::vector<char> buffer(content.size() + 512);
  const auto size32 = static_cast<DWORD>(buffer.size());
  GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), size32, g_path.c_str());
  GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), size32, g_path.c_str());
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), size32, g_path.c_str());
  GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, g_path.c_str());

  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), g_path.c_str())) return 0;
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", buffer.data(), size32, g_path.c_str());
  if (std::string(buffer.data(), n) != value) {
    std::fprintf(stderr, "[%s] '%s' = '%s' reads back as '%s'\n", section.c_str(), key.c_str(), value.c_str(),
                 std::string(buffer.data(), n).c_str());
    __builtin_trap();
  }
  const std::string once = FileText();
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), g_path.c_str()) || FileText() != once) {
    std::fprintf(stderr, "writing [%s] '%s' again changed the file\n", section.c_str(), key.c_str());
    __builtin_trap();
  }
  return 0;
}
