#pragma once

#include <cstdint>
#include <string_view>

namespace vexan::webdav {

// Whether a request's Host names this server itself ("127.0.0.1:<port>" or
// "localhost:<port>"). Anything else, a missing Host included, is refused, so that a web page
// whose own name was rebound to 127.0.0.1 cannot reach the share.
bool is_own_host(std::string_view host, std::uint16_t port);

}  // namespace vexan::webdav
