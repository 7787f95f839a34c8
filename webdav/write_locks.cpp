/*
 * Keeps the write locks in one vector and compares their paths as plain strings, so paths must
 * already have the form lock_path gives. The public methods hold mutex_ while they work, and those
 * that add or look up a lock prune expired ones first, so expiry needs no timer. Callers get
 * copies, which a later refresh does not change.
 */
#include "webdav/write_locks.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "webdav/dav_path.h"

namespace vexan::webdav {

// For example, "a/" becomes "/a", and both "" and "/" become "/".
std::string lock_path(std::string_view url) {
  const std::string decoded = percent_decode_path(url);
  const std::string_view trimmed = trim_trailing_slashes(decoded);
  if (trimmed.empty()) return "/";
  return trimmed.starts_with('/') ? std::string(trimmed) : "/" + std::string(trimmed);
}

// The slash check keeps siblings out: "/a/b" is within "/a", but "/ab" is not.
bool path_within(std::string_view path, std::string_view root) {
  if (root == "/") return true;
  return path == root ||
         (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

std::string new_lock_token() {
  std::random_device random;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (unsigned char& value : b) value = static_cast<unsigned char>(byte(random));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return fmt::format(
      "opaquelocktoken:{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
      "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
      b[15]);
}

// The caller must hold mutex_. A lock counts as expired at the exact moment in expires.
void WriteLocks::prune(std::chrono::steady_clock::time_point now) const {
  std::erase_if(locks_, [&](const WriteLock& held) { return held.expires <= now; });
}

std::optional<WriteLock> WriteLocks::lock(std::string path, bool deep, std::string owner,
                                          std::chrono::seconds timeout) {
  const std::lock_guard held(mutex_);
  const auto now = clock_.now();
  prune(now);
  for (const WriteLock& other : locks_) {
    // While "/a/b" is locked, a shallow lock on "/a" is granted, but a deep one is refused because
    // of below.
    const bool above = other.deep ? path_within(path, other.path) : path == other.path;
    const bool below = deep && path_within(other.path, path);
    if (above || below) return std::nullopt;
  }
  // Asking for 0 seconds gives 1, and 7200 gives 3600.
  timeout = std::clamp(timeout, std::chrono::seconds(1), kMaxTimeout);
  WriteLock created{new_lock_token(), std::move(path), std::move(owner), deep,
                    timeout,          now + timeout};
  locks_.push_back(created);
  return created;
}

std::optional<WriteLock> WriteLocks::refresh(std::string_view token, std::chrono::seconds timeout) {
  const std::lock_guard held(mutex_);
  const auto now = clock_.now();
  prune(now);
  for (WriteLock& lock : locks_) {
    if (lock.token != token) continue;
    lock.timeout = std::clamp(timeout, std::chrono::seconds(1), kMaxTimeout);
    // Time restarts from now instead of adding up: a lock with 10 seconds left, renewed for 60,
    // has 60.
    lock.expires = now + lock.timeout;
    return lock;
  }
  return std::nullopt;
}

bool WriteLocks::unlock(std::string_view path, std::string_view token) {
  const std::lock_guard held(mutex_);
  prune(clock_.now());
  // Any path under a deep lock will do: unlocking "/a/b" with the right token removes the whole
  // lock on "/a".
  const auto it = std::find_if(locks_.begin(), locks_.end(), [&](const WriteLock& lock) {
    return lock.token == token && (lock.deep ? path_within(path, lock.path) : path == lock.path);
  });
  if (it == locks_.end()) return false;
  locks_.erase(it);
  return true;
}

std::optional<WriteLock> WriteLocks::covering(std::string_view path) const {
  const std::lock_guard held(mutex_);
  prune(clock_.now());
  // lock() refuses overlaps, so at most one lock can match.
  for (const WriteLock& lock : locks_) {
    if (lock.deep ? path_within(path, lock.path) : path == lock.path) return lock;
  }
  return std::nullopt;
}

void WriteLocks::drop_below(std::string_view path) {
  const std::lock_guard held(mutex_);
  // Here the lock's path is the inner one: dropping "/a/b" removes a lock on "/a/b/c" but keeps a
  // deep one on "/a".
  std::erase_if(locks_, [&](const WriteLock& lock) { return path_within(lock.path, path); });
}

}  // namespace vexan::webdav
