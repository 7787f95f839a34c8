/*
 * Checks song names as raw bytes, testing forbidden content before length, so a name with both
 * problems gets the invalid-name text.
 */
#include "webdav/song_name_check.h"

#include <algorithm>

#include <fmt/format.h>

#include "webdav/ascii_text.h"
#include "webdav/dav_path.h"

namespace vexan::webdav {

std::optional<std::string> song_name_problem(std::string_view name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Without the cast, a UTF-8 byte such as 0xE6 would be negative where char is signed and count
    // as a control character.
    return byte < 0x20 || byte == 0x7F;
  });
  if (name.empty() || name == "." || name == ".." || control ||
      name.find_first_of("/\\") != std::string_view::npos ||
      name.find(kNameSlash) != std::string_view::npos) {
    return std::string("文件名无效");
  }
  if (name.size() > kMaxSongNameBytes) {
    return fmt::format("文件名过长（最多 {} 字节）", kMaxSongNameBytes);
  }
  return std::nullopt;
}

bool has_mp3_extension(std::string_view name) {
  constexpr std::string_view kExtension = ".mp3";
  // The size test runs first so that the subtraction cannot wrap; being strict, it also refuses a
  // bare ".mp3".
  return name.size() > kExtension.size() &&
         iequals_ascii(name.substr(name.size() - kExtension.size()), kExtension);
}

}  // namespace vexan::webdav
