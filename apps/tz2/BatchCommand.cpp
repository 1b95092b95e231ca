// tz2 batch: inputs, per-export host folders, child processes N at a time, the summary.
#include "apps/tz2/BatchCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "TZ2_Export/format/Tz2Reader.h"
#include "apps/tz2/RunFolder.h"
#include "apps/tz2/SceneCommand.h"
#include "host/standalone/HostFolders.h"
#include "import/ModelImport.h"

// The current environment is copied from here into each child's envp, minus TZ2_HOME.
extern char** environ;

namespace tz2cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The size check comes first so the subtraction cannot wrap. For example, ".json" against tail
// ".scene.json" is false.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Only used while walking folders; files named directly on the command line are taken whatever
// their extension.
bool IsExportable(const fs::path& p) {
  return EndsWith(p.filename().string(), ".scene.json") || tz2import::IsModelFile(p.string());
}

// One file of the batch and what became of it.
struct Job {
  std::string input, output;
  int status = -1;         // exit status; -1 not run yet
  std::string result;      // "written" or the reason
  std::vector<std::string> messages;
  int levels = 0, frames = 0;
  std::uintmax_t bytes = 0;
  double seconds = 0;
  // While running:
  pid_t pid = 0;
  std::unique_ptr<RunFolder> home;  // the export's own host folder
  Clock::time_point start;
};

// Children are started as this same executable. The plain name is used only when the link cannot
// be read.
std::string SelfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("tz2") : p.string();
}

// Starts `tz2 export` for the job; its output goes to home/log.txt.
bool Start(Job& job, const std::vector<std::string>& flags, const HostFolders& staged, std::string& error) {
  try {
    // A CommandError while staging the folder becomes the job's error. The caller then resets home
    // and fails the job without starting it.
    job.home = std::make_unique<RunFolder>(staged, RunFolder::Files::Copy);
  } catch (const CommandError& e) {
    error = e.what();
    return false;
  }
  std::vector<std::string> args = {SelfPath(), "export", job.input, "-o", job.output, "--no-preview"};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<std::string> env;
  // The prefix length 9 is that of "TZ2_HOME=". Any inherited value is dropped so the child sees
  // exactly one TZ2_HOME, the job's own.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TZ2_HOME=", 9) != 0) env.emplace_back(*e);
  env.push_back("TZ2_HOME=" + job.home->Folders().root);
  std::vector<char*> argv, envp;
  // argv and envp point into args and env, which must stay alive until posix_spawn returns; both
  // live until Start ends.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (fs::path(job.home->Folders().root) / "log.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so a question the child asks reads end of file instead of waiting
  // on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error is duplicated onto the log's descriptor, so both streams land in log.txt in the
  // order they were written.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  job.start = Clock::now();
  // posix_spawn returns its error number rather than setting errno, hence strerror(rc).
  const int rc = ::posix_spawn(&job.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = std::string("cannot start tz2: ") + std::strerror(rc);
    return false;
  }
  return true;
}

// Reads what the export printed and wrote, and removes its host folder.
void Finish(Job& job, int raw) {
  // Time is measured when this process reaps the child, so it includes the wait for waitpid to
  // report it.
  job.seconds = std::chrono::duration<double>(Clock::now() - job.start).count();
  // The log lives in the host folder, so it must be read before home is reset. Empty lines are
  // skipped.
  std::ifstream log(fs::path(job.home->Folders().root) / "log.txt");
  for (std::string line; std::getline(log, line);)
    if (!line.empty()) job.messages.push_back(line);
  job.home.reset();
  if (WIFEXITED(raw)) {
    job.status = WEXITSTATUS(raw);
  } else {
    // A child killed by a signal counts as status 1, with the signal number added to its messages.
    job.status = 1;
    job.messages.push_back("the export ended with signal " + std::to_string(WTERMSIG(raw)));
  }
  tz2::Tz2File file;
  std::string error;
  std::error_code ec;
  // Levels, frames and bytes are filled from any readable output, even for a failed export.
  // Otherwise they stay 0.
  if (fs::exists(job.output, ec) && tz2::ReadTz2File(job.output, file, error)) {
    job.levels = file.header.meshLevelCount;
    job.frames = file.header.frameCount;
    job.bytes = fs::file_size(job.output, ec);
  }
  if (job.status == 0) {
    job.result = "written";
    return;
  }
  // The reason: the first error box or tz2 line of the export, else its last line.
  std::string reason = job.messages.empty() ? std::string() : job.messages.back();
  for (const std::string& line : job.messages)
    if (line.rfind("Error", 0) == 0 || line.rfind("tz2: ", 0) == 0) {
      reason = line;
      break;
    }
  job.result = "failed (" + std::to_string(job.status) + ")" + (reason.empty() ? std::string() : ": " + reason);
}

// For inputs that never ran: status 1, and the reason appears both in the result and in the
// messages.
void Fail(Job& job, const std::string& why) {
  job.status = 1;
  job.result = "failed (1): " + why;
  job.messages.push_back(why);
}

// The export flags given on the command line, as they were typed.
std::vector<std::string> GivenExportFlags(const CLI::App* cmd) {
  std::vector<std::string> out;
  for (const CLI::Option* opt : cmd->get_options()) {
    // Only options of the export group that were actually given are passed on, so each child's
    // defaults apply otherwise.
    if (opt->get_group() != kExportFlagsGroup || opt->count() == 0) continue;
    const std::string name = "--" + opt->get_single_name();
    if (opt->get_items_expected_max() == 0) {  // a flag
      out.push_back(name);
      continue;
    }
    // An option given twice is repeated per value, e.g. --x a --x b, in the order the parser kept
    // them.
    for (const std::string& value : opt->results()) {
      out.push_back(name);
      out.push_back(value);
    }
  }
  return out;
}

void PrintTable(const std::vector<Job>& jobs, std::ostream& out) {
  // The starting width of 4 is the length of the "file" header; the column widens to the longest
  // input.
  std::size_t width = 4;
  for (const Job& j : jobs) width = std::max(width, j.input.size());
  out << std::left << std::setw(static_cast<int>(width)) << "file" << "  " << std::setw(8) << "result" << std::right
      << std::setw(8) << "levels" << std::setw(8) << "frames" << std::setw(12) << "bytes" << std::setw(10)
      << "seconds" << "\n";
  for (const Job& j : jobs) {
    const bool written = j.status == 0;
    out << std::left << std::setw(static_cast<int>(width)) << j.input << "  " << std::setw(8)
        << (written ? "written" : "failed") << std::right << std::setw(8) << j.levels << std::setw(8) << j.frames
        << std::setw(12) << j.bytes << std::setw(10) << std::fixed << std::setprecision(2) << j.seconds << "\n";
    if (!written) out << "  " << j.result << "\n";
  }
  // Fixed notation is switched off again so later output to the stream is not forced into it.
  out.unsetf(std::ios::fixed);
}

bool WriteReport(const std::string& path, const std::vector<Job>& jobs, const std::string& outputDir, int jobCount,
                 int status) {
  nlohmann::ordered_json j;
  j["outputDir"] = outputDir;
  // "jobs" records the number of parallel exports, not the number of files.
  j["jobs"] = jobCount;
  j["status"] = status;
  j["files"] = nlohmann::ordered_json::array();
  for (const Job& job : jobs)
    j["files"].push_back({{"input", job.input}, {"output", job.output}, {"status", job.status},
                          {"result", job.result}, {"levels", job.levels}, {"frames", job.frames},
                          {"bytes", job.bytes}, {"seconds", job.seconds}, {"messages", job.messages}});
  std::ofstream out(path);
  out << j.dump(2) << "\n";
  // A file that could not be opened leaves the stream failed, so this returns false as well.
  return static_cast<bool>(out.flush());
}

}  // namespace

std::vector<std::string> CollectBatchInputs(const std::vector<std::string>& inputs) {
  // The set sorts and removes duplicates, but only identical strings: "a.obj" and "./a.obj" are
  // both kept.
  std::set<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    // Anything that is not a directory, including a path whose status cannot be read, is taken as
    // a file.
    if (!fs::is_directory(input, ec)) {
      files.insert(input);
      continue;
    }
    for (auto it = fs::recursive_directory_iterator(input, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsExportable(it->path())) files.insert(it->path().string());
  }
  return {files.begin(), files.end()};
}

void AddBatchCommand(CLI::App& app, BatchArgs& a) {
  CLI::App* cmd = app.add_subcommand("batch", "Export many scene and model files at once");
  // The subcommand is kept so RunBatchCommand can read back which export flags were typed.
  a.command = cmd;
  cmd->add_option("inputs", a.inputs, "Scene files, model files and folders (walked for both)")->required();
  cmd->add_option("-o,--output", a.outputDir, "Folder for the TZ2 files (made when missing)")->required();
  cmd->add_option("-j,--jobs", a.jobs, "Exports at once (default: the number of cores)")->check(CLI::Range(1, 256));
  cmd->add_option("--report", a.report, "Also write the summary as JSON to this file");
  AddExportFlags(cmd, a.exportFlags);
  cmd->footer(
      "Each export runs as 'tz2 export INPUT -o OUTDIR/NAME.tz2 --no-preview' with the export flags\n"
      "given here, in a host folder of its own. Exit status: 0 when every file was written, else\n"
      "the highest status among the files (see tz2 export --help; 1 for a file that could not be\n"
      "exported at all).");
}

int RunBatchCommand(const BatchArgs& a) {
  const std::vector<std::string> files = CollectBatchInputs(a.inputs);
  if (files.empty()) {
    std::cerr << "tz2: no scene or model files found\n";
    return 1;
  }
  std::error_code ec;
  // The result of create_directories is not checked; the is_directory test below decides.
  fs::create_directories(a.outputDir, ec);
  if (!fs::is_directory(a.outputDir, ec)) {
    std::cerr << "tz2: " << a.outputDir << ": cannot make the output folder\n";
    return 1;
  }
  const HostFolders staged = LocateHostFolders();
  const std::vector<std::string> flags = GivenExportFlags(a.command);

  std::vector<Job> jobs(files.size());
  std::map<std::string, std::vector<std::size_t>> byOutput;
  for (std::size_t i = 0; i < files.size(); ++i) {
    jobs[i].input = files[i];
    // Only the file name of the default output is kept. Inputs with the same name in different
    // folders therefore share one output path.
    jobs[i].output = (fs::path(a.outputDir) / fs::path(DefaultOutput(files[i])).filename()).string();
    byOutput[jobs[i].output].push_back(i);
  }
  // Every input of a shared output fails and none of them is exported. For example, a/x.obj and
  // b/x.obj both fail on OUTDIR/x.tz2.
  for (const auto& [output, users] : byOutput)
    if (users.size() > 1)
      for (std::size_t i : users) Fail(jobs[i], "another input is also exported to " + output);
  // The status < 0 test skips inputs that already failed above.
  for (Job& j : jobs)
    if (j.status < 0 && !fs::is_regular_file(j.input, ec)) Fail(j, "no such file");

  // hardware_concurrency may report 0, so at least one export runs.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parallel = a.jobs > 0 ? static_cast<std::size_t>(a.jobs) : cores;
  const bool terminal = ::isatty(STDERR_FILENO);
  std::size_t next = 0, done = 0, running = 0;
  const std::size_t total = jobs.size();
  auto progress = [&](const Job& j) {
    ++done;
    if (terminal)
      std::cerr << "[" << done << "/" << total << "] " << j.input << ": " << j.result << " (" << std::fixed
                << std::setprecision(1) << j.seconds << " s)\n"
                << std::defaultfloat;
  };
  while (done < total) {
    // Inputs that failed before starting count as done without taking a slot. Only started exports
    // raise running.
    while (running < parallel && next < total) {
      Job& j = jobs[next++];
      if (j.status >= 0) {
        progress(j);
        continue;
      }
      std::string error;
      if (Start(j, flags, staged, error)) {
        ++running;
      } else {
        j.home.reset();
        Fail(j, error);
        progress(j);
      }
    }
    // With nothing running, every remaining job was settled in the inner loop, so the outer test
    // ends the loop.
    if (running == 0) continue;
    int raw = 0;
    // Any child is reaped; it is matched to its job by pid. An interrupted wait is retried, and
    // any other error ends the loop.
    const pid_t pid = ::waitpid(-1, &raw, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Job& j : jobs)
      if (j.pid == pid && j.status < 0) {
        Finish(j, raw);
        --running;
        progress(j);
      }
  }

  int worst = 0;
  // Failed jobs have status 1 or the export's own status, so 0 remains only when every file was
  // written.
  for (const Job& j : jobs) worst = std::max(worst, j.status);
  PrintTable(jobs, std::cout);
  if (!a.report.empty() && !WriteReport(a.report, jobs, a.outputDir, static_cast<int>(parallel), worst)) {
    std::cerr << "tz2: " << a.report << ": cannot write the report\n";
    // A report that cannot be written raises the exit status to at least 1 without touching the
    // table.
    worst = std::max(worst, 1);
  }
  return worst;
}

}  // namespace tz2cli
