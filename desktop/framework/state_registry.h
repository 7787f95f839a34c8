#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <fmt/format.h>

#include "core/result.h"

namespace vexan::desktop {

// The shared states that command bodies take by type (the audio manager, the WebDAV server,
// ...). A state may be registered after the first command ran; a command that needs one
// that is missing fails with the registry's text.
class StateRegistry {
 public:
  template <class State>
  void manage(std::shared_ptr<State> state) {
    const std::lock_guard lock(mutex_);
    states_[std::type_index(typeid(State))] = std::move(state);
  }

  // `key` and `command` serve only in the failure text.
  template <class State>
  core::Result<std::shared_ptr<State>> get(std::string_view key, std::string_view command) const {
    const std::lock_guard lock(mutex_);
    const auto it = states_.find(std::type_index(typeid(State)));
    if (it == states_.end()) {
      return core::CoreError::other(fmt::format(
          "state not managed for field `{}` on command `{}`. You must call `.manage()` before "
          "using this command",
          key, command));
    }
    return std::static_pointer_cast<State>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace vexan::desktop
