// RunFolder: a host root of one run's own, for runs that must give a plug-in another file
// beside its module without touching the staged one (`tz2 props --table`). Its plugins/
// links every file of the real plugins/ folder and its plugcfg/ links the real plugcfg/;
// a file put into plugins/ replaces the link for this run only, so the staged files stay as
// they are and runs at the same time cannot disturb each other. The folder (a fresh
// temporary directory) is removed when the object goes.
//
// The host runs from Folders(): modules load from the links, and a module finds the files
// beside itself in the run's plugins/. An ini file a module writes during the run replaces
// its link there (ini files are written anew and renamed into place), so it goes with the
// folder. With Files::Copy the ini files of plugins/ and the whole plugcfg/ are copies, not
// links, so nothing the run writes there (the host's configuration included) can reach the
// staged files: `tz2 batch` runs each export so.
#pragma once

#include <string>

#include "host/standalone/HostFolders.h"

namespace tz2cli {

class RunFolder {
 public:
  // How the run sees the real folder's files other than the modules.
  enum class Files { Link, Copy };
  // Throws CommandError when the folder cannot be made.
  explicit RunFolder(const HostFolders& real, Files files = Files::Link);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const HostFolders& Folders() const { return folders_; }
  // Writes a file of plugins/ with these bytes, in place of its link.
  void PutPluginFile(const std::string& name, const std::string& bytes) const;
  // Puts back the link to the real plugins/ file of that name (or no file when there is none).
  void RestorePluginFile(const std::string& name) const;

 private:
  HostFolders real_;
  HostFolders folders_;
};

}  // namespace tz2cli
