#include "core/upload/local_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnknownName = "unknown.mp3";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

CoreError io_error(int error_number) {
  // Some C libraries leave errno alone on a failed read; the caller still needs a reason.
  if (error_number == 0) error_number = EIO;
  return CoreError::io(std::generic_category().message(error_number));
}

// What is read first when the file's size is not known, and the least a full buffer grows by.
constexpr std::size_t kFirstRead = 64 * 1024;

Result<FileBytes> read_open_file(std::FILE* file, const fs::path& path) {
  std::error_code size_error;
  const std::uintmax_t size_hint = fs::file_size(path, size_error);
  if (!size_error && size_hint > std::numeric_limits<std::size_t>::max() - kFirstRead) {
    return io_error(ENOMEM);
  }
  FileBytes data;
  // One more byte than the size, so that the first read already sees the end of a file that
  // kept its size.
  data.reserve(size_error ? kFirstRead : static_cast<std::size_t>(size_hint) + 1);
  for (;;) {
    // A file without a known size, or one that grew after its size was taken.
    if (data.room() == 0) data.reserve(data.size() + std::max(data.size(), kFirstRead));
    errno = 0;
    const std::size_t wanted = data.room();
    const std::size_t got = std::fread(data.end(), 1, wanted, file);
    data.added(got);
    if (got < wanted) break;
  }
  if (std::ferror(file)) return io_error(errno);
  return data;
}

}  // namespace

std::string upload_file_name(const fs::path& path) {
  std::optional<fs::path> last;
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    last = part;
  }
  if (!last || *last == "..") return kUnknownName;
  std::string name = last->string();
  if (!is_valid_utf8(text_bytes(name))) return kUnknownName;
  return name;
}

std::string path_display(const fs::path& path) {
  return decode_utf8_lossy(text_bytes(path.string()));
}

void FileBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

Result<FileBytes> read_local_file(const fs::path& path) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return io_error(errno);
  try {
    return read_open_file(file.get(), path);
  } catch (const std::bad_alloc&) {
    return io_error(ENOMEM);
  } catch (const std::length_error&) {
    return io_error(ENOMEM);
  }
}

}  // namespace vexan::core
