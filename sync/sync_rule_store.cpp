#include "sync/sync_rule_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/files/file_replace.h"

namespace vexan::sync {
namespace {

namespace fs = std::filesystem;

// Serialises the load-change-save steps of the rule commands and of the mirror run's stamp,
// so that overlapping changes never lose one another.
std::mutex& store_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Holds an advisory lock for as long as it lives, so that the load-change-save steps of two
// processes never overlap either. The lock is on a file beside the rules: the rule file itself
// is replaced by a rename on every save, and a lock on it would stay with the old file. Without
// a lock file (a folder that cannot be made) the step runs unlocked and its save reports why.
class ProcessLock {
 public:
  explicit ProcessLock(const fs::path& rules_file) {
    std::error_code ignored;
    fs::create_directories(rules_file.parent_path(), ignored);
    fs::path lock_file = rules_file;
    lock_file += ".lock";
    fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) break;
    }
  }
  ~ProcessLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

 private:
  int fd_ = -1;
};

std::string io_text(const std::error_code& error) {
  return fmt::format("{} (os error {})", error.message(), error.value());
}

core::CoreError failure(std::string text) {
  return core::CoreError::other(std::move(text));
}

// The environment variable's value when it names an absolute path.
std::optional<fs::path> absolute_env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

enum class FileState { Missing, Read, Unreadable, Malformed };

struct FileContents {
  FileState state = FileState::Missing;
  std::vector<SyncRule> rules;
  std::error_code error;
};

FileContents read_file(const fs::path& path) {
  FileContents contents;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno;
    std::error_code ignored;
    if (error == ENOENT || !fs::exists(path, ignored)) return contents;
    contents.state = FileState::Unreadable;
    contents.error = std::error_code(error, std::system_category());
    return contents;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    contents.state = FileState::Unreadable;
    contents.error = std::make_error_code(std::errc::io_error);
    return contents;
  }
  auto rules = parse_sync_rules(text);
  if (!rules) {
    contents.state = FileState::Malformed;
    return contents;
  }
  contents.state = FileState::Read;
  contents.rules = std::move(*rules);
  return contents;
}

// A name beside the damaged file that no earlier setting-aside used.
fs::path damaged_name(const fs::path& path) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  for (int n = 0;; ++n) {
    fs::path candidate = path;
    candidate +=
        n == 0 ? fmt::format(".damaged-{}", seconds) : fmt::format(".damaged-{}-{}", seconds, n);
    std::error_code ignored;
    if (!fs::exists(candidate, ignored)) return candidate;
  }
}

}  // namespace

core::Result<fs::path> app_config_folder() {
  if (auto config = absolute_env_path("XDG_CONFIG_HOME")) return *config / kAppIdentifier;
  if (auto home = absolute_env_path("HOME")) return *home / ".config" / kAppIdentifier;
  return failure("unknown path");
}

core::Result<SyncRuleStore> SyncRuleStore::open_default() {
  auto folder = app_config_folder();
  if (!folder) return failure(fmt::format("获取配置目录失败: {}", folder.error().text()));
  return SyncRuleStore(std::move(folder).value());
}

fs::path SyncRuleStore::path() const {
  return config_folder_ / "vexan" / "sync_rules.json";
}

std::vector<SyncRule> SyncRuleStore::load() const {
  return read_file(path()).rules;
}

core::Status SyncRuleStore::save(const std::vector<SyncRule>& rules) const {
  const fs::path target = path();
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return failure(fmt::format("创建配置目录失败: {}", io_text(error)));
  VEXAN_TRY_ASSIGN(const std::string text, serialize_sync_rules(rules));
  const auto written = core::replace_file_contents(
      target, core::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!written) return failure(fmt::format("写入配置失败: {}", written.error().text()));
  return {};
}

core::Status SyncRuleStore::modify(
    const std::function<bool(std::vector<SyncRule>&)>& change) const {
  const std::lock_guard lock(store_mutex());
  const fs::path target = path();
  const ProcessLock process_lock(target);
  FileContents contents = read_file(target);
  if (contents.state == FileState::Unreadable) {
    return failure(fmt::format("读取配置失败: {}", io_text(contents.error)));
  }
  if (!change(contents.rules)) return {};
  if (contents.state == FileState::Malformed) {
    std::error_code error;
    fs::rename(target, damaged_name(target), error);
    if (error) return failure(fmt::format("写入配置失败: {}", io_text(error)));
  }
  return save(contents.rules);
}

}  // namespace vexan::sync
