#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace vexan::webdav {

// Whether `name` is one of the files desktops write beside what they copy: AppleDouble
// ("._" followed by anything), ".DS_Store", "Thumbs.db" and "desktop.ini". Such files are no
// songs; the player never sees them.
bool is_desktop_metadata_name(std::string_view name);

// The desktop metadata files written to the share, held in memory while the server runs so
// that the desktop finds what it wrote, keyed by their decoded path without trailing "/".
// Bounded, so that no client can fill the memory with them.
class SideFiles {
 public:
  static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
  static constexpr std::size_t kMaxTotalBytes = std::size_t{64} << 20;

  struct Member {
    std::string name;
    std::uint64_t size = 0;
  };

  // Stores or replaces the file; false (nothing changed) when it would pass a bound.
  bool put(std::string path, core::ByteView data);
  std::optional<core::Bytes> get(std::string_view path) const;
  // True when it was held.
  bool remove(std::string_view path);
  // The files held directly inside `folder` (a path ending with "/"), by name.
  std::vector<Member> members(std::string_view folder) const;
  // Counts every file stored, replaced or removed, so that a listing can tell it is out of
  // date.
  std::uint64_t changes() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, core::Bytes, std::less<>> held_;
  std::size_t total_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace vexan::webdav
