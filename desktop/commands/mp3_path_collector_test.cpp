/*
 * Builds small folder trees in a temporary place and checks what "expand_paths" answers for them,
 * mostly through the command harness and once by calling the collector directly. The cases cover
 * the name test, the order of the walk, repeated and missing paths, links and file names that are
 * not UTF-8. No player is attached, as the command works on the local file system alone.
 */
#include "desktop/commands/mp3_path_collector.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/files/mp3_name.h"
#include "desktop/framework/json_text.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;

class Mp3PathCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes running at the same time, and the counter separates
    // the tests within one process.
    root_ = fs::temp_directory_path() / fmt::format("vexan-expand-{}-{}", ::getpid(), counter_++);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Creates the file with its parent folders and returns its full path, which is the form the
  // answers are compared in.
  fs::path touch(const fs::path& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path;
  }

  // The answer of "expand_paths" for these paths.
  testing::Answer expand(const std::vector<std::string>& paths) {
    Json args = Json::object();
    args["paths"] = paths;
    return harness_.invoke("expand_paths", to_compact_json(args));
  }

  // Expected texts pass through the same JSON writer as the answer, so both are escaped alike.
  static std::string json_of(const std::vector<std::string>& texts) {
    return to_compact_json(Json(texts));
  }

  fs::path root_;
  testing::CommandHarness harness_;
  static inline int counter_ = 0;
};

// A name that consists of the extension alone, such as ".mp3", does not pass, while a trailing
// slash as in "dir/x.mp3/" does no harm.
TEST_F(Mp3PathCollector, NameTestIgnoresOnlyTheAsciiCaseOfTheExtension) {
  const struct {
    const char* path;
    bool passes;
  } cases[] = {
      {"track.mp3", true},  {"Track.MP3", true}, {"a.Mp3", true},      {"a.mP3", true},
      {"a.mp4", false},     {"a.MP", false},     {"a.mp3x", false},    {"a.b.mp3", true},
      {".mp3", false},      {"mp3", false},      {"a.mp3.txt", false}, {"dir/x.mp3", true},
      {"dir/x.mp3/", true}, {"..", false},       {"", false},          {"a.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::is_mp3_name(c.path), c.passes) << c.path;
}

TEST_F(Mp3PathCollector, FolderIsWalkedDepthFirstWhereItsEntriesAreMet) {
  const fs::path folder = root_ / "F";
  touch("F/a.mp3");
  touch("F/S/b.mp3");
  touch("F/c.txt");
  const fs::path single = touch("x.mp3");

  // What the walk must answer for F follows the order in which the system lists F.
  std::vector<std::string> expected;
  // The order of a directory listing is unspecified, so it is read here instead of assumed.
  // "S/b.mp3" must stand where "S" is met, before or after "a.mp3", and "c.txt" adds nothing.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name == "a.mp3") expected.push_back((folder / "a.mp3").native());
    if (name == "S") expected.push_back((folder / "S" / "b.mp3").native());
  }
  expected.push_back(single.native());

  EXPECT_EQ(expand({folder.native(), single.native()}), (testing::Answer{true, json_of(expected)}));
}

TEST_F(Mp3PathCollector, GivenPathsAreKeptUnchangedOrDropped) {
  const fs::path upper = touch("Track.MP3");
  const fs::path lower = touch("track.mp3");
  // Neither missing path has readable metadata, so both are judged by name as files: the ".mp3"
  // one is kept and the ".txt" one is dropped.
  const std::string missing_mp3 = (root_ / "gone" / "missing.mp3").native();
  const std::string missing_txt = (root_ / "missing.txt").native();
  EXPECT_EQ(expand({upper.native(), lower.native(), missing_mp3, missing_txt}),
            (testing::Answer{true, json_of({upper.native(), lower.native(), missing_mp3})}));
}

TEST_F(Mp3PathCollector, EmptyFolderAndEmptyListAnswerNothing) {
  fs::create_directories(root_ / "empty");
  EXPECT_EQ(expand({(root_ / "empty").native()}), (testing::Answer{true, "[]"}));
  EXPECT_EQ(expand({}), (testing::Answer{true, "[]"}));
}

// The song is answered three times: once found through its folder and twice as given.
TEST_F(Mp3PathCollector, DuplicatesAreAnsweredEachTimeTheyAreMet) {
  const fs::path song = touch("F/a.mp3");
  EXPECT_EQ(expand({(root_ / "F").native(), song.native(), song.native()}),
            (testing::Answer{true, json_of({song.native(), song.native(), song.native()})}));
}

TEST_F(Mp3PathCollector, LinkToAFolderIsWalkedLikeTheFolder) {
  touch("real/a.mp3");
  fs::create_directory_symlink(root_ / "real", root_ / "link");
  EXPECT_EQ(expand({(root_ / "link").native()}),
            (testing::Answer{true, json_of({(root_ / "link" / "a.mp3").native()})}));
}

TEST_F(Mp3PathCollector, LinkBackToAnAncestorIsNotEnteredAgain) {
  touch("top/a.mp3");
  touch("top/sub/b.mp3");
  // "loop" leads back to "top" and "self" to "sub", and both targets are still open when their
  // link is met. Each song therefore appears once.
  fs::create_directory_symlink(root_ / "top", root_ / "top" / "sub" / "loop");
  fs::create_directory_symlink(root_ / "top" / "sub", root_ / "top" / "sub" / "self");

  const auto found = collect_mp3_files({root_ / "top"});
  std::vector<std::string> names;
  for (const auto& path : found) names.push_back(path.lexically_relative(root_).native());
  // Sorted because "a.mp3" and "sub" may be listed in either order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"top/a.mp3", "top/sub/b.mp3"}));
}

TEST_F(Mp3PathCollector, FoundFileNameThatIsNotUtf8IsAnsweredWithReplacementCharacter) {
  touch("F/bad\xff.mp3");
  const auto answer = expand({(root_ / "F").native()});
  // The single byte FF is not valid UTF-8 and is answered as U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(answer,
            (testing::Answer{true, json_of({(root_ / "F" / "bad\xEF\xBF\xBD.mp3").native()})}));
}

}  // namespace
}  // namespace vexan::desktop
