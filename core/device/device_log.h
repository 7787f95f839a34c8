#pragma once

#include <memory>

#include <spdlog/spdlog.h>

#include "core/log.h"

namespace vexan::core {

// The logger of the device operations (commands, slot scans, block transfers).
inline std::shared_ptr<spdlog::logger> device_logger() {
  return log::get("vexan_core::api::device");
}

}  // namespace vexan::core
