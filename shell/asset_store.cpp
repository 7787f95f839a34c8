#include "shell/asset_store.h"

#include <algorithm>

#include "core/log.h"
#include "shell/brotli_decode.h"

namespace vexan::shell {

namespace {

std::string_view normalise(std::string_view request_path) {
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

const ServedAsset* AssetStore::find(std::string_view request_path) {
  const std::string_view path = normalise(request_path);
  const std::lock_guard lock(mutex_);
  if (const auto cached = cache_.find(path); cached != cache_.end()) return &cached->second;

  const auto entry = std::find_if(table_.begin(), table_.end(),
                                  [&](const EmbeddedAsset& asset) { return asset.path == path; });
  if (entry == table_.end()) return nullptr;
  auto body = brotli_decode(entry->brotli_body, entry->size);
  if (!body) {
    core::log::get("vexan_shell::assets")->error("embedded asset {} is damaged", path);
    return nullptr;
  }
  ServedAsset served{std::make_shared<const std::string>(std::move(*body)), content_type_for(path)};
  return &cache_.emplace(std::string(path), std::move(served)).first->second;
}

}  // namespace vexan::shell
