#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/bytes.h"

namespace vexan::webdav {

struct ProcessOutput {
  int exit_code = 0;
  core::Bytes standard_output;
  core::Bytes standard_error;
};

// Runs a program with fixed arguments, never through a shell, and waits for it to end.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // The program's exit code and both outputs, or the system's text when it cannot start.
  virtual std::variant<ProcessOutput, std::string> run(const std::string& program,
                                                       const std::vector<std::string>& args) = 0;
};

// Finds the program on PATH, with the program's own environment and working folder.
class SystemProcessRunner final : public ProcessRunner {
 public:
  std::variant<ProcessOutput, std::string> run(const std::string& program,
                                               const std::vector<std::string>& args) override;
};

}  // namespace vexan::webdav
