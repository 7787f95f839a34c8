/*
 * Builds the no-player error, marked NoPlayer so that callers need not compare its text.
 */
#include "core/device/device_lock.h"

#include <string>

namespace vexan::core {

CoreError not_connected_error() {
  return CoreError::refusal(CoreError::Refusal::NoPlayer, CoreError::Kind::Other,
                            std::string(kNotConnectedText));
}

}  // namespace vexan::core
