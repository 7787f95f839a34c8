#pragma once

#include <future>
#include <memory>
#include <mutex>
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
// once it has it and asks again only when the page loads again. Copies share one file decoded
// ahead.
class AssetStore {
 public:
  explicit AssetStore(std::span<const EmbeddedAsset> table);

  // Starts decoding the largest file (the font) on a thread of its own, for the first request
  // of it to take: the page's first frame waits for the font, and its decode took tens of
  // milliseconds after the page had asked for it. Called again, it does nothing.
  void decode_largest_ahead();

  // "/" means "/index.html"; a query or fragment is ignored. None when the path is not in
  // the table (or its body is damaged, which is logged).
  std::optional<ServedAsset> find(std::string_view request_path) const;

 private:
  // The file decoded ahead, until a request takes it; later requests decode it again.
  struct Ahead {
    std::string path;
    std::mutex mutex;
    std::future<std::optional<ServedAsset>> asset;
  };
  std::optional<ServedAsset> decode(std::string_view path) const;

  std::span<const EmbeddedAsset> table_;
  std::shared_ptr<Ahead> ahead_;
};

// The content type the web view needs for a page file, by its extension.
std::string content_type_for(std::string_view path);

}  // namespace vexan::shell
