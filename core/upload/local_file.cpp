#include "core/upload/local_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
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

Result<Bytes> read_open_file(std::FILE* file, const fs::path& path) {
  std::error_code size_error;
  const std::uintmax_t size_hint = fs::file_size(path, size_error);
  Bytes data;
  if (!size_error && size_hint > 0) {
    if (size_hint > data.max_size()) return io_error(ENOMEM);
    data.resize(static_cast<std::size_t>(size_hint));
    errno = 0;
    const std::size_t got = std::fread(data.data(), 1, data.size(), file);
    data.resize(got);
    if (std::ferror(file)) return io_error(errno);
    if (std::feof(file)) return data;
  }
  // A file without a known size, or one that grew after its size was taken.
  std::array<std::uint8_t, 64 * 1024> chunk;
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < chunk.size()) break;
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

Result<Bytes> read_local_file(const fs::path& path) {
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
