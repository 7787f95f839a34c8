#pragma once

#include <string_view>

namespace vexan::shell {

// True when `uri` is a document of the page the program carries: the program's own scheme
// and host. Every other address (the web, files, data:, about:) is foreign: the view never
// navigates there and the bridge never answers it.
bool is_app_uri(std::string_view uri);

}  // namespace vexan::shell
