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

}  // namespace

DavResponse handle_propfind(std::string_view url, std::string_view depth, DeviceAccess& device,
                            ListingCache& cache) {
  if (depth == "infinity") return text_answer(403, "Depth: infinity not supported");
  const bool self_only = depth == "0";
  const std::string key = percent_decode_path(url);
  if (const auto cached = cache.get(key)) {
    return multistatus_answer(cached->self_entry, cached->children, self_only);
  }
  if (self_only) {
    if (const auto child = cache.lookup_child(key)) return multistatus_answer(*child, {}, true);
  }
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](core::Transport& transport) {
    ListingResult listed = list_dav_path(transport, path);
    if (auto* error = std::get_if<std::string>(&listed)) return text_answer(404, *error);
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
