#include "shell/uri_list.h"

#include <glib.h>

#include <memory>

namespace vexan::shell {

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < uri_list.size()) {
    std::size_t end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string_view line = uri_list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string uri(line);
    // g_filename_from_uri decodes %XX escapes and refuses other schemes; a file on another
    // host would be read here as a local path of the same name, so it is left out too.
    char* host_text = nullptr;
    const std::unique_ptr<char, decltype(&g_free)> path(
        g_filename_from_uri(uri.c_str(), &host_text, nullptr), &g_free);
    const std::unique_ptr<char, decltype(&g_free)> host(host_text, &g_free);
    const bool local = !host || g_ascii_strcasecmp(host.get(), "localhost") == 0 ||
                       g_ascii_strcasecmp(host.get(), g_get_host_name()) == 0;
    if (path && local) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace vexan::shell
