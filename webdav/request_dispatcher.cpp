#include "webdav/request_dispatcher.h"

#include "core/log.h"
#include "webdav/change_handlers.h"
#include "webdav/dav_path.h"
#include "webdav/get_handler.h"
#include "webdav/tree_listing.h"

namespace vexan::webdav {
namespace {

DavResponse multistatus_answer(const DavEntry& self_entry, std::span<const DavEntry> children,
                               bool self_only) {
  const std::string document = render_multistatus(self_entry, children, self_only);
  return DavResponse{207, {}, core::Bytes(document.begin(), document.end())}
      .with_header("Content-Type", "application/xml; charset=utf-8")
      .with_header("DAV", "1, 2");
}

// Songs, playlists and playlist entries are listed in their folder; everything else is either
// fixed or outside the tree.
bool names_folder_member(const DavPath& path) {
  return std::holds_alternative<dav_path::SongFile>(path) ||
         std::holds_alternative<dav_path::Playlist>(path) ||
         std::holds_alternative<dav_path::PlaylistItem>(path);
}

}  // namespace

DavResponse handle_propfind(std::string_view url, std::string_view depth, DeviceAccess& device,
                            ListingCache& cache) {
  if (depth == "infinity") return text_answer(403, "Depth: infinity not supported");
  const bool self_only = depth == "0";
  const std::string key = percent_decode_path(url);
  if (const auto cached = cache.get(key)) {
    return multistatus_answer(cached->self_entry, cached->children, self_only);
  }
  const ListingCache::ChildLookup seen = cache.find_child(key);
  if (self_only && seen.child) return multistatus_answer(*seen.child, {}, true);
  const DavPath path = parse_dav_path(url);
  // A name its freshly listed folder does not hold is not there: no need to read the player
  // again for every desktop.ini or Thumbs.db a file manager asks for.
  if (seen.parent_listed && !seen.child && names_folder_member(path)) {
    return text_answer(404, absent_name_text(path));
  }
  return with_device(device, [&](core::Transport& transport) {
    ListingResult listed = list_dav_path(transport, path);
    if (const auto* failure = std::get_if<ListingFailure>(&listed)) {
      return text_answer(failure->status, failure->text);
    }
    const Listing& listing = std::get<Listing>(listed);
    cache.put(key, listing);
    return multistatus_answer(listing.self_entry, listing.children, self_only);
  });
}

DavResponse handle_request(std::string_view method, std::string_view url, std::string_view depth,
                           core::ByteView body, DeviceAccess& device, ListingCache& cache) {
  core::log::get("vexan_webdav")
      ->debug("WebDAV {} {} (depth={}, body={}B)", method, url, depth, body.size());
  if (method == "OPTIONS") {
    return DavResponse{200, {}, {}}
        .with_header("DAV", "1, 2")
        .with_header("Allow", std::string(kAllowedMethods))
        .with_header("MS-Author-Via", "DAV");
  }
  if (method == "PROPFIND") return handle_propfind(url, depth, device, cache);
  if (method == "GET" || method == "HEAD") return handle_get(url, device);
  if (method == "PUT") return handle_put(url, body, device, cache);
  if (method == "DELETE") return handle_delete(url, device, cache);
  if (method == "MKCOL") return handle_mkcol(url, device, cache);
  return DavResponse{405, {}, {}}.with_header("Allow", std::string(kAllowedMethods));
}

}  // namespace vexan::webdav
