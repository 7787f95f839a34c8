/*
 * Turns the page's JSON options into an OpenDialogRequest, the chosen paths back into JSON, and an
 * extension into a glob pattern. Filters and extensions of the wrong shape are dropped without an
 * error, and the rest of the request still stands.
 */
#include "shell/open_dialog_request.h"

#include <cctype>

#include "shell/bridge_protocol.h"

namespace vexan::shell {

using nlohmann::json;

namespace {

// Letters, digits, _ and - pass, so characters such as * or [ cannot alter the pattern built from
// it; tar.gz is refused for its dot.
bool is_plain_extension(const std::string& extension) {
  if (extension.empty()) return false;
  // unsigned char, because std::isalnum is undefined for negative values other than EOF.
  for (const unsigned char c : extension) {
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

OpenDialogRequest open_dialog_request_from_json(const json& options) {
  OpenDialogRequest request;
  if (!options.is_object()) return request;
  request.title = string_field(options, "title");
  request.multiple = bool_field(options, "multiple");
  request.directory = bool_field(options, "directory");
  const auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return request;
  for (const json& item : *filters) {
    if (!item.is_object()) continue;
    FileFilter filter{string_field(item, "name"), {}};
    const auto extensions = item.find("extensions");
    if (extensions != item.end() && extensions->is_array()) {
      for (const json& extension : *extensions) {
        if (extension.is_string() && is_plain_extension(extension.get<std::string>())) {
          filter.extensions.push_back(extension.get<std::string>());
        }
      }
    }
    // A filter left without extensions would match no file, so it is dropped.
    if (!filter.extensions.empty()) request.filters.push_back(std::move(filter));
  }
  return request;
}

json open_dialog_answer(const std::vector<std::string>& paths, bool multiple) {
  // No path gives null. With multiple set, even a single path comes back as an array.
  if (paths.empty()) return nullptr;
  if (!multiple) return paths.front();
  return paths;
}

// Matches either case by giving each letter a pair: jp2 becomes *.[jJ][pP]2.
std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace vexan::shell
