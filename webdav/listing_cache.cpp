/*
 * Keeps folder listings with their rendered documents and answers from them only while age and
 * stamp allow it. put renders and stores; get, document and, by way of get, the child lookups rely
 * on fresh_entry, the one place that decides freshness. The map is touched only under mutex_,
 * which is not recursive, so code holding it must not call get or another method that locks. A
 * stale entry stays until a put under its key replaces it or clear runs.
 */
#include "webdav/listing_cache.h"

#include "webdav/dav_path.h"

namespace vexan::webdav {
namespace {

// "/a/b" -> "/a/"; none when the trimmed path holds no "/".
std::optional<std::string> parent_key(std::string_view trimmed) {
  // For "/a" the slash is at 0, so the empty prefix plus "/" gives "/", the key of the root
  // listing.
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(trimmed.substr(0, slash)) + "/";
}

// Trailing slashes go first, so "/a/b/" gives "b" just as "/a/b" does, and a folder's href can
// match a name taken from a path without the slash.
std::string_view last_segment(std::string_view text) {
  const std::string_view trimmed = trim_trailing_slashes(text);
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

const ListingCache::CacheEntry* ListingCache::fresh_entry(std::string_view key,
                                                          const ListingStamp& now_stamp) const {
  const auto it = entries_.find(std::string(key));
  // Stamps are compared for equality, not order: a difference in any one count makes the entry
  // stale, whatever its age.
  if (it == entries_.end() || it->second.made_at != now_stamp) return nullptr;
  const auto now = clock_.now();
  // A clock that reads earlier than the insertion counts as age zero.
  if (now > it->second.inserted_at && now - it->second.inserted_at >= kFreshFor) return nullptr;
  return &it->second;
}

std::optional<Listing> ListingCache::get(std::string_view key, const ListingStamp& now) const {
  const std::lock_guard lock(mutex_);
  const CacheEntry* entry = fresh_entry(key, now);
  if (entry == nullptr) return std::nullopt;
  return entry->listing;
}

// The shared pointer keeps the text alive for the caller even when the entry is replaced or
// cleared meanwhile.
std::shared_ptr<const std::string> ListingCache::document(std::string_view key, bool self_only,
                                                          const ListingStamp& now) const {
  const std::lock_guard lock(mutex_);
  const CacheEntry* entry = fresh_entry(key, now);
  if (entry == nullptr) return nullptr;
  return self_only ? entry->rendered.self_only : entry->rendered.full;
}

RenderedListing ListingCache::put(std::string_view key, Listing listing,
                                  const ListingStamp& made_at) {
  // Rendered before the lock is taken: the document of a large folder takes a while.
  RenderedListing rendered{
      std::make_shared<const std::string>(
          render_multistatus(listing.self_entry, listing.children, false)),
      std::make_shared<const std::string>(render_multistatus(listing.self_entry, {}, true))};
  const std::lock_guard lock(mutex_);
  // The clock is read after rendering, so the time spent rendering does not count towards the age.
  entries_.insert_or_assign(std::string(key),
                            CacheEntry{std::move(listing), rendered, clock_.now(), made_at});
  return rendered;
}

std::optional<DavEntry> ListingCache::lookup_child(std::string_view path,
                                                   const ListingStamp& now) const {
  return find_child(path, now).child;
}

ListingCache::ChildLookup ListingCache::find_child(std::string_view path,
                                                   const ListingStamp& now) const {
  const std::string_view trimmed = trim_trailing_slashes(path);
  if (trimmed.empty() || path.ends_with('/')) return {};
  const auto parent = parent_key(trimmed);
  if (!parent) return {};
  const std::string_view child_name = trimmed.substr(trimmed.rfind('/') + 1);
  // get hands out a copy and releases the lock, so the search below runs without it.
  const auto listing = get(*parent, now);
  if (!listing) return {};
  for (const DavEntry& child : listing->children) {
    if (last_segment(child.href) == child_name || child.display_name == child_name) {
      return {true, child};
    }
  }
  // parent_listed without a child says the name is known to be absent, unlike the empty answers
  // above, which say nothing about it.
  return {true, std::nullopt};
}

void ListingCache::clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

std::size_t ListingCache::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace vexan::webdav
