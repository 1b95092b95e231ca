// PrivateHost: the staged tz2 program run as a user runs it, against a host folder of the
// test's own. The folder (a fresh temporary directory) links every staged plug-in module and
// holds its own plugcfg/physique.ini, so the ini files the modules write land there and no
// option stored by an earlier run or another test can reach this one. The folder is removed
// when the object goes.
//
//   PrivateHost host;
//   host.Write("a.scene.json", json);
//   const Tz2Run r = host.Tz2({"export", host.Path("a.scene.json"), "-o", host.Path("a.tz2"), "--no-preview"});
//   EXPECT_EQ(r.status, 0) << r.err;
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What one run printed and how it ended.
struct Tz2Run {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out, err;
};

class PrivateHost {
 public:
  PrivateHost();
  ~PrivateHost();
  PrivateHost(const PrivateHost&) = delete;
  PrivateHost& operator=(const PrivateHost&) = delete;

  // The host's root folder (with plugins/ and plugcfg/) and a path below it.
  const std::filesystem::path& Root() const { return root_; }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string PluginPath(const std::string& name) const { return (root_ / "plugins" / name).string(); }

  // Runs the staged tz2 with these arguments (each passed as one argument, no shell), with
  // TZ2_HOME set to this folder, standard input from `input` and extra environment entries
  // ("NAME=value").
  Tz2Run Tz2(const std::vector<std::string>& args, const std::string& input = {},
             const std::vector<std::string>& env = {}) const;

  // Writes or reads a file below the folder (binary, whole).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

 private:
  std::filesystem::path root_;
};

// Runs a program with arguments (no shell) and collects what it printed; for tests that run
// other staged programs or tools.
Tz2Run RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = {},
                  const std::vector<std::string>& env = {});
