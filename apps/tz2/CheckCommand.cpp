// tz2 check: the reader's verdict, then ModelCheck's lines (names converted for the terminal).
#include "apps/tz2/CheckCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "TZ2_Export/format/ModelCheck.h"
#include "TZ2_Export/format/Tz2Reader.h"
#include "host/standalone/Cp1251.h"

namespace tz2cli {

void AddCheckCommand(CLI::App& app, CheckArgs& a) {
  CLI::App* cmd = app.add_subcommand("check", "Check that a TZ2 file is sound: layout and meaning");
  cmd->add_option("file", a.file, "TZ2 file")->required();
  cmd->footer("One line per problem: the section, the element and the values.\n"
              "Exit status: 0 sound, 1 any problem (or the file cannot be read).");
}

int RunCheckCommand(const CheckArgs& a) {
  tz2::Tz2File file;
  std::string error;
  if (!tz2::ReadTz2File(a.file, file, error)) {
    std::cout << error << "\n";  // names the file (a path in UTF-8) and the place
    return 1;
  }
  const std::vector<std::string> problems = tz2::CheckModel(file);
  for (const std::string& line : problems) std::cout << a.file << ": " << Cp1251ToUtf8(line) << "\n";
  if (problems.empty()) std::cout << a.file << ": sound\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace tz2cli
