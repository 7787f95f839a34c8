#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "shell/embedded_assets.h"

namespace vexan::shell {

// A page file ready to serve: its decompressed body and its content type.
struct ServedAsset {
  std::shared_ptr<const std::string> body;
  std::string content_type;
};

// The page's files by request path. A body is decompressed on its first request and kept, so
// the font is unpacked once per run however often the page asks for it.
class AssetStore {
 public:
  explicit AssetStore(std::span<const EmbeddedAsset> table);

  // "/" means "/index.html"; a query or fragment is ignored. Null when the path is not in
  // the table (or its body is damaged, which is logged).
  const ServedAsset* find(std::string_view request_path);

 private:
  std::span<const EmbeddedAsset> table_;
  std::mutex mutex_;
  std::map<std::string, ServedAsset, std::less<>> cache_;
};

// The content type the web view needs for a page file, by its extension.
std::string content_type_for(std::string_view path);

}  // namespace vexan::shell
