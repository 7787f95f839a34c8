/*
 * Counts the bytes of request bodies against one shared cap: a reservation takes only its growth
 * from the budget and gives its whole share back when destroyed.
 */
#include "webdav/body_budget.h"

namespace vexan::webdav {

BodyBudget::BodyBudget(std::uint64_t cap, std::function<void()> return_memory)
    : cap_(cap), return_memory_(std::move(return_memory)) {}

bool BodyBudget::take(std::uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  // Compared by subtraction because `held_ + bytes` could wrap for a huge `bytes`; held_ stays
  // within cap_ as long as callers give back no more than they took.
  if (bytes > cap_ - held_) return false;
  held_ += bytes;
  return true;
}

void BodyBudget::give_back(std::uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  held_ -= bytes;
}

std::uint64_t BodyBudget::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

BodyReservation::~BodyReservation() {
  budget_.give_back(held_);
  if (held_ >= kLargeBodyBytes) budget_.return_memory();
}

bool BodyReservation::hold(std::uint64_t bytes) {
  if (bytes <= held_) return true;
  if (!budget_.take(bytes - held_)) return false;
  held_ = bytes;
  return true;
}

}  // namespace vexan::webdav
