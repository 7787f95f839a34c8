/*
 * Gathers log records in memory while a LogCapture lives, by adding its own sink to the shared one
 * and removing it at the end. Logging threads append under the sink's mutex, and readers get
 * copies made under that same mutex, so logging may go on meanwhile.
 */
#include "testing/log_capture.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "core/log.h"

namespace vexan::testing {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogRecord> snapshot() {
    const std::lock_guard lock(mutex_);
    return records_;
  }

 protected:
  // base_sink already holds mutex_ here, so locking it again would deadlock. The message only
  // views its text, hence the copies.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    records_.push_back(
        LogRecord{.target = std::string(msg.logger_name.begin(), msg.logger_name.end()),
                  .level = msg.level,
                  .message = std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}

 private:
  std::vector<LogRecord> records_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  core::log::shared_sink()->add_sink(sink_);
}

LogCapture::~LogCapture() {
  core::log::shared_sink()->remove_sink(sink_);
}

std::vector<LogRecord> LogCapture::records() const {
  return sink_->snapshot();
}

std::vector<LogRecord> LogCapture::records(const std::string& target) const {
  std::vector<LogRecord> result;
  for (LogRecord& record : sink_->snapshot()) {
    if (record.target == target) result.push_back(std::move(record));
  }
  return result;
}

}  // namespace vexan::testing
