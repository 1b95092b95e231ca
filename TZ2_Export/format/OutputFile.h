// OutputFile: the TZ2 file being written.
//
// The file is written to a temporary file beside the target and renamed over the target only
// when it is complete, so a failed export never leaves a half-written file or damages an
// existing one. Every write and seek result is checked; after the first failure the file
// counts as failed and Commit reports it.
//
// Safe replacement:
//   - an existing target must be writable as the file creation would need it (not read-only,
//     not a folder, not held open without write sharing); otherwise Create fails and nothing
//     is touched;
//   - a target that is a symbolic link is written through: the file it finally points to is
//     replaced (its temporary file lies beside that file) and the link stays a link;
//   - the temporary file "<name>.<8 hex digits>.part" is created exclusively under a fresh name
//     in the final file's folder, so a file or link already at such a name is never opened,
//     followed or reused, and two exports to one folder never share one; it is removed on
//     every way out but success (Commit's rename, Abandon, the destructor);
//   - the new file keeps the permission bits of the file it replaces.
#pragma once

#include <cstdint>
#include <string>

#include "collect/ByteStream.h"
#include "platform/WinTypes.h"

namespace tz2 {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the temporary file for `target`; false when the target cannot be written or the
  // temporary file cannot be created.
  bool Create(const std::string& target);
  bool IsOpen() const { return handle_ != nullptr; }
  bool Failed() const { return failed_; }
  const std::string& Target() const { return target_; }
  // The file Commit replaces: the target, or the file a link there finally points to.
  const std::string& FinalPath() const { return final_; }
  const std::string& TemporaryPath() const { return temporary_; }

  void Write(const void* bytes, std::uint32_t n);
  void WriteU8(std::uint8_t v) { Write(&v, 1); }
  void WriteU16(std::uint16_t v);
  void WriteU32(std::uint32_t v);
  void WriteF32(float v);
  void WriteStream(const ByteStream& stream) { Write(stream.Buffer(), stream.Size()); }

  // The current file position.
  std::uint32_t Position();
  void Seek(std::uint32_t offset);
  void SeekToEnd();

  // Closes the file and, when nothing failed, renames it over the final file. False when a
  // write, seek, close or the rename failed; the temporary file is removed then.
  bool Commit();
  // Closes and removes the temporary file; the target is left as it was.
  void Abandon();

 private:
  HANDLE handle_ = nullptr;
  bool failed_ = false;
  bool replaces_ = false;    // the final file existed when the temporary file was made
  unsigned permissions_ = 0; // its permission bits then
  std::string target_;
  std::string final_;
  std::string temporary_;
};

}  // namespace tz2
