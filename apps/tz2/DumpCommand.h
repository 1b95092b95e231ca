// `tz2 dump FILE.tz2 [--section NAME] [--json]`: every decoded value of a TZ2 file, as
// indented text or as JSON for scripts. Both come from one JSON document (DumpDocument), so
// they always hold the same values; floats are written with the digits that read back to
// the same 32-bit value, numbers that are not finite as the strings "nan", "inf", "-inf".
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}
namespace tz2 {
struct Tz2File;
}

namespace tz2cli {

struct DumpArgs {
  std::string file;
  std::string section;  // empty: all
  bool json = false;
};

// The section names --section takes, in file order after the header.
extern const char* const kDumpSections[8];

void AddDumpCommand(CLI::App& app, DumpArgs& args);
int RunDumpCommand(const DumpArgs& args);
// Writes the dump of `section` ("" for all) to `out`.
void WriteDump(const tz2::Tz2File& file, const std::string& section, bool json, std::ostream& out);

}  // namespace tz2cli
