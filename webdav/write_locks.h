#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.h"

namespace vexan::webdav {

// One exclusive write lock, held in memory only: nothing about locks reaches the player.
struct WriteLock {
  std::string token;  // "opaquelocktoken:" + a UUID
  std::string path;   // decoded, without trailing "/" ("/" for the root)
  std::string owner;  // the owner's text as the client gave it
  bool deep = true;   // Depth infinity: covers everything below `path`
  std::chrono::seconds timeout{0};
  std::chrono::steady_clock::time_point expires{};
};

// The share's write locks, shared by every request thread.
class WriteLocks {
 public:
  static constexpr std::chrono::seconds kMaxTimeout{3600};

  explicit WriteLocks(const core::MonotonicClock& clock) : clock_(clock) {}

  // A new lock on `path`, or nothing when a live lock conflicts with it.
  std::optional<WriteLock> lock(std::string path, bool deep, std::string owner,
                                std::chrono::seconds timeout);
  // The lock of `token` with its time renewed, or nothing for an unknown token.
  std::optional<WriteLock> refresh(std::string_view token, std::chrono::seconds timeout);
  // Drops the lock of `token` when it covers `path`; false when there is none such.
  bool unlock(std::string_view path, std::string_view token);
  // The live lock that covers `path` (on it, or a deep one above it).
  std::optional<WriteLock> covering(std::string_view path) const;
  // Drops every lock on `path` or below it (the resource is gone).
  void drop_below(std::string_view path);

 private:
  void prune(std::chrono::steady_clock::time_point now) const;

  const core::MonotonicClock& clock_;
  mutable std::mutex mutex_;
  mutable std::vector<WriteLock> locks_;
};

// The lock key of a request target: decoded, without query and trailing "/".
std::string lock_path(std::string_view url);
// Whether `path` lies on or below `root`.
bool path_within(std::string_view path, std::string_view root);
// A new "opaquelocktoken:" token with a random UUID.
std::string new_lock_token();

}  // namespace vexan::webdav
