/*
 * Turns a request path into a decompressed page file with its content type. A lookup normalises
 * the path, takes the result decoded ahead if that is for the same path and still unclaimed, and
 * otherwise decodes on the calling thread. Copies share the ahead result only if made after
 * decode_largest_ahead.
 */
#include "shell/asset_store.h"

#include <algorithm>
#include <system_error>

#include "core/log.h"
#include "shell/brotli_decode.h"

namespace vexan::shell {

namespace {

std::string_view normalise(std::string_view request_path) {
  // Cutting comes first, so "/?x=1" shrinks to "/" and still gets the index page.
  const std::size_t cut = request_path.find_first_of("?#");
  if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
  if (request_path.empty() || request_path == "/") return "/index.html";
  return request_path;
}

}  // namespace

std::string content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".ttf", "font/ttf"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
  };
  for (const auto& [extension, type] : TYPES) {
    if (path.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

AssetStore::AssetStore(std::span<const EmbeddedAsset> table) : table_(table) {}

void AssetStore::decode_largest_ahead() {
  // An empty table has no largest entry to dereference below.
  if (ahead_ || table_.empty()) return;
  const auto largest = std::max_element(
      table_.begin(), table_.end(),
      [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.size < b.size; });
  auto ahead = std::make_shared<Ahead>();
  ahead->path = std::string(largest->path);
  // The thread reads only the program's static table, through its own copy of the view.
  try {
    // This store is built from the table alone, so the task holds no reference to the Ahead that
    // owns its future.
    ahead->asset = std::async(std::launch::async, [store = AssetStore(table_), path = ahead->path] {
      return store.decode(path);
    });
  } catch (const std::system_error&) {
    return;  // no thread to spare: the request decodes it, as every other file
  }
  ahead_ = std::move(ahead);
}

std::optional<ServedAsset> AssetStore::find(std::string_view request_path) const {
  const std::string_view path = normalise(request_path);
  if (ahead_ && path == ahead_->path) {
    // get() waits for an unfinished decode with the lock held, and leaves the future invalid. A
    // second request for the file waits here, then decodes for itself.
    const std::lock_guard lock(ahead_->mutex);
    if (ahead_->asset.valid()) return ahead_->asset.get();
  }
  return decode(path);
}

std::optional<ServedAsset> AssetStore::decode(std::string_view path) const {
  // Paths must match exactly, case included: "/INDEX.HTML" is not found.
  const auto entry = std::find_if(table_.begin(), table_.end(),
                                  [&](const EmbeddedAsset& asset) { return asset.path == path; });
  if (entry == table_.end()) return std::nullopt;
  auto body = brotli_decode(entry->brotli_body, entry->size);
  if (!body) {
    core::log::get("vexan_shell::assets")->error("embedded asset {} is damaged", path);
    return std::nullopt;
  }
  return ServedAsset{std::move(*body), content_type_for(path)};
}

}  // namespace vexan::shell
