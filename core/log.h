#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

namespace vexan::core::log {

// The logger of one target (a module path such as "vexan_core::api::device"). Every logger
// writes through the shared sink below and carries its target as its name.
std::shared_ptr<spdlog::logger> get(std::string_view target);

// The sink behind every logger: standard error by default; tests add a sink of their own to
// read the records.
std::shared_ptr<spdlog::sinks::dist_sink_mt> shared_sink();

// Applies a filter such as "info", "debug" or "warn,vexan_core::api::device=debug": a bare level
// is the default, `target=level` pairs override it for one target (and the targets below it).
void set_filter(std::string_view spec);

// Reads VEXAN_LOG (default "info") and VEXAN_LOG_STYLE ("always", "never", anything else
// automatic colour) and sets up the standard-error sink.
void configure_from_environment();

}  // namespace vexan::core::log
