#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time.h"

namespace vexan::webdav {

// Songs announced by a 0-byte PUT and not written yet. A client that maps the share as a
// drive creates a file empty and sends its content later; the player cannot hold an empty
// song, so the server holds the name for a while instead.
class Placeholders {
 public:
  static constexpr std::chrono::seconds kHeldFor{60};

  explicit Placeholders(const core::MonotonicClock& clock) : clock_(clock) {}

  void add(std::uint8_t mem_unit, std::string name);
  // True when it was held.
  bool remove(std::uint8_t mem_unit, std::string_view name);
  bool contains(std::uint8_t mem_unit, std::string_view name) const;
  // The names held on the unit, oldest first.
  std::vector<std::string> names(std::uint8_t mem_unit) const;
  // Counts every name added, removed or let go, so that a listing can tell it is out of date.
  std::uint64_t changes() const;

 private:
  void prune() const;

  const core::MonotonicClock& clock_;
  mutable std::mutex mutex_;
  mutable std::map<std::pair<std::uint8_t, std::string>, std::chrono::steady_clock::time_point>
      held_;
  mutable std::uint64_t changes_ = 0;
};

}  // namespace vexan::webdav
