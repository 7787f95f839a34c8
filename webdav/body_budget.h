#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "core/freed_memory.h"

namespace vexan::webdav {

// The bytes held for request bodies by all connections together are kept under this cap, so
// that many large uploads at once cannot exhaust memory.
inline constexpr std::uint64_t kBodyBudgetCap = std::uint64_t{1} << 30;
// A body at least this large hands its memory back to the system once it is dropped: the
// allocator would otherwise keep it resident for the process's whole life.
inline constexpr std::uint64_t kLargeBodyBytes = std::uint64_t{1} << 20;

class BodyBudget {
 public:
  explicit BodyBudget(std::uint64_t cap = kBodyBudgetCap,
                      std::function<void()> return_memory = core::return_freed_memory);

  // Takes `bytes` more; false, taking nothing, when the total would pass the cap.
  bool take(std::uint64_t bytes);
  void give_back(std::uint64_t bytes);
  std::uint64_t cap() const { return cap_; }
  std::uint64_t held() const;
  void return_memory() const { return_memory_(); }

 private:
  const std::uint64_t cap_;
  const std::function<void()> return_memory_;
  mutable std::mutex mutex_;
  std::uint64_t held_ = 0;
};

// The share of the budget that one request body holds. Declared before the body's buffer, so
// that it is given back, and after a large body the memory returned, once the body is gone.
class BodyReservation {
 public:
  explicit BodyReservation(BodyBudget& budget) : budget_(budget) {}
  ~BodyReservation();
  BodyReservation(const BodyReservation&) = delete;
  BodyReservation& operator=(const BodyReservation&) = delete;

  // Grows the share to `bytes` (a smaller figure keeps what is held); false when the budget
  // has no room for it, and the share stays as it was.
  bool hold(std::uint64_t bytes);
  std::uint64_t held() const { return held_; }

 private:
  BodyBudget& budget_;
  std::uint64_t held_ = 0;
};

}  // namespace vexan::webdav
