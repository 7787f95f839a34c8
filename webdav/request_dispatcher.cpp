#include "webdav/request_dispatcher.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/log.h"
#include "webdav/change_handlers.h"
#include "webdav/dav_path.h"
#include "webdav/get_handler.h"
#include "webdav/lock_handlers.h"
#include "webdav/side_file_handler.h"
#include "webdav/tree_listing.h"

namespace vexan::webdav {
namespace {

DavResponse multistatus_answer(const DavEntry& self_entry, std::span<const DavEntry> children,
                               bool self_only) {
  const std::string document = render_multistatus(self_entry, children, self_only);
  return xml_answer(207, document).with_header("DAV", "1, 2");
}

// Songs, playlists and playlist entries are listed in their folder; everything else is either
// fixed or outside the tree.
bool names_folder_member(const DavPath& path) {
  return std::holds_alternative<dav_path::SongFile>(path) ||
         std::holds_alternative<dav_path::Playlist>(path) ||
         std::holds_alternative<dav_path::PlaylistItem>(path);
}

// The entry of a song the server holds as a placeholder; it is not on the player yet.
std::optional<DavEntry> placeholder_entry(const DavPath& path, const Placeholders& placeholders) {
  const auto* song = std::get_if<dav_path::SongFile>(&path);
  if (song == nullptr || !placeholders.contains(song->mem_unit, song->name)) return std::nullopt;
  return dav_entry_song(
      fmt::format("/{}/{}/{}", kSongsFolder, storage_folder_name(song->mem_unit), song->name),
      song->name, 0, 0);
}

// A storage folder lists the placeholders of its unit after the songs on the player; one that
// a client made over a stored song (emptied it, to write it anew) stands in that song's place.
void append_placeholders(const DavPath& path, const Placeholders& placeholders, Listing& listing) {
  const auto* storage = std::get_if<dav_path::Storage>(&path);
  if (storage == nullptr) return;
  for (const std::string& name : placeholders.names(storage->mem_unit)) {
    DavEntry held = dav_entry_song(listing.self_entry.href + name, name, 0, 0);
    const auto stored = std::ranges::find(listing.children, name, &DavEntry::display_name);
    if (stored != listing.children.end()) {
      *stored = std::move(held);
    } else {
      listing.children.push_back(std::move(held));
    }
  }
}

DavResponse document_answer(std::shared_ptr<const std::string> document) {
  DavResponse answer{207, {}, {}};
  answer.shared_body = std::move(document);
  return std::move(answer).with_header("Content-Type", kXmlContentType).with_header("DAV", "1, 2");
}

}  // namespace

DavResponse handle_propfind(std::string_view url, std::string_view depth, core::DeviceLock& device,
                            DavShare& share) {
  if (depth == "infinity") return text_answer(403, "Depth: infinity not supported");
  if (auto side = handle_side_file(DavRequest{.method = "PROPFIND", .url = url}, share)) {
    return *std::move(side);
  }
  ListingCache& cache = share.cache;
  const bool self_only = depth == "0";
  const std::string key = percent_decode_path(url);
  // A listing answers only while what it was made from is as it was.
  const ListingStamp stamp = share.stamp(device.walks());
  // The cached document itself goes out, neither rendered again nor copied.
  if (auto document = cache.document(key, self_only, stamp)) {
    return document_answer(std::move(document));
  }
  const ListingCache::ChildLookup seen = cache.find_child(key, stamp);
  if (self_only && seen.child) return multistatus_answer(*seen.child, {}, true);
  const DavPath path = parse_dav_path(url);
  if (const auto held = placeholder_entry(path, share.placeholders)) {
    return multistatus_answer(*held, {}, true);
  }
  // A name its freshly listed folder does not hold is not there: no need to read the player
  // again for every desktop.ini or Thumbs.db a file manager asks for.
  if (seen.parent_listed && !seen.child && names_folder_member(path)) {
    return text_answer(404, absent_name_text(path));
  }
  return read_player(device, [&](const core::HeldPlayer& player) {
    // Taken before the listing is made, so that whatever moves meanwhile makes it stale.
    const ListingStamp made_at = share.stamp(device.walks());
    ListingResult listed = list_dav_path(player, path);
    if (const auto* failure = std::get_if<ListingFailure>(&listed)) {
      return text_answer(failure->status, failure->text);
    }
    Listing& listing = std::get<Listing>(listed);
    append_placeholders(path, share.placeholders, listing);
    append_side_files(share.side_files, listing);
    RenderedListing rendered = cache.put(key, std::move(listing), made_at);
    return document_answer(self_only ? std::move(rendered.self_only) : std::move(rendered.full));
  });
}

DavResponse handle_request(const DavRequest& request, core::DeviceLock& device, DavShare& share) {
  const auto& [method, url, depth, body, if_header, lock_token, timeout, if_match, if_none_match] =
      request;
  core::log::get("vexan_webdav")
      ->debug("WebDAV {} {} (depth={}, body={}B)", method, url, depth, body.size());
  if (method == "OPTIONS") {
    return DavResponse{200, {}, {}}
        .with_header("DAV", "1, 2")
        .with_header("Allow", std::string(kAllowedMethods))
        .with_header("MS-Author-Via", "DAV");
  }
  if (method == "PROPFIND") return handle_propfind(url, depth, device, share);
  if (method == "GET" || method == "HEAD") {
    if (auto side = handle_side_file(request, share)) return *std::move(side);
    return handle_get(url, method == "HEAD" ? GetMethod::Head : GetMethod::Get, device,
                      share.placeholders);
  }
  if (method == "PUT" || method == "DELETE") {
    if (auto refused = locked_refusal(request, share.locks)) return *std::move(refused);
    std::optional<DavResponse> side = handle_side_file(request, share);
    if (method == "PUT") {
      if (side) return *std::move(side);
      return handle_put(url, body, PutConditions{if_match, if_none_match}, device, share);
    }
    const DavResponse answer = side ? *std::move(side) : handle_delete(url, device, share);
    // A resource that is gone takes its locks with it.
    if (answer.status == 204) share.locks.drop_below(lock_path(url));
    return answer;
  }
  if (method == "MKCOL") return handle_mkcol(url, device);
  if (method == "LOCK") return handle_lock(request, share.locks);
  if (method == "UNLOCK") return handle_unlock(request, share.locks);
  if (method == "PROPPATCH") {
    if (auto refused = locked_refusal(request, share.locks)) return *std::move(refused);
    return handle_proppatch(request);
  }
  return DavResponse{405, {}, {}}.with_header("Allow", std::string(kAllowedMethods));
}

}  // namespace vexan::webdav
