#pragma once

#include <chrono>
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

// PROPFIND listings by key (the decoded request path exactly as sent), each answered for ten
// seconds on the monotonic clock. Every read hands out copies, so nothing escapes the lock.
class ListingCache {
 public:
  static constexpr std::chrono::seconds kFreshFor{10};

  explicit ListingCache(const core::MonotonicClock& clock = core::steady_clock()) : clock_(clock) {}

  std::optional<Listing> get(std::string_view key) const;
  void put(std::string_view key, Listing listing);
  // Drops the path, its parent folder's listing and, for a storage path, the all-songs one.
  void invalidate(std::string_view path);
  // The entry of `path` inside its parent folder's fresh listing.
  std::optional<DavEntry> lookup_child(std::string_view path) const;

  // What the parent folder's fresh listing says of `path`: nothing when there is no such
  // listing (or `path` ends with "/"), else whether it holds the child and its entry.
  struct ChildLookup {
    bool parent_listed = false;
    std::optional<DavEntry> child;
  };
  ChildLookup find_child(std::string_view path) const;
  void clear();
  // Entries held, stale ones included.
  std::size_t size() const;

 private:
  struct CacheEntry {
    Listing listing;
    std::chrono::steady_clock::time_point inserted_at;
  };

  const core::MonotonicClock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, CacheEntry> entries_;
};

}  // namespace vexan::webdav
