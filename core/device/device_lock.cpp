#include "core/device/device_lock.h"

#include <string>

namespace vexan::core {

CoreError not_connected_error() {
  return CoreError::other(std::string(kNotConnectedText));
}

}  // namespace vexan::core
