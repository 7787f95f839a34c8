/*
 * Drives the sync-rule commands through a command harness and checks both their JSON answers and
 * the rules file they leave on disk. The rule tests share a temporary configuration home and a
 * harness given no player. The run tests add a simulated player, a music folder and a rule "r1"
 * written straight to the file. Many answers are compared as whole text, so key order and spacing
 * count. One test changes HOME and XDG_CONFIG_HOME for the process to see how the configuration
 * folder is found.
 */
#include "desktop/commands/sync_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "shell/app_info.h"
#include "sync/sync_rule_store.h"
#include "sync/sync_test_config.h"
#include "testing/command_harness.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_player.h"
#include "testing/temp_folder.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using sync::SyncRuleStore;
using testing::Answer;
using testing::CommandHarness;
using testing::file_info;

class SyncRuleCommands : public ::testing::Test {
 protected:
  // Uses EXPECT because a gtest ASSERT returns void and cannot stand in a function that returns a
  // value.
  Json list() {
    const Answer answer = harness_.invoke("list_sync_rules");
    EXPECT_TRUE(answer.ok) << answer.json;
    return Json::parse(answer.json);
  }
  Answer add(const std::string& args_json) { return harness_.invoke("add_sync_rule", args_json); }
  // The id goes through Json, so quotes or backslashes in it would be escaped.
  Answer remove(const std::string& id) {
    return harness_.invoke("delete_sync_rule", to_compact_json(Json{{"id", id}}));
  }

  // Declared before the harness, so the temporary home is in place when the harness is built and
  // is destroyed after it.
  sync::testing::TempConfigHome config_;
  CommandHarness harness_;
};

TEST_F(SyncRuleCommands, FirstUseCreatesTheFoldersAndTheFile) {
  EXPECT_EQ(list(), Json::array());
  // Listing alone must not create the folder; only a change does.
  EXPECT_FALSE(fs::exists(config_.config_folder()));

  // Removing an unknown id succeeds and still saves, which creates the folder and a file with an
  // empty list.
  EXPECT_EQ(remove("nothing"), (Answer{true, "null"}));
  EXPECT_EQ(config_.read_rules(), "[]");

  EXPECT_EQ(add(R"({"localPath":"D:\\Music","memUnit":0})"), (Answer{true, "null"}));
  const Json rules = list();
  ASSERT_EQ(rules.size(), 1u);
  // The id is made when the rule is added, so it is read back from the list and put into both
  // expected texts.
  const std::string id = rules[0]["id"];
  // Doubled braces are fmt's way to write one literal brace. The answer is compact, with the keys
  // in exactly this order.
  EXPECT_EQ(rules[0].dump(), fmt::format(R"({{"id":"{}","local_path":"D:\\Music","mem_unit":0,)"
                                         R"("playlist_file_no":null,"last_sync_at":null}})",
                                         id));
  // The file holds the same rule indented by two spaces, with no newline at the end.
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
  // Spaces around a path are kept. An absent and a null playlist both give null, while 0 stays a
  // number of its own. 255 and 4294967295 are the largest values that u8 and u32 hold.
  const Case cases[] = {
      {R"({"localPath":" /音乐 ","memUnit":7})", " /音乐 ", 7, nullptr},
      {R"({"localPath":"a","memUnit":1,"playlistFileNo":null})", "a", 1, nullptr},
      {R"({"localPath":"a","memUnit":1,"playlistFileNo":0})", "a", 1, 0},
      {R"({"localPath":"a","memUnit":255,"playlistFileNo":4294967295})", "a", 255, 4294967295u},
  };
  for (const auto& c : cases) ASSERT_EQ(add(c.args), (Answer{true, "null"})) << c.args;

  const Json rules = list();
  // Must hold before the loop, which pairs rule i with case i and so also requires that rules are
  // listed in the order they were added.
  ASSERT_EQ(rules.size(), std::size(cases));
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i]["local_path"], cases[i].local_path);
    EXPECT_EQ(rules[i]["mem_unit"], cases[i].mem_unit);
    EXPECT_EQ(rules[i]["playlist_file_no"], cases[i].playlist);
    EXPECT_TRUE(rules[i]["last_sync_at"].is_null());
  }
  // Deletion removes every rule with a given id, so two added rules must not share one.
  EXPECT_NE(rules[0]["id"], rules[1]["id"]);
  EXPECT_NE(config_.read_rules()->find("\" /音乐 \""), std::string::npos);
}

TEST_F(SyncRuleCommands, BadArgumentsNeverReachTheStore) {
  // 256 is one more than a u8 holds. The failure names the argument and the command, and is itself
  // a JSON string, hence the outer quotes.
  EXPECT_EQ(add(R"({"localPath":"a","memUnit":256})").json,
            R"("invalid args `memUnit` for command `add_sync_rule`: )"
            R"(invalid value: integer `256`, expected u8")");
  EXPECT_FALSE(add(R"({"memUnit":0})").ok);
  EXPECT_FALSE(add(R"({"localPath":"a","memUnit":0,"playlistFileNo":-1})").ok);
  EXPECT_FALSE(harness_.invoke("delete_sync_rule", "{}").ok);
  // Arguments are checked before the store is touched. A valid delete would have created the file
  // even with nothing to remove.
  EXPECT_FALSE(fs::exists(config_.rules_file()));
}

TEST_F(SyncRuleCommands, DeleteMatchesTheWholeIdExactly) {
  // These entries leave out the playlist and last sync keys and still load. Two of them share the
  // id "abc".
  config_.write_rules(R"([{"id":"abc","local_path":"1","mem_unit":0},
      {"id":"keep","local_path":"2","mem_unit":1,"extra":true},
      {"id":"abc","local_path":"3","mem_unit":0}])");
  // Differs only in case, so it matches nothing and all three rules stay. The file is saved all
  // the same, which drops the unknown key "extra".
  EXPECT_EQ(remove("ABC"), (Answer{true, "null"}));
  EXPECT_EQ(list().size(), 3u);
  EXPECT_EQ(config_.read_rules()->find("extra"), std::string::npos);  // rewritten in layout

  // One call removes both rules named "abc", leaving 1 of 3.
  EXPECT_EQ(remove("abc"), (Answer{true, "null"}));
  const Json rules = list();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0]["id"], "keep");
}

TEST_F(SyncRuleCommands, MalformedFileListsNothingAndIsSetAsideBeforeAChange) {
  // The second entry has no "mem_unit". One bad entry spoils the whole file, so the good rule "a"
  // is not listed either.
  const std::string damaged =
      R"([{"id":"a","local_path":"1","mem_unit":0},{"id":"b","local_path":"2"}])";
  config_.write_rules(damaged);
  EXPECT_EQ(list(), Json::array());
  EXPECT_EQ(config_.read_rules(), damaged);  // reading never changes the file

  EXPECT_EQ(add(R"({"localPath":"x","memUnit":0})"), (Answer{true, "null"}));
  // Only the new rule is there; nothing from the damaged file is merged in.
  EXPECT_EQ(list().size(), 1u);
  int set_aside = 0;
  for (const auto& entry : fs::directory_iterator(config_.rules_file().parent_path())) {
    const std::string name = entry.path().filename().native();
    // Only the start of the name is fixed, so the folder is searched by prefix.
    if (name.starts_with("sync_rules.json.damaged-")) {
      ++set_aside;
      std::ifstream in(entry.path());
      // The copy must match byte for byte, so that the old rules can still be recovered by hand.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    }
  }
  EXPECT_EQ(set_aside, 1);
}

TEST_F(SyncRuleCommands, UnreadableFileRefusesAChange) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  config_.write_rules(R"([{"id":"a","local_path":"1","mem_unit":0}])");
  ::chmod(config_.rules_file().c_str(), 0);
  // Listing shows an unreadable file as empty, but a change has to refuse: saving would replace
  // rules that could not be read.
  EXPECT_EQ(list(), Json::array());
  const Answer answer = add(R"({"localPath":"x","memUnit":0})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"读取配置失败: ")) << answer.json;
  ::chmod(config_.rules_file().c_str(), 0600);
  // With the permissions back, the old rule is still the only one, so the refused add wrote
  // nothing.
  EXPECT_EQ(list().size(), 1u);
}

TEST_F(SyncRuleCommands, SaveFailuresAreReported) {
  // A file where the configuration folder should be.
  fs::create_directories(config_.config_folder().parent_path());
  // A plain file at the folder's path makes creating the folder fail for root too, so this test
  // needs no skip.
  std::ofstream(config_.config_folder()) << "x";
  const Answer answer = add(R"({"localPath":"x","memUnit":0})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"创建配置目录失败: ")) << answer.json;
  // Only the presence of a system error number is checked, not its value.
  EXPECT_NE(answer.json.find("(os error "), std::string::npos) << answer.json;
}

TEST(SyncRuleConfigFolder, FollowsTheUsersConfigurationFolder) {
  EXPECT_EQ(sync::kAppIdentifier, shell::APP_IDENTIFIER);
  sync::testing::TempConfigHome config;
  EXPECT_EQ(*sync::app_config_folder(), config.config_folder());
  EXPECT_EQ(SyncRuleStore::open_default()->path(), config.rules_file());

  // Kept because the steps below replace HOME. An empty string also stands for a variable that was
  // not set.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/someone", 1);
  // Without XDG_CONFIG_HOME the folder is ".config" under HOME, followed by the application
  // identifier.
  EXPECT_EQ(*sync::app_config_folder(), fs::path("/home/someone/.config/org.vexan.desktop"));
  ::unsetenv("HOME");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  // A relative XDG_CONFIG_HOME does not count, and with HOME unset as well there is no folder to
  // find.
  const auto store = SyncRuleStore::open_default();
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error().display(), "获取配置目录失败: unknown path");

  CommandHarness harness;
  // Listing turns the missing folder into an empty list, while a change reports it.
  EXPECT_EQ(harness.invoke("list_sync_rules"), (Answer{true, "[]"}));
  EXPECT_EQ(harness.invoke("add_sync_rule", R"({"localPath":"x","memUnit":0})"),
            (Answer{false, "\"获取配置目录失败: unknown path\""}));
  // HOME is unset by now, so if it was missing at the start it simply stays so.
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
}

// "run_sync" as the page calls it: how its arguments are read, the JSON form of its answer,
// and what the rest of the command layer sees while it runs. What the run itself does is tested
// beside sync::mirror_sync.
class RunSyncCommand : public ::testing::Test {
 protected:
  // The rule is written to the file instead of being added by command, which gives it the known id
  // "r1". Dumping the folder through Json adds the quotes and escapes the path.
  void SetUp() override {
    fs::create_directories(folder());
    ASSERT_TRUE(harness_.connect());
    config_.write_rules(fmt::format(R"([{{"id":"r1","local_path":{},"mem_unit":0}}])",
                                    Json(folder().native()).dump()));
  }

  fs::path folder() const { return config_.root() / "music"; }
  void song_file(const std::string& name) {
    vexan::testing::write_file(folder() / name, vexan::testing::mpeg_audio(1000));
  }
  // Runs rule "r1" with these further arguments.
  Answer run(Json args = Json::object()) {
    // Set after the caller's arguments, so the run is always for "r1".
    args["ruleId"] = "r1";
    return harness_.invoke("run_sync", to_compact_json(args));
  }

  // The harness holds a pointer to the player, so the player must be declared first and outlive
  // it.
  sync::testing::TempConfigHome config_;
  vexan::testing::SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(RunSyncCommand, ReportJsonForm) {
  // The music folder is empty, so mirroring it deletes the player's only song. The report names it
  // with ".mp3" added, and keeps the lists that stay empty.
  player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  EXPECT_EQ(run(),
            (Answer{true, R"({"added":[],"deleted":["gone.mp3"],"skipped":[],"errors":[]})"}));
}

TEST_F(RunSyncCommand, ARunSendsNoProgressEvents) {
  song_file("new.mp3");
  EXPECT_EQ(run(),
            (Answer{true, R"({"added":["new.mp3"],"deleted":[],"skipped":[],"errors":[]})"}));
  EXPECT_TRUE(harness_.shell().events().empty());
}

TEST_F(RunSyncCommand, RuleDeletedDuringTheRunIsNotStamped) {
  song_file("a.mp3");
  // The armed latch stops the run at the player's bus, so the delete below surely falls in the
  // middle of it. Without the latch the run could finish first and the test would prove nothing.
  harness_.bus().latch().arm();
  auto answer = harness_.start("run_sync", R"({"ruleId":"r1"})");
  ASSERT_TRUE(harness_.bus().latch().wait_reached());
  // The store is free while the run works on the player.
  EXPECT_EQ(harness_.invoke("delete_sync_rule", R"({"id":"r1"})"), (Answer{true, "null"}));
  harness_.bus().latch().release();
  EXPECT_EQ(answer.get(),
            (Answer{true, R"({"added":["a.mp3"],"deleted":[],"skipped":[],"errors":[]})"}));
  // If the finished run saved its own copy of the rule with a new sync time, "r1" would be back
  // here.
  EXPECT_EQ(config_.read_rules(), "[]");
}

// Only "dryRun": true holds the run back; false and null are real runs, anything else is
// refused before the run.
TEST_F(RunSyncCommand, DryRunIsABooleanOrNull) {
  player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  song_file("new.mp3");
  const Answer planned{true,
                       R"({"added":["new.mp3"],"deleted":["gone.mp3"],"skipped":[],"errors":[]})"};
  // The plan equals the report of the real run further down, which can only delete and add the
  // same songs if this call left the player alone.
  EXPECT_EQ(run({{"dryRun", true}}), planned);
  // The number 1 is not taken as true.
  EXPECT_FALSE(run({{"dryRun", 1}}).ok);
  EXPECT_EQ(run({{"dryRun", false}}), planned);
  // The real run before has already matched player and folder, so the song is skipped and nothing
  // else is left to do.
  EXPECT_EQ(run({{"dryRun", nullptr}}),
            (Answer{true, R"({"added":[],"deleted":[],"skipped":["new.mp3"],"errors":[]})"}));
}

// "confirmedDeletes" is a list of device names; the songs the run leaves for lack of
// confirmation follow the four lists of every report.
TEST_F(RunSyncCommand, ConfirmedDeletesAreAListOfNames) {
  const auto song = player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  EXPECT_FALSE(run({{"confirmedDeletes", Json::array({1, 2})}}).ok);
  EXPECT_TRUE(player_.file(0, song).has_value());
  // An empty list confirms nothing, so the song stays and is named under "not_deleted". With the
  // argument absent, as in ReportJsonForm, the song is deleted and that key does not appear.
  EXPECT_EQ(run({{"confirmedDeletes", Json::array()}}),
            (Answer{true, R"({"added":[],"deleted":[],"skipped":[],"errors":[],)"
                          R"("not_deleted":["gone.mp3"]})"}));
  // The name is given as the report spells it, with ".mp3". The extra key stays even when its list
  // is empty.
  EXPECT_EQ(run({{"confirmedDeletes", Json::array({"gone.mp3"})}}),
            (Answer{true, R"({"added":[],"deleted":["gone.mp3"],"skipped":[],"errors":[],)"
                          R"("not_deleted":[]})"}));
}

}  // namespace
}  // namespace vexan::desktop
