#pragma once

#include <memory>

#include <spdlog/spdlog.h>

#include "core/log.h"

namespace vexan::core::rename {

// The logger of the rewrite of one song and of the slug loop.
inline std::shared_ptr<spdlog::logger> rename_logger() {
  return log::get("vexan_core::api::rename");
}

}  // namespace vexan::core::rename
