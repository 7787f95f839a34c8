/*
 * Gives the playlist code one place to fetch its named spdlog logger.
 */
#pragma once

#include <memory>

#include <spdlog/spdlog.h>

#include "core/log.h"

namespace vexan::core::playlist {

inline std::shared_ptr<spdlog::logger> playlist_logger() {
  return log::get("vexan_core::api::playlist");
}

}  // namespace vexan::core::playlist
