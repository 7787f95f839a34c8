#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "core/result.h"
#include "sync/sync_rule.h"

namespace vexan::sync {

// The application's identifier, which names its configuration folder.
inline constexpr const char* kAppIdentifier = "org.vexan.desktop";

// The application's configuration folder: the user's configuration folder ($XDG_CONFIG_HOME,
// else ~/.config) joined with the application identifier. Fails with "unknown path" when
// neither variable names a folder.
core::Result<std::filesystem::path> app_config_folder();

// "sync_rules.json", read and written whole on every operation; nothing is kept in memory.
class SyncRuleStore {
 public:
  // The store under the application's configuration folder.
  static core::Result<SyncRuleStore> open_default();
  explicit SyncRuleStore(std::filesystem::path config_folder)
      : config_folder_(std::move(config_folder)) {}

  std::filesystem::path path() const;

  // The stored rules; a missing, unreadable or malformed file gives none.
  std::vector<SyncRule> load() const;
  // Writes the whole list, creating the folders above it, through a temporary file renamed
  // over the old one.
  core::Status save(const std::vector<SyncRule>& rules) const;

  // Loads, lets `change` edit the list and, when it answers true, saves it, as one step
  // against every other change made through a store, in this process or another (an advisory
  // lock on "sync_rules.json.lock" beside the file). Before a save, a file
  // that exists but does not parse is set aside beside itself, so that the change does not
  // wipe rules a user may still recover; a file that exists but cannot be read refuses the
  // change with "读取配置失败: {}".
  core::Status modify(const std::function<bool(std::vector<SyncRule>&)>& change) const;

 private:
  std::filesystem::path config_folder_;
};

}  // namespace vexan::sync
