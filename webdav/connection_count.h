#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vexan::webdav {

// The connections served at once. The accept thread counts them in; each connection thread
// counts itself out and wakes an accept thread that waits for room (descriptors, say).
class ConnectionCount {
 public:
  int load() const {
    const std::lock_guard lock(mutex_);
    return open_;
  }
  void enter() {
    const std::lock_guard lock(mutex_);
    ++open_;
  }
  void leave() {
    {
      const std::lock_guard lock(mutex_);
      --open_;
      ++left_;
    }
    left_signal_.notify_all();
  }
  // Waits until a connection leaves, or at most `pause`.
  void wait_for_leave(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    const long long seen = left_;
    left_signal_.wait_for(lock, pause, [&] { return left_ != seen; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable left_signal_;
  int open_ = 0;
  long long left_ = 0;
};

}  // namespace vexan::webdav
