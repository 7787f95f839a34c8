/*
 * Collects the MP3 files under a root into a map keyed by file name. scan_local_mp3s first settles
 * whether the root can be used at all. Walk then recurses through the folders, adding files and
 * clearing `complete` where something cannot be read; it never sets the flag back.
 */
#include "sync/sync_local_scan.h"

#include <system_error>
#include <vector>

#include "core/files/mp3_name.h"
#include "core/protocol/utf8.h"

namespace vexan::sync {
namespace {

namespace fs = std::filesystem;

bool counts(const fs::path& path) {
  const std::string name = path.filename().native();
  return core::is_mp3_name(path) && core::is_valid_utf8(core::text_bytes(name));
}

class Walk {
 public:
  explicit Walk(LocalScan& scan) : scan_(scan) {}

  void folder(const fs::path& folder) {
    // The folder's entries are read first, so that only one folder is open at a time however
    // deep the tree goes.
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
      entries.push_back(*it);
    }
    // Entries listed before the error are still walked below.
    if (error) scan_.complete = false;

    for (const auto& entry : entries) {
      // The link itself is examined, not its target, so a link is neither folder nor regular file
      // here and a loop of links cannot trap the walk.
      const fs::file_status status = entry.symlink_status(error);
      if (error) {
        scan_.complete = false;
      } else if (fs::is_directory(status)) {
        this->folder(entry.path());
      } else if (fs::is_regular_file(status) && counts(entry.path())) {
        scan_.files.insert_or_assign(entry.path().filename().native(), entry.path());
      }
    }
  }

 private:
  LocalScan& scan_;
};

}  // namespace

LocalScan scan_local_mp3s(const std::string& local_path) {
  LocalScan scan;
  const fs::path root(local_path);
  std::error_code error;
  const fs::file_status status = fs::status(root, error);
  if (error) return scan;

  if (fs::is_directory(status)) {
    // Opening the root once tells an unreadable folder from an empty one, which is usable with no
    // files.
    fs::directory_iterator probe(root, error);
    if (error) return scan;
    scan.root_usable = true;
    scan.complete = true;
    Walk(scan).folder(root);
  } else if (fs::is_regular_file(status) && counts(root)) {
    scan.root_usable = true;
    scan.complete = true;
    scan.files.emplace(root.filename().native(), root);
  }
  return scan;
}

}  // namespace vexan::sync
