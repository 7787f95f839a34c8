#include "shell/app_origin.h"

#include <fmt/format.h>

#include "shell/app_info.h"

namespace vexan::shell {

bool is_app_uri(std::string_view uri) {
  // Scheme and host compare without case, as URI parsers do; the host must end right there,
  // so "vexan://app.evil/" and "vexan://app@evil/" are foreign.
  const std::string prefix = fmt::format("{}://{}", APP_SCHEME, APP_HOST);
  if (uri.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = uri[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  const std::string_view rest = uri.substr(prefix.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace vexan::shell
