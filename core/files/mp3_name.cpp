#include "core/files/mp3_name.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace vexan::core {

bool is_mp3_name(const std::filesystem::path& path) {
  std::string text = path.native();
  // The last component of "dir/x.mp3/" is "x.mp3".
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::string name = std::filesystem::path(text).filename().native();
  if (name.empty() || name == "..") return false;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  // "A.MP3" is as common as "a.mp3"; the extension is compared without ASCII case.
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  constexpr std::string_view kMp3 = "mp3";
  return std::equal(
      extension.begin(), extension.end(), kMp3.begin(), kMp3.end(),
      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
}

}  // namespace vexan::core
