// `tz2 check FILE.tz2`: everything the reader checks, then the meaning rules of ModelCheck;
// one line per problem on standard output, exit status 0 when the file is sound, 1 otherwise.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace tz2cli {

struct CheckArgs {
  std::string file;
};

void AddCheckCommand(CLI::App& app, CheckArgs& args);
int RunCheckCommand(const CheckArgs& args);

}  // namespace tz2cli
