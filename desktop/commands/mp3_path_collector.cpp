/*
 * Turns a list of files and folders into the MP3 files they stand for. Mp3Walk handles each path
 * by recursion: take() decides between file and folder, and walk_folder() hands each entry back to
 * take(). Both share the list of results and a stack of the folders currently open, which stops
 * loops through links.
 */
#include "desktop/commands/mp3_path_collector.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/files/mp3_name.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;

// Identifies a folder across the different paths (links) that may reach it.
struct FolderId {
  // An inode number is unique only within its device, so both are compared.
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

std::optional<FolderId> folder_id(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FolderId{info.st_dev, info.st_ino};
}

class Mp3Walk {
 public:
  // The status is that of a link's target, and folders are tested first: a folder named "x.mp3" is
  // walked, not answered.
  void take(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!error && fs::is_directory(status)) {
      walk_folder(path);
    } else if (core::is_mp3_name(path)) {
      found_.push_back(path);
    }
  }

  std::vector<fs::path> result() && { return std::move(found_); }

 private:
  void walk_folder(const fs::path& folder) {
    const auto id = folder_id(folder);
    // A link back to a folder on the current walk would make the walk descend without end.
    if (id && std::ranges::find(open_folders_, *id) != open_folders_.end()) return;
    if (id) open_folders_.push_back(*id);

    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
      // Joined to the folder as it was reached, so a file under a link keeps the link's name in
      // its path.
      take(folder / it->path().filename());
    }

    // Only folders above the current one block entry. Once closed, the same folder may be walked
    // again through another path.
    if (id) open_folders_.pop_back();
  }

  std::vector<fs::path> found_;
  std::vector<FolderId> open_folders_;
};

}  // namespace

std::vector<fs::path> collect_mp3_files(std::vector<fs::path> paths) {
  Mp3Walk walk;
  for (const auto& path : paths) walk.take(path);
  return std::move(walk).result();
}

core::Result<Json> expand_paths(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(auto texts, args.local_path_list("paths"));
  std::vector<fs::path> paths(texts.begin(), texts.end());
  Json answer = Json::array();
  for (const auto& found : collect_mp3_files(std::move(paths))) answer.push_back(found.native());
  return answer;
}

}  // namespace vexan::desktop
