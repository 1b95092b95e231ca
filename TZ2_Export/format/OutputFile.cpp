// Checked writes to a temporary file that replaces the target when complete (see OutputFile.h).
#include "TZ2_Export/format/OutputFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/Windows.h"

namespace tz2 {
namespace {

namespace fs = std::filesystem;

// More links than this in a row count as a loop.
constexpr int kMaxLinks = 40;
// Names tried for the temporary file before giving up.
constexpr int kTemporaryNameAttempts = 100;

// The file `path` names: the path itself, or for a symbolic link the file it finally points to
// (followed link by link; a relative link counts from the link's own folder). Empty for a loop.
std::string ResolveLinks(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) return {};
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return {};
}

// Whether an existing file opens for writing as its creation would open it (the check that
// refuses read-only files, folders and files held without write sharing); true for a file that
// does not exist yet (its folder decides when the temporary file is made).
bool ExistingFileWritable(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  CloseHandle(h);
  return true;
}

// A new file "<path>.<8 hex digits>.part" made exclusively: a name that is taken (by a file, a
// folder or a link, dangling or not) is never opened, and the next name is tried.
HANDLE CreateTemporary(const std::string& path, std::string& temporary) {
  std::random_device seed;
  std::mt19937 next(seed());
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(next()));
    temporary = path + suffix;
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE && h != nullptr) return h;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(temporary, ec))) break;  // not a name clash: the folder refuses
  }
  temporary.clear();
  return INVALID_HANDLE_VALUE;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Create(const std::string& target) {
  Abandon();
  target_ = target;
  final_ = ResolveLinks(target);
  temporary_.clear();
  failed_ = false;
  if (final_.empty() || !ExistingFileWritable(final_)) return false;
  std::error_code ec;
  const fs::file_status existing = fs::status(final_, ec);
  replaces_ = !ec && fs::is_regular_file(existing);
  permissions_ = replaces_ ? static_cast<unsigned>(existing.permissions() & fs::perms::mask) : 0;
  HANDLE h = CreateTemporary(final_, temporary_);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  return true;
}

void OutputFile::Write(const void* bytes, std::uint32_t n) {
  if (!handle_ || failed_) { failed_ = true; return; }
  if (n == 0) return;
  DWORD written = 0;
  if (!WriteFile(handle_, bytes, n, &written, nullptr) || written != n) failed_ = true;
}

void OutputFile::WriteU16(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  Write(b, 2);
}

void OutputFile::WriteU32(std::uint32_t v) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  Write(b, 4);
}

void OutputFile::WriteF32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteU32(bits);
}

std::uint32_t OutputFile::Position() {
  if (!handle_ || failed_) { failed_ = true; return 0; }
  const DWORD pos = SetFilePointer(handle_, 0, nullptr, FILE_CURRENT);
  if (pos == INVALID_SET_FILE_POINTER) { failed_ = true; return 0; }
  return pos;
}

void OutputFile::Seek(std::uint32_t offset) {
  if (!handle_ || failed_) { failed_ = true; return; }
  if (SetFilePointer(handle_, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    failed_ = true;
}

void OutputFile::SeekToEnd() {
  if (!handle_ || failed_) { failed_ = true; return; }
  if (SetFilePointer(handle_, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) failed_ = true;
}

bool OutputFile::Commit() {
  if (!handle_) return false;
  const bool closed = CloseHandle(handle_) != FALSE;
  handle_ = nullptr;
  std::error_code ec;
  if (!failed_ && closed && replaces_) fs::permissions(temporary_, static_cast<fs::perms>(permissions_), ec);
  if (!failed_ && closed && !ec) fs::rename(temporary_, final_, ec);
  if (failed_ || !closed || ec) {
    fs::remove(temporary_, ec);
    failed_ = true;
    return false;
  }
  return true;
}

void OutputFile::Abandon() {
  if (!handle_) return;
  CloseHandle(handle_);
  handle_ = nullptr;
  std::error_code ec;
  fs::remove(temporary_, ec);
}

}  // namespace tz2
