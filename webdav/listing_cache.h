#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/time.h"
#include "webdav/dav_entry.h"

namespace vexan::webdav {

// One folder listing: the folder's own entry and its members in listing order.
struct Listing {
  DavEntry self_entry;
  std::vector<DavEntry> children;
};

// The multistatus documents of one listing, rendered once and shared with every answer.
struct RenderedListing {
  std::shared_ptr<const std::string> full;       // the folder and its members
  std::shared_ptr<const std::string> self_only;  // the folder alone (Depth 0)
};

// What a listing was made from: the generations of both units' walks and the counts of the
// changes of what the share holds itself (placeholders, desktop metadata files). A listing
// answers only while its stamp is the current one, so no change has to empty it.
struct ListingStamp {
  std::array<std::uint64_t, 4> counts{};
  friend bool operator==(const ListingStamp&, const ListingStamp&) = default;
};

// PROPFIND listings by key (the decoded request path exactly as sent), each answered for ten
// seconds on the monotonic clock, and only under the stamp it was stored with. Every read
// hands out copies, so nothing escapes the lock.
class ListingCache {
 public:
  static constexpr std::chrono::seconds kFreshFor{10};

  explicit ListingCache(const core::MonotonicClock& clock = core::steady_clock()) : clock_(clock) {}

  // A listing is fresh while it is younger than kFreshFor and was stored under `now`.
  std::optional<Listing> get(std::string_view key, const ListingStamp& now = {}) const;
  // Stores the listing, made under `made_at`, with its rendered documents, which it also
  // answers.
  RenderedListing put(std::string_view key, Listing listing, const ListingStamp& made_at = {});
  // The rendered document of a fresh listing, or nullptr.
  std::shared_ptr<const std::string> document(std::string_view key, bool self_only,
                                              const ListingStamp& now = {}) const;
  // The entry of `path` inside its parent folder's fresh listing.
  std::optional<DavEntry> lookup_child(std::string_view path, const ListingStamp& now = {}) const;

  // What the parent folder's fresh listing says of `path`: nothing when there is no such
  // listing (or `path` ends with "/"), else whether it holds the child and its entry.
  struct ChildLookup {
    bool parent_listed = false;
    std::optional<DavEntry> child;
  };
  ChildLookup find_child(std::string_view path, const ListingStamp& now = {}) const;
  void clear();
  // Entries held, stale ones included.
  std::size_t size() const;

 private:
  struct CacheEntry {
    Listing listing;
    RenderedListing rendered;
    std::chrono::steady_clock::time_point inserted_at;
    ListingStamp made_at;
  };
  // The entry under `key` while it is fresh; the lock is held by the caller.
  const CacheEntry* fresh_entry(std::string_view key, const ListingStamp& now) const;

  const core::MonotonicClock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, CacheEntry> entries_;
};

}  // namespace vexan::webdav
