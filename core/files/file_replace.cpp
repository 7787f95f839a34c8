/*
 * Swaps new contents into a file by way of a sibling: the data is written and synced there, the
 * descriptor closed, then the sibling renamed. One status runs through these steps; the first
 * error is kept, skips the rename and leads to the unlink.
 */
#include "core/files/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace vexan::core {
namespace {

namespace fs = std::filesystem;

core::CoreError system_error(int error) {
  return core::CoreError::io(std::system_category().message(error));
}

// A name beside the target that no other writer of this process uses at the same time.
fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> counter = 0;
  fs::path temporary = target;
  // For "a.mp3" in process 41 the first name is "a.mp3.41-0.part"; staying in the target's
  // directory matters because rename cannot cross file systems.
  temporary += fmt::format(".{}-{}.part", ::getpid(), counter++);
  return temporary;
}

core::Status write_all(int fd, core::ByteView data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    // A write may take fewer bytes than asked, so the loop resumes after them.
    written += static_cast<std::size_t>(n);
  }
  // Synced before the caller renames, so a crash cannot leave the target's name on unwritten data.
  if (::fsync(fd) != 0) return system_error(errno);
  return {};
}

}  // namespace

core::Status replace_file_contents(const fs::path& target, core::ByteView data) {
  const fs::path temporary = temporary_beside(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return system_error(errno);

  core::Status status = write_all(fd, data);
  if (::close(fd) != 0 && status.ok()) status = system_error(errno);
  if (status.ok() && ::rename(temporary.c_str(), target.c_str()) != 0) {
    status = system_error(errno);
  }
  if (!status.ok()) ::unlink(temporary.c_str());
  return status;
}

}  // namespace vexan::core
