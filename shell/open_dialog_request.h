#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexan::shell {

// The page's options of a native open dialog.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "mp3"
};

struct OpenDialogRequest {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
};

// Reads the options object; fields of the wrong type are left at their defaults, and an
// extension is kept only when it is a plain name (no wildcard or separator).
OpenDialogRequest open_dialog_request_from_json(const nlohmann::json& options);

// What the page's promise resolves with: null when nothing was chosen, the one path unless
// `multiple`, else every path.
nlohmann::json open_dialog_answer(const std::vector<std::string>& paths, bool multiple);

// The glob pattern of one extension in any letter case ("mp3" -> "*.[mM][pP]3").
std::string extension_pattern(const std::string& extension);

}  // namespace vexan::shell
