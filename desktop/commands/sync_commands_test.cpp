#include "desktop/commands/sync_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shell/app_info.h"
#include "sync/sync_rule_store.h"
#include "sync/sync_test_config.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using sync::SyncRuleStore;
using testing::Answer;
using testing::CommandHarness;

class SyncRuleCommands : public ::testing::Test {
 protected:
  Json list() {
    const Answer answer = harness_.invoke("list_sync_rules");
    EXPECT_TRUE(answer.ok) << answer.json;
    return Json::parse(answer.json);
  }
  Answer add(const std::string& args_json) { return harness_.invoke("add_sync_rule", args_json); }
  Answer remove(const std::string& id) {
    return harness_.invoke("delete_sync_rule", to_compact_json(Json{{"id", id}}));
  }

  sync::testing::TempConfigHome config_;
  CommandHarness harness_;
};

TEST_F(SyncRuleCommands, FirstUseCreatesTheFoldersAndTheFile) {
  EXPECT_EQ(list(), Json::array());
  EXPECT_FALSE(fs::exists(config_.config_folder()));

  EXPECT_EQ(remove("nothing"), (Answer{true, "null"}));
  EXPECT_EQ(config_.read_rules(), "[]");

  EXPECT_EQ(add(R"({"localPath":"D:\\Music","memUnit":0})"), (Answer{true, "null"}));
  const Json rules = list();
  ASSERT_EQ(rules.size(), 1u);
  const std::string id = rules[0]["id"];
  EXPECT_EQ(rules[0].dump(), fmt::format(R"({{"id":"{}","local_path":"D:\\Music","mem_unit":0,)"
                                         R"("playlist_file_no":null,"last_sync_at":null}})",
                                         id));
  EXPECT_EQ(config_.read_rules(),
            fmt::format("[\n  {{\n    \"id\": \"{}\",\n    \"local_path\": \"D:\\\\Music\",\n"
                        "    \"mem_unit\": 0,\n    \"playlist_file_no\": null,\n"
                        "    \"last_sync_at\": null\n  }}\n]",
                        id));
}

TEST_F(SyncRuleCommands, ArgumentsAreStoredAsReceived) {
  struct Case {
    const char* args;
    const char* local_path;
    int mem_unit;
    Json playlist;
  };
  const Case cases[] = {
      {R"({"localPath":" /音乐 ","memUnit":7})", " /音乐 ", 7, nullptr},
      {R"({"localPath":"a","memUnit":1,"playlistFileNo":null})", "a", 1, nullptr},
      {R"({"localPath":"a","memUnit":1,"playlistFileNo":0})", "a", 1, 0},
      {R"({"localPath":"a","memUnit":255,"playlistFileNo":4294967295})", "a", 255, 4294967295u},
  };
  for (const auto& c : cases) ASSERT_EQ(add(c.args), (Answer{true, "null"})) << c.args;

  const Json rules = list();
  ASSERT_EQ(rules.size(), std::size(cases));
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i]["local_path"], cases[i].local_path);
    EXPECT_EQ(rules[i]["mem_unit"], cases[i].mem_unit);
    EXPECT_EQ(rules[i]["playlist_file_no"], cases[i].playlist);
    EXPECT_TRUE(rules[i]["last_sync_at"].is_null());
  }
  EXPECT_NE(rules[0]["id"], rules[1]["id"]);
  EXPECT_NE(config_.read_rules()->find("\" /音乐 \""), std::string::npos);
}

TEST_F(SyncRuleCommands, BadArgumentsNeverReachTheStore) {
  EXPECT_EQ(add(R"({"localPath":"a","memUnit":256})").json,
            R"("invalid args `memUnit` for command `add_sync_rule`: )"
            R"(invalid value: integer `256`, expected u8")");
  EXPECT_FALSE(add(R"({"memUnit":0})").ok);
  EXPECT_FALSE(add(R"({"localPath":"a","memUnit":0,"playlistFileNo":-1})").ok);
  EXPECT_FALSE(harness_.invoke("delete_sync_rule", "{}").ok);
  EXPECT_FALSE(fs::exists(config_.rules_file()));
}

TEST_F(SyncRuleCommands, DeleteMatchesTheWholeIdExactly) {
  config_.write_rules(R"([{"id":"abc","local_path":"1","mem_unit":0},
      {"id":"keep","local_path":"2","mem_unit":1,"extra":true},
      {"id":"abc","local_path":"3","mem_unit":0}])");
  EXPECT_EQ(remove("ABC"), (Answer{true, "null"}));
  EXPECT_EQ(list().size(), 3u);
  EXPECT_EQ(config_.read_rules()->find("extra"), std::string::npos);  // rewritten in layout

  EXPECT_EQ(remove("abc"), (Answer{true, "null"}));
  const Json rules = list();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0]["id"], "keep");
}

TEST_F(SyncRuleCommands, MalformedFileListsNothingAndIsSetAsideBeforeAChange) {
  const std::string damaged =
      R"([{"id":"a","local_path":"1","mem_unit":0},{"id":"b","local_path":"2"}])";
  config_.write_rules(damaged);
  EXPECT_EQ(list(), Json::array());
  EXPECT_EQ(config_.read_rules(), damaged);  // reading never changes the file

  EXPECT_EQ(add(R"({"localPath":"x","memUnit":0})"), (Answer{true, "null"}));
  EXPECT_EQ(list().size(), 1u);
  int set_aside = 0;
  for (const auto& entry : fs::directory_iterator(config_.rules_file().parent_path())) {
    const std::string name = entry.path().filename().native();
    if (name.starts_with("sync_rules.json.damaged-")) {
      ++set_aside;
      std::ifstream in(entry.path());
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    }
  }
  EXPECT_EQ(set_aside, 1);
}

TEST_F(SyncRuleCommands, UnreadableFileRefusesAChange) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  config_.write_rules(R"([{"id":"a","local_path":"1","mem_unit":0}])");
  ::chmod(config_.rules_file().c_str(), 0);
  EXPECT_EQ(list(), Json::array());
  const Answer answer = add(R"({"localPath":"x","memUnit":0})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"读取配置失败: ")) << answer.json;
  ::chmod(config_.rules_file().c_str(), 0600);
  EXPECT_EQ(list().size(), 1u);
}

TEST_F(SyncRuleCommands, SaveFailuresAreReported) {
  // A file where the configuration folder should be.
  fs::create_directories(config_.config_folder().parent_path());
  std::ofstream(config_.config_folder()) << "x";
  const Answer answer = add(R"({"localPath":"x","memUnit":0})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"创建配置目录失败: ")) << answer.json;
  EXPECT_NE(answer.json.find("(os error "), std::string::npos) << answer.json;
}

TEST(SyncRuleConfigFolder, FollowsTheUsersConfigurationFolder) {
  EXPECT_EQ(sync::kAppIdentifier, shell::APP_IDENTIFIER);
  sync::testing::TempConfigHome config;
  EXPECT_EQ(*sync::app_config_folder(), config.config_folder());
  EXPECT_EQ(SyncRuleStore::open_default()->path(), config.rules_file());

  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(*sync::app_config_folder(), fs::path("/home/someone/.config/org.vexan.desktop"));
  ::unsetenv("HOME");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  const auto store = SyncRuleStore::open_default();
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error().display(), "获取配置目录失败: unknown path");

  CommandHarness harness;
  EXPECT_EQ(harness.invoke("list_sync_rules"), (Answer{true, "[]"}));
  EXPECT_EQ(harness.invoke("add_sync_rule", R"({"localPath":"x","memUnit":0})"),
            (Answer{false, "\"获取配置目录失败: unknown path\""}));
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace vexan::desktop
