#pragma once

// Test support: a configuration folder of its own for the rule store, through the variable
// that names the user's configuration folder. Header-only, included by tests only.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "testing/temp_folder.h"

namespace vexan::sync::testing {

class TempConfigHome {
 public:
  TempConfigHome() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    ::setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
  }
  ~TempConfigHome() {
    if (old_) {
      ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  // A folder for test files beside the configuration folder.
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path config_folder() const { return root() / "config" / "org.vexan.desktop"; }
  std::filesystem::path rules_file() const { return config_folder() / "vexan" / "sync_rules.json"; }

  std::optional<std::string> read_rules() const {
    std::ifstream in(rules_file(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write_rules(const std::string& text) const {
    std::filesystem::create_directories(rules_file().parent_path());
    std::ofstream(rules_file(), std::ios::binary) << text;
  }

 private:
  vexan::testing::TempFolder root_;
  std::optional<std::string> old_;
};

}  // namespace vexan::sync::testing
