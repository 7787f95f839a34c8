/*
 * Keeps small files in a map ordered by path, with a running byte total and a change counter. One
 * mutex guards all three, and a successful write or removal updates them together, so readers see
 * them in step. Reads hand out copies, so no result points into the map once the lock is released.
 */
#include "webdav/side_files.h"

namespace vexan::webdav {

bool is_desktop_metadata_name(std::string_view name) {
  return name.starts_with("._") || name == ".DS_Store" || name == "Thumbs.db" ||
         name == "desktop.ini";
}

bool SideFiles::put(std::string path, core::ByteView data) {
  if (data.size() > kMaxFileBytes) return false;
  const std::lock_guard lock(mutex_);
  const auto found = held_.find(path);
  const std::size_t replaced = found == held_.end() ? 0 : found->second.size();
  // The replaced size is part of the total, so the subtraction cannot wrap. With 64 MiB held,
  // replacing a 4 MiB file by 3 MiB passes, while a new 1-byte file is refused.
  if (total_ - replaced + data.size() > kMaxTotalBytes) return false;
  total_ = total_ - replaced + data.size();
  held_.insert_or_assign(std::move(path), core::Bytes(data.begin(), data.end()));
  ++changes_;
  return true;
}

std::optional<core::Bytes> SideFiles::get(std::string_view path) const {
  const std::lock_guard lock(mutex_);
  const auto found = held_.find(path);
  if (found == held_.end()) return std::nullopt;
  return found->second;
}

bool SideFiles::remove(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto found = held_.find(path);
  if (found == held_.end()) return false;
  total_ -= found->second.size();
  held_.erase(found);
  ++changes_;
  return true;
}

std::uint64_t SideFiles::changes() const {
  const std::lock_guard lock(mutex_);
  return changes_;
}

std::vector<SideFiles::Member> SideFiles::members(std::string_view folder) const {
  std::vector<Member> found;
  const std::lock_guard lock(mutex_);
  // Paths that share a prefix are neighbours in the ordered map, so the scan can stop at the first
  // path without it.
  for (auto it = held_.lower_bound(folder); it != held_.end(); ++it) {
    const std::string_view path = it->first;
    if (!path.starts_with(folder)) break;
    const std::string_view name = path.substr(folder.size());
    // For "/a/", the path "/a/b/._c" leaves "b/._c", which lies deeper and is skipped.
    if (name.empty() || name.find('/') != std::string_view::npos) continue;
    found.push_back(Member{std::string(name), it->second.size()});
  }
  return found;
}

}  // namespace vexan::webdav
