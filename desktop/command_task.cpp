#include "desktop/command_task.h"

#include <chrono>
#include <exception>
#include <new>

#include <fmt/format.h>

#include "core/freed_memory.h"
#include "core/log.h"
#include "core/protocol/utf8.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {
namespace {

// What is left when even the error text cannot be built.
constexpr const char* kLastResortError = "\"command failed\"";

// An answer this long (a listing of some thousand songs) was built from a value, and often a
// walk, many times its size, freed in small pieces once it is sent; they go back to the system
// rather than stay with the process until it ends.
constexpr std::size_t kLargeAnswerBytes = std::size_t{256} << 10;

void log_failure(std::string_view what) {
  try {
    core::log::get("vexan_desktop::commands")->error("{}", what);
  } catch (...) {
  }
}

// How long each call took, at debug level: where a slow screen spends its time shows beside the
// page's own timings. The arguments are cut short; a path list can be long.
void log_answered(std::string_view name, std::string_view args_json, bool ok,
                  std::chrono::steady_clock::duration took) noexcept {
  try {
    const auto logger = core::log::get("vexan_desktop::commands");
    if (!logger->should_log(spdlog::level::debug)) return;
    constexpr std::size_t kArgsShown = 80;
    // Never cut inside a UTF-8 sequence: the log stays valid text.
    const std::size_t shown = core::utf8_prefix_length(args_json, kArgsShown);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    logger->debug("{} {}{} {} after {:.1f} ms", name, args_json.substr(0, shown),
                  shown < args_json.size() ? "…" : "", ok ? "answered" : "failed", ms);
  } catch (...) {
  }
}

class AnswerOnce {
 public:
  AnswerOnce(const Resolver& resolve, std::string_view name, std::string_view args_json)
      : resolve_(resolve), name_(name), args_json_(args_json) {}
  ~AnswerOnce() {
    if (!answered_) fail("command ended without an answer");
  }
  AnswerOnce(const AnswerOnce&) = delete;
  AnswerOnce& operator=(const AnswerOnce&) = delete;

  void ok(std::string json) { deliver(true, std::move(json)); }

  void fail(std::string_view text) noexcept {
    std::string json;
    try {
      json = error_answer(std::string(text));
    } catch (...) {
      json = kLastResortError;
    }
    deliver(false, std::move(json));
  }

 private:
  void deliver(bool ok, std::string json) noexcept {
    if (answered_) return;
    answered_ = true;
    log_answered(name_, args_json_, ok, std::chrono::steady_clock::now() - started_);
    try {
      resolve_(ok, std::move(json));
    } catch (const std::exception& e) {
      log_failure(fmt::format("resolver failed: {}", e.what()));
    } catch (...) {
      log_failure("resolver failed");
    }
  }

  const Resolver& resolve_;
  std::string_view name_;
  std::string_view args_json_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  bool answered_ = false;
};

}  // namespace

std::string error_answer(const std::string& text) {
  return to_compact_json(Json(text));
}

void run_command_task(const CommandSpec& command, CommandContext& context,
                      const std::string& args_json, const Resolver& resolve) {
  AnswerOnce answer(resolve, command.name, args_json);
  std::string failure;
  try {
    std::size_t answer_bytes = 0;
    {
      const CommandArgs args(std::string(command.name), args_json);
      auto result = command.body(context, args);
      if (result) {
        std::string json = to_compact_json(*result);
        answer_bytes = json.size();
        answer.ok(std::move(json));
      } else {
        answer.fail(result.error().display());
      }
    }
    if (answer_bytes >= kLargeAnswerBytes) core::return_freed_memory();
    return;
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  } catch (const std::exception& e) {
    try {
      failure = e.what();
    } catch (...) {
    }
  } catch (...) {
    failure = "unknown error";
  }
  try {
    const std::string text = fmt::format("command {} failed: {}", command.name, failure);
    log_failure(text);
    answer.fail(text);
  } catch (...) {
    answer.fail("command failed");
  }
}

}  // namespace vexan::desktop
