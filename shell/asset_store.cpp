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

std::optional<ServedAsset> AssetStore::find(std::string_view request_path) const {
  const std::string_view path = normalise(request_path);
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
