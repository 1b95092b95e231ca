// PrivateHost: a host folder of the test's own and runs of the staged tz2 against it.
#include "tests/support/PrivateHost.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

PrivateHost::PrivateHost() {
  std::string pattern = (fs::temp_directory_path() / "tz2hostXXXXXX").string();
  // mkdtemp gives each host its own new folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary host folder");
  root_ = pattern;
  fs::create_directories(root_ / "plugins");
  fs::create_directories(root_ / "plugcfg");
  // Every staged plug-in except .ini files is linked into plugins, so the host starts without the
  // stage's ini files.
  for (const auto& entry : fs::directory_iterator(fs::path(TZ2_STAGE_DIR) / "plugins"))
    if (entry.path().extension() != ".ini")
      fs::create_symlink(entry.path(), root_ / "plugins" / entry.path().filename());
  // Seeds the physique.ini that runs read from plugcfg.
  Write("plugcfg/physique.ini", "[BulgeEditorState]\nUSE_2.2_RIGID_DEFORMATIONS=Yes\n");
}

PrivateHost::~PrivateHost() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; remove_all deletes the links, not
  // the staged files they point to.
  fs::remove_all(root_, ec);
}

Tz2Run PrivateHost::Tz2(const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::string>& env) const {
  std::vector<std::string> all = env;
  // TZ2_HOME points the run at this folder, and RunProgram drops any inherited TZ2_HOME in its
  // favour.
  all.push_back("TZ2_HOME=" + root_.string());
  return RunProgram(std::string(TZ2_STAGE_DIR) + "/bin/tz2", args, input, all);
}

void PrivateHost::Write(const std::string& name, const std::string& bytes) const {
  const fs::path path = root_ / name;
  // Missing parent folders are created first.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string PrivateHost::Read(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  // A missing file reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Tz2Run RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& env) {
  // The child's environment: ours, with the given entries replacing same-named ones.
  std::vector<std::string> envText;
  // Inherited entries whose name matches a given entry are dropped, and the given entries are
  // appended: an inherited X=1 with a given "X=2" leaves only X=2.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : env) replaced |= mine.substr(0, mine.find('=')) == name;
    if (!replaced) envText.push_back(entry);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // envp and argv point into envText and argText, which must not change until the spawn is done.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 copies onto 0, 1 and 2 do
  // not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Tz2Run r;
  // When the spawn fails, only err is set; status and signal keep their defaults.
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    r.err = "cannot start " + program;
    return r;
  }
  // Feed standard input and drain both outputs together, so neither side blocks on a full pipe.
  std::size_t written = 0;
  // With no input, the write end is closed at once, so the child reads end of file.
  if (input.empty()) {
    ::close(in[1]);
    in[1] = -1;
  }
  // With SIGPIPE ignored, writing to a child that has exited fails with an error instead of
  // killing the test process.
  std::signal(SIGPIPE, SIG_IGN);
  char buf[65536];
  // The loop runs until both outputs are closed; a descriptor of -1 is left out of the poll set.
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out[0] >= 0) fds[n++] = {out[0], POLLIN, 0};
    if (err[0] >= 0) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t w = ::write(in[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A short write is continued at the next poll; the input end closes when everything is
        // written or a write fails.
        if (w < 0 || written == input.size()) {
          ::close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      std::string& sink = fds[i].fd == out[0] ? r.out : r.err;
      if (got > 0) {
        sink.append(buf, static_cast<std::size_t>(got));
      } else {
        int& fd = fds[i].fd == out[0] ? out[0] : err[0];
        ::close(fd);
        fd = -1;
      }
    }
  }
  // Input still unwritten when both outputs closed is abandoned here.
  if (in[1] >= 0) ::close(in[1]);
  int raw = 0;
  // waitpid is retried if a signal interrupts it.
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  // status is set only on a normal exit, and signal only when a signal ended the child.
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  return r;
}
