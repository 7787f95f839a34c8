#include "desktop/command_task.h"

#include <exception>
#include <new>

#include <fmt/format.h>

#include "core/log.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {
namespace {

// What is left when even the error text cannot be built.
constexpr const char* kLastResortError = "\"command failed\"";

void log_failure(std::string_view what) {
  try {
    core::log::get("vexan_desktop::commands")->error("{}", what);
  } catch (...) {
  }
}

class AnswerOnce {
 public:
  explicit AnswerOnce(const Resolver& resolve) : resolve_(resolve) {}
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
    try {
      resolve_(ok, std::move(json));
    } catch (const std::exception& e) {
      log_failure(fmt::format("resolver failed: {}", e.what()));
    } catch (...) {
      log_failure("resolver failed");
    }
  }

  const Resolver& resolve_;
  bool answered_ = false;
};

}  // namespace

std::string error_answer(const std::string& text) {
  return to_compact_json(Json(text));
}

void run_command_task(const CommandSpec& command, CommandContext& context,
                      const std::string& args_json, const Resolver& resolve) {
  AnswerOnce answer(resolve);
  std::string failure;
  try {
    const CommandArgs args(std::string(command.name), args_json);
    auto result = command.body(context, args);
    if (result) {
      std::string json = to_compact_json(*result);
      answer.ok(std::move(json));
    } else {
      answer.fail(result.error().display());
    }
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
