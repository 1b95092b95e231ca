// Any bytes as a TZ2 file: the reader must refuse or accept them without reading outside the
// input, and what it accepts `tz2 info` prints.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "TZ2_Export/format/Tz2Reader.h"
#include "apps/tz2/InfoCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  tz2::Tz2File file;
  std::string error;
  if (!tz2::ReadTz2(bytes, file, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  std::ostringstream out;
  tz2cli::PrintInfo(file, out);
  return 0;
}
