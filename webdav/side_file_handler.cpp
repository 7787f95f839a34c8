/*
 * Answers requests whose last path segment is a desktop metadata name from share.side_files, and
 * adds those files to folder listings. The handler returns nullopt for other names, leaving the
 * request to its caller. Files are keyed by the decoded path without trailing slashes, so PUT,
 * DELETE and reads must all use that same form to meet.
 */
#include "webdav/side_file_handler.h"

#include <fmt/format.h>

#include "webdav/dav_entry.h"
#include "webdav/dav_path.h"

namespace vexan::webdav {
namespace {

DavEntry side_entry(std::string href, std::string name, std::uint64_t size) {
  DavEntry entry = dav_entry_song(std::move(href), std::move(name), size, 0);
  entry.content_type = "application/octet-stream";
  // Hashes entry.href because href has already been moved from.
  entry.etag = fmt::format("\"meta-{}-{}\"", dav_path_hash(entry.href), size);
  return entry;
}

bool is_folder(const DavPath& path) {
  return std::holds_alternative<dav_path::Root>(path) ||
         std::holds_alternative<dav_path::SongsRoot>(path) ||
         std::holds_alternative<dav_path::Storage>(path) ||
         std::holds_alternative<dav_path::AllSongs>(path) ||
         std::holds_alternative<dav_path::PlaylistsRoot>(path) ||
         std::holds_alternative<dav_path::Playlist>(path);
}

}  // namespace

std::optional<DavResponse> handle_side_file(const DavRequest& request, DavShare& share) {
  const std::string name = last_path_segment(request.url);
  if (!is_desktop_metadata_name(name)) return std::nullopt;
  const std::string path(trim_trailing_slashes(percent_decode_path(request.url)));
  // Keeps the slash: "/a/b" gives "/a/". With no slash, npos + 1 wraps to 0 and the parent is
  // empty.
  const std::string parent = path.substr(0, path.rfind('/') + 1);
  SideFiles& held = share.side_files;
  const std::string not_held = fmt::format("文件未找到: {}", stored_name_of(name));
  const std::string_view method = request.method;
  if (method == "PUT") {
    if (!is_folder(parse_dav_path(parent))) return text_answer(409, "父目录不存在");
    if (!held.put(path, request.body)) return text_answer(507, "桌面元数据文件超出内存上限");
    return DavResponse{201, {}, {}};
  }
  if (method == "DELETE") {
    if (!held.remove(path)) return text_answer(404, not_held);
    return DavResponse{204, {}, {}};
  }
  // Looked up before the method is checked, so other methods get 404 for a file not held and
  // nullopt only for a held one.
  auto data = held.get(path);
  if (!data) return text_answer(404, not_held);
  if (method == "GET" || method == "HEAD") {
    return DavResponse{200, {}, std::move(*data)}.with_header("Content-Type",
                                                              "application/octet-stream");
  }
  if (method == "PROPFIND") {
    const DavEntry entry = side_entry(path, name, data->size());
    return xml_answer(207, render_multistatus(entry, {}, true)).with_header("DAV", "1, 2");
  }
  return std::nullopt;
}

void append_side_files(const SideFiles& side_files, Listing& listing) {
  const std::string& folder = listing.self_entry.href;
  if (!listing.self_entry.is_collection) return;
  for (SideFiles::Member& member : side_files.members(folder)) {
    // The name is joined without a separator, so the folder's href has to end in a slash.
    listing.children.push_back(side_entry(folder + member.name, member.name, member.size));
  }
}

}  // namespace vexan::webdav
