// ImportModel: the import in a child process. The child reads the file and converts it into a
// scene (ImportModelInProcess), then sends back over a pipe, as records of a type byte, a
// length and the bytes: each warning as it arises, the clips, and the scene as a scene-file
// document (in MessagePack, which is quicker to write and read than the text) or the reason
// it failed. This process loads the scene with the checked scene loader. When
// the child ends without an answer (Assimp crashed or aborted on a damaged file), the import
// fails with one line and the current scene stays as it was.
//
// The child may use at most three quarters of the machine's memory, so that a file declaring
// absurd counts fails at once with a clear reason instead of pushing the machine into swap
// (not under AddressSanitizer, whose shadow memory needs the address space, and whose
// operator new aborts on a failed allocation, whatever its options say).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "host/standalone/Scene.h"
#include "host/standalone/SceneFile.h"
#include "import/ImportContext.h"

#if defined(__SANITIZE_ADDRESS__)
#define TZ2_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TZ2_ADDRESS_SANITIZER 1
#endif
#endif

namespace tz2import {
namespace {

enum Record : char { kWarning = 'W', kClip = 'C', kClipIndex = 'I', kScene = 'S', kError = 'E' };

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Send(int fd, Record type, const std::string& bytes) {
  char head[5];
  head[0] = type;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(head + 1, &length, 4);
  if (WriteAll(fd, head, sizeof head)) WriteAll(fd, bytes.data(), bytes.size());
}

void LimitMemory() {
#ifndef TZ2_ADDRESS_SANITIZER
  const rlim_t cap = static_cast<rlim_t>(PhysicalMemory() / 4 * 3);
  rlimit limit{};
  if (cap == 0 || getrlimit(RLIMIT_AS, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= cap) return;
  limit.rlim_cur = cap;
  setrlimit(RLIMIT_AS, &limit);
#endif
}

[[noreturn]] void RunChild(int fd, const std::string& path, const ImportOptions& options) {
  LimitMemory();
  ImportReport report;
  report.onWarning = [fd](const std::string& warning) { Send(fd, kWarning, warning); };
  std::string error;
  const bool ok = ImportModelInProcess(path, options, report, error);
  for (const std::string& clip : report.clips) Send(fd, kClip, clip);
  Send(fd, kClipIndex, std::to_string(report.clipIndex));
  std::string packed;
  try {
    if (ok && !WriteSceneBinary(TheScene(), packed, &error)) error = path + ": " + error;
  } catch (const std::bad_alloc&) {
    error = path + ": the imported scene takes more than this machine's memory";
  }
  if (ok && error.empty()) Send(fd, kScene, packed);
  else Send(fd, kError, error);
  close(fd);
  _exit(0);  // no destructors or exit handlers of the parent's copy
}

std::string ReadAll(int fd) {
  std::string bytes(std::size_t{1} << 16, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(2 * size);
    const ssize_t n = read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::uintmax_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(size) : 0;
}

bool ImportModel(const std::string& path, const ImportOptions& options, ImportReport& report, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = path + ": cannot start the importer (" + std::strerror(errno) + ")";
    return false;
  }
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns between the processes (the system may refuse)
  const pid_t child = fork();
  if (child < 0) {
    error = path + ": cannot start the importer (" + std::strerror(errno) + ")";
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], path, options);
  }
  close(fds[1]);
  const std::string bytes = ReadAll(fds[0]);
  close(fds[0]);

  std::optional<std::string_view> scene;
  std::optional<std::string> failure;
  for (std::size_t at = 0; at + 5 <= bytes.size();) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 1, 4);
    if (bytes.size() - at - 5 < length) break;  // cut off by a crash
    const char type = bytes[at];
    const std::string_view record(bytes.data() + at + 5, length);
    at += 5 + length;
    switch (type) {
      case kWarning:
        report.warnings.emplace_back(record);
        if (report.onWarning) report.onWarning(report.warnings.back());
        break;
      case kClip: report.clips.emplace_back(record); break;
      case kClipIndex: report.clipIndex = std::atoi(std::string(record).c_str()); break;
      case kScene: scene = record; break;
      case kError: failure = std::string(record); break;
    }
  }
  // The scene is loaded while the child's memory is being given back.
  std::string loadError;
  std::unique_ptr<Scene> loaded;
  try {
    if (scene) loaded = ParseSceneBinary(*scene, path, &loadError);
  } catch (const std::bad_alloc&) {
    loadError = path + ": the imported scene takes more than this machine's memory";
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    error = path + ": the importer crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (!scene && !failure)) {
    error = path + ": the importer stopped without an answer (exit status " +
            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return false;
  }
  if (failure) {
    error = *failure;
    return false;
  }
  if (loaded == nullptr) {
    error = loadError;
    return false;
  }
  SetCurrentScene(std::move(loaded));
  TheScene().SetSaveRequired(false);
  return true;
}

}  // namespace tz2import
