// A run's own host root: links to the real plug-ins and configuration, private files.
#include "apps/tz2/RunFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "apps/tz2/SceneCommand.h"

namespace fs = std::filesystem;

namespace tz2cli {

// Builds the root in a fresh mkdtemp directory, then gives plugins/ one entry for each entry of
// the real plugins/, and gives plugcfg/ a link or a copy. One error code carries every step, and
// each later step runs only while it is still clear.
RunFolder::RunFolder(const HostFolders& real, Files files) : real_(real) {
  std::error_code ec;
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the path of the
  // directory it made, and that path becomes the root.
  std::string pattern = (fs::temp_directory_path(ec) / "tz2runXXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) throw CommandError("cannot make a temporary host folder in " + pattern);
  folders_ = HostFoldersFromRoot(pattern);
  fs::create_directory(folders_.plugins, ec);
  // A missing real plugcfg/ is not an error; the run then simply has no plugcfg/.
  if (!ec && fs::exists(real_.plugcfg)) {
    if (files == Files::Copy)
      fs::copy(real_.plugcfg, folders_.plugcfg, fs::copy_options::recursive, ec);
    else
      fs::create_directory_symlink(fs::absolute(real_.plugcfg), folders_.plugcfg, ec);
  }
  // Files::Copy copies only the .ini entries; every other entry is linked in both modes. Links use
  // absolute targets so they resolve from the temporary directory.
  if (!ec && fs::is_directory(real_.plugins, ec))
    for (auto it = fs::directory_iterator(real_.plugins, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path to = fs::path(folders_.plugins) / it->path().filename();
      if (files == Files::Copy && it->path().extension() == ".ini")
        fs::copy_file(it->path(), to, ec);
      else
        fs::create_symlink(fs::absolute(it->path()), to, ec);
    }
  // The first failed step lands here. Removing the partly built root before throwing means the
  // destructor never runs on a half-made folder.
  if (ec) {
    fs::remove_all(folders_.root, ec);
    throw CommandError("cannot make a temporary host folder beside " + real_.plugins);
  }
}

RunFolder::~RunFolder() {
  // Errors are swallowed so that destruction cannot throw.
  std::error_code ec;
  fs::remove_all(folders_.root, ec);
}

void RunFolder::PutPluginFile(const std::string& name, const std::string& bytes) const {
  const fs::path path = fs::path(folders_.plugins) / name;
  std::error_code ec;
  // Removing the link first makes the stream create a file of the run's own, instead of writing
  // through the link into the staged file.
  fs::remove(path, ec);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw CommandError("cannot write " + path.string());
}

void RunFolder::RestorePluginFile(const std::string& name) const {
  const fs::path path = fs::path(folders_.plugins) / name;
  const fs::path real = fs::absolute(fs::path(real_.plugins) / name);
  std::error_code ec;
  fs::remove(path, ec);
  // With no real file of that name nothing is linked, so the name is left absent in plugins/.
  if (fs::exists(real, ec)) fs::create_symlink(real, path, ec);
  if (ec) throw CommandError("cannot link " + real.string());
}

}  // namespace tz2cli
