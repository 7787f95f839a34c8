/*
 * Keeps one logger per target in a process-wide registry and gives them all one dist sink, so
 * output can be redirected in a single place. get creates a logger on first request with the level
 * the current filter gives it; set_filter replaces the filter and then updates the loggers that
 * exist, so either may be called first. The registry's mutex guards the logger map and the filter.
 */
#include "core/log.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace vexan::core::log {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
  spdlog::level::level_enum default_level = spdlog::level::info;
  std::vector<std::pair<std::string, spdlog::level::level_enum>> overrides;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sink = make_sink();

  static std::shared_ptr<spdlog::sinks::dist_sink_mt> make_sink() {
    auto dist = std::make_shared<spdlog::sinks::dist_sink_mt>();
    dist->add_sink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    return dist;
  }

  // The most specific override whose target is the logger's target or a parent module of it.
  spdlog::level::level_enum level_for(const std::string& target) const {
    spdlog::level::level_enum level = default_level;
    std::size_t best = 0;
    for (const auto& [prefix, lvl] : overrides) {
      // A parent module must be followed by "::", so "vexan_core::api" covers
      // "vexan_core::api::device" but not "vexan_core::apis".
      const bool matches =
          target == prefix || (target.size() > prefix.size() && target.starts_with(prefix) &&
                               target.compare(prefix.size(), 2, "::") == 0);
      // Equal lengths pass too, so of two overrides for the same target the later one wins.
      if (matches && prefix.size() >= best) {
        best = prefix.size();
        level = lvl;
      }
    }
    return level;
  }
};

Registry& registry() {
  // Built on first use, so a logger may be requested while other static objects are still being
  // initialised.
  static Registry r;
  return r;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::shared_ptr<spdlog::logger> get(std::string_view target) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const std::string key(target);
  if (auto it = r.loggers.find(key); it != r.loggers.end()) return it->second;
  auto logger = std::make_shared<spdlog::logger>(key, r.sink);
  logger->set_level(r.level_for(key));
  logger->set_pattern("[%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %n] %v", spdlog::pattern_time_type::utc);
  r.loggers.emplace(key, logger);
  return logger;
}

std::shared_ptr<spdlog::sinks::dist_sink_mt> shared_sink() {
  // No lock is taken because the pointer stays the same after construction; only the dist sink's
  // contents are swapped.
  return registry().sink;
}

void set_filter(std::string_view spec) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.default_level = spdlog::level::info;
  r.overrides.clear();
  std::size_t start = 0;
  while (start <= spec.size()) {
    const auto comma = spec.find(',', start);
    const auto item =
        trim(spec.substr(start, comma == std::string_view::npos ? spec.npos : comma - start));
    if (!item.empty()) {
      const auto eq = item.find('=');
      if (eq == std::string::npos) {
        const auto lvl = spdlog::level::from_str(item);
        // An unknown word is not a level (spdlog answers "off" for it): leave the default.
        if (lvl != spdlog::level::off || item == "off") r.default_level = lvl;
      } else {
        r.overrides.emplace_back(trim(item.substr(0, eq)),
                                 spdlog::level::from_str(trim(item.substr(eq + 1))));
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // get sets a level only when it creates a logger, so those already handed out have to be updated
  // here.
  for (auto& [name, logger] : r.loggers) logger->set_level(r.level_for(name));
}

void configure_from_environment() {
  const char* style = std::getenv("VEXAN_LOG_STYLE");
  const std::string_view style_text = style ? style : "";
  auto mode = spdlog::color_mode::automatic;
  if (style_text == "always") mode = spdlog::color_mode::always;
  if (style_text == "never") mode = spdlog::color_mode::never;
  auto& r = registry();
  {
    // The lock ends with this block because set_filter takes the same non-recursive mutex and
    // would deadlock otherwise.
    std::lock_guard lock(r.mutex);
    // Refilling the same dist sink keeps existing loggers connected; sinks added earlier through
    // shared_sink are dropped.
    r.sink->set_sinks({std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode)});
  }
  const char* filter = std::getenv("VEXAN_LOG");
  set_filter(filter && *filter ? filter : "info");
}

}  // namespace vexan::core::log
