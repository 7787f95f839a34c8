#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/common.h>

namespace vexan::testing {

struct LogRecord {
  std::string target;
  spdlog::level::level_enum level = spdlog::level::info;
  std::string message;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// Collects every record written through the shared sink while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // The records of one target, in order.
  std::vector<LogRecord> records(const std::string& target) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace vexan::testing
