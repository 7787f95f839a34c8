#include "desktop/framework/fair_lock.h"

namespace vexan::desktop {

void FairLock::lock() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_.wait(lock, [&] { return serving_ == ticket; });
}

bool FairLock::try_lock() {
  const std::lock_guard lock(mutex_);
  if (next_ticket_ != serving_) return false;
  ++next_ticket_;
  return true;
}

std::uint64_t FairLock::queued() {
  const std::lock_guard lock(mutex_);
  return next_ticket_ - serving_;
}

void FairLock::unlock() {
  {
    const std::lock_guard lock(mutex_);
    ++serving_;
  }
  // Every waiter checks whether the turn is its own; only one finds it is.
  turn_.notify_all();
}

}  // namespace vexan::desktop
