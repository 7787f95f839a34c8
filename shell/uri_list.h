#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexan::shell {

// The local paths of a dropped "text/uri-list": one URI per line, "#" lines are comments,
// lines end with CRLF or LF. URIs that are not local files are left out.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

}  // namespace vexan::shell
