/*
 * Forks two processes that add rules through a store on one folder, then counts the distinct ids
 * left in the file.
 */
#include "sync/sync_rule_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace vexan::sync {
namespace {

// Two processes that add rules to one store at the same time keep every rule of both.
TEST(SyncRuleStoreProcesses, TwoProcessesAddingAtOnceKeepEveryRule) {
  constexpr int kProcesses = 2;
  constexpr int kRulesEach = 100;
  const vexan::testing::TempFolder folder;
  const SyncRuleStore store(folder.path());

  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kRulesEach; ++i) {
        const auto added = store.modify([&](std::vector<SyncRule>& rules) {
          // The ids run from p0-0 to p1-99, so no two additions share one and a lost rule shows up
          // in the count.
          rules.push_back(SyncRule{.id = fmt::format("p{}-{}", process, i),
                                   .local_path = "/music",
                                   .mem_unit = 0,
                                   .playlist_file_no = std::nullopt,
                                   .last_sync_at = std::nullopt});
          return true;
        });
        // An expectation in the child would not reach the parent's results, so failures travel
        // through the exit status.
        if (!added) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // Both children must have ended before the file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::set<std::string> ids;
  for (const SyncRule& rule : store.load()) ids.insert(rule.id);
  // 2 * 100 = 200 ids; a save made from a stale list would leave fewer.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kProcesses * kRulesEach));
}

}  // namespace
}  // namespace vexan::sync
