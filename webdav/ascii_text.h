#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vexan::webdav {

// Equal when ASCII letters are compared without regard to case, as HTTP compares names.
inline bool iequals_ascii(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace vexan::webdav
