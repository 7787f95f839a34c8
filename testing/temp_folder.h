#pragma once

// Test support: local files (to upload, to scan, to keep rules in), in a temporary folder of
// their own.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "core/bytes.h"

namespace vexan::testing {

// Writes `data` to `file`, replacing what it held.
inline void write_file(const std::filesystem::path& file, core::ByteView data) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() /
              fmt::format("vexan-test-{}-{}", ::getpid(), next_++)) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `data` to the file `name` in the folder and answers its path.
  std::filesystem::path write(const std::string& name, core::ByteView data) const {
    const std::filesystem::path file = path_ / name;
    write_file(file, data);
    return file;
  }

 private:
  static inline int next_ = 0;
  std::filesystem::path path_;
};

}  // namespace vexan::testing
