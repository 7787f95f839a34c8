#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/embedded_assets.h"

namespace vexan::shell {

// A page file ready to serve: its decompressed body, the caller's own, and its content type.
struct ServedAsset {
  std::string body;
  std::string content_type;
};

// The page's files by request path. A body is decompressed on each request and handed over
// whole: the store keeps no decoded copy, since the web view keeps what it needs of a file
// once it has it and asks again only when the page loads again.
class AssetStore {
 public:
  explicit AssetStore(std::span<const EmbeddedAsset> table);

  // "/" means "/index.html"; a query or fragment is ignored. None when the path is not in
  // the table (or its body is damaged, which is logged).
  std::optional<ServedAsset> find(std::string_view request_path) const;

 private:
  std::span<const EmbeddedAsset> table_;
};

// The content type the web view needs for a page file, by its extension.
std::string content_type_for(std::string_view path);

}  // namespace vexan::shell
