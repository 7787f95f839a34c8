#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vexan::desktop {

// A lock that is handed on in the order it was asked for (a ticket lock). A long job that
// takes it once per step lets every command that queued meanwhile run before its next step.
class FairLock {
 public:
  void lock();
  // Takes the lock only when nobody holds it and nobody waits for it.
  bool try_lock();
  void unlock();
  // The holder and everyone waiting, so a test can tell that a caller has queued.
  std::uint64_t queued();

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace vexan::desktop
