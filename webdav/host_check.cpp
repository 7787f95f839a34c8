#include "webdav/host_check.h"

#include <string>

#include "webdav/ascii_text.h"

namespace vexan::webdav {

bool is_own_host(std::string_view host, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  if (name == "127.0.0.1") return true;
  constexpr std::string_view kLocalhost = "localhost";
  // Both ends are given, so a longer or shorter name fails too.
  return std::equal(
      name.begin(), name.end(), kLocalhost.begin(), kLocalhost.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace vexan::webdav
