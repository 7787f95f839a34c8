/*
 * Tests the commands that show the WebDAV share in the file manager, and the process runner
 * beneath them. The mapping tests replace the runner with fakes that return prepared outcomes, so
 * neither `net` nor `gio` is started; they check the arguments passed and the text that comes
 * back. The last three tests start real programs through SystemProcessRunner. An outcome is either
 * a ProcessOutput, whatever its exit code, or a string saying why the program could not start.
 */
#include "webdav/drive_mapping.h"

#include <gtest/gtest.h>

#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using testing::bytes_of;

// Answers a prepared outcome to every call and remembers what it was first asked to run.
class ScriptedRunner final : public ProcessRunner {
 public:
  explicit ScriptedRunner(std::variant<ProcessOutput, std::string> outcome)
      : outcome_(std::move(outcome)) {}
  std::variant<ProcessOutput, std::string> run(const std::string& program,
                                               const std::vector<std::string>& args) override {
    // An empty program_ marks that nothing has run yet. A failed `gio mount` is followed by `gio
    // info`, which would otherwise overwrite the call that the test checks.
    if (program_.empty()) {
      program_ = program;
      args_ = args;
    }
    return outcome_;
  }
  std::string program_;
  std::vector<std::string> args_;

 private:
  std::variant<ProcessOutput, std::string> outcome_;
};

// Exit code 0 is success even with a warning on the error output. In the third row 0xB4 is a lone
// continuation byte and 0xED a lead byte without its continuation, so each becomes one U+FFFD. The
// last row never started, which has its own wording.
TEST(MapWebDavDrive, RunsNetUseWithFixedArgumentsAndJudgesByExitCodeOnly) {
  const struct {
    std::variant<ProcessOutput, std::string> outcome;
    bool ok;
    std::string text;
  } cases[] = {
      {ProcessOutput{0, bytes_of("ok"), bytes_of("warning\n")}, true, "已映射到 Z: 盘"},
      {ProcessOutput{2, bytes_of("not this"), bytes_of("System error 67.\r\nline two\n")}, false,
       "挂载失败: System error 67.\r\nline two\n"},
      {ProcessOutput{1, {}, core::Bytes{'a', 0xB4, 0xED, 'b'}}, false,
       "挂载失败: a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      {std::string("No such file or directory"), false,
       "执行 net use 命令失败: No such file or directory"},
  };
  for (const auto& c : cases) {
    ScriptedRunner runner(c.outcome);
    const auto mapped = map_webdav_drive(runner);
    EXPECT_EQ(runner.program_, "net");
    EXPECT_EQ(runner.args_,
              (std::vector<std::string>{"use", "Z:", "http://127.0.0.1:8765", "/persistent:no"}));
    // This must stop the test on a mismatch, because the next line reads either the value or the
    // error according to it.
    ASSERT_EQ(mapped.ok(), c.ok);
    EXPECT_EQ(mapped.ok() ? *mapped : mapped.error().display(), c.text);
  }
}

// In the refused row the runner gives the same failure to the `gio info` call that follows, so the
// location counts as not mounted and the error output is reported. When `gio` cannot start, the
// function returns before asking for info.
TEST(MountWebDavGvfs, RunsGioMountAndReportsItsErrorOutput) {
  const struct {
    std::variant<ProcessOutput, std::string> outcome;
    bool ok;
    std::string text;
  } cases[] = {
      {ProcessOutput{0, bytes_of("x"), {}}, true, "已挂载到文件管理器 (dav://127.0.0.1:8765/)"},
      {ProcessOutput{2, bytes_of("not this"), bytes_of("gio: dav://127.0.0.1:8765/: 拒绝连接\n")},
       false, "挂载失败: gio: dav://127.0.0.1:8765/: 拒绝连接\n"},
      {std::string("No such file or directory"), false, "挂载失败: No such file or directory"},
  };
  for (const auto& c : cases) {
    ScriptedRunner runner(c.outcome);
    const auto mounted = mount_webdav_gvfs(runner);
    EXPECT_EQ(runner.program_, "gio");
    EXPECT_EQ(runner.args_, (std::vector<std::string>{"mount", "dav://127.0.0.1:8765/"}));
    ASSERT_EQ(mounted.ok(), c.ok);
    EXPECT_EQ(mounted.ok() ? *mounted : mounted.error().display(), c.text);
  }
#ifndef _WIN32
  ScriptedRunner runner(ProcessOutput{0, {}, {}});
  ASSERT_TRUE(mount_webdav_share(runner).ok());
  EXPECT_EQ(runner.program_, "gio") << "the command takes this platform's form";
#endif
}

// Answers one prepared outcome per call, in order, and remembers every call.
class SequenceRunner final : public ProcessRunner {
 public:
  explicit SequenceRunner(std::vector<std::variant<ProcessOutput, std::string>> outcomes)
      : outcomes_(std::move(outcomes)) {}
  std::variant<ProcessOutput, std::string> run(const std::string& program,
                                               const std::vector<std::string>& args) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), args.begin(), args.end());
    calls_.push_back(std::move(call));
    // The call is recorded first, so the size less one is its index: the first call takes outcome
    // 0. A call beyond the prepared outcomes makes at() throw instead of passing unnoticed.
    return outcomes_.at(calls_.size() - 1);
  }
  std::vector<std::vector<std::string>> calls_;

 private:
  std::vector<std::variant<ProcessOutput, std::string>> outcomes_;
};

// The mount is refused in each row, and the exit code of `gio info` alone decides. When info fails
// or cannot start, the message still carries the error output of the mount, not that of info.
TEST(MountWebDavGvfs, ALocationMountedAlreadyIsSuccess) {
  const ProcessOutput refused{
      2, {}, bytes_of("gio: dav://127.0.0.1:8765/: Location is already mounted\n")};
  const struct {
    std::variant<ProcessOutput, std::string> info;
    bool ok;
  } cases[] = {
      {ProcessOutput{0, bytes_of("display name: 127.0.0.1"), {}}, true},
      {ProcessOutput{2, {}, bytes_of("not mounted")}, false},
      {std::string("No such file or directory"), false},
  };
  for (const auto& c : cases) {
    SequenceRunner runner({refused, c.info});
    const auto mounted = mount_webdav_gvfs(runner);
    // Comparing the whole list also proves the order and that no third call is made.
    EXPECT_EQ(runner.calls_,
              (std::vector<std::vector<std::string>>{{"gio", "mount", "dav://127.0.0.1:8765/"},
                                                     {"gio", "info", "dav://127.0.0.1:8765/"}}));
    ASSERT_EQ(mounted.ok(), c.ok);
    EXPECT_EQ(mounted.ok() ? *mounted : mounted.error().display(),
              c.ok ? "已挂载到文件管理器 (dav://127.0.0.1:8765/)"
                   : "挂载失败: gio: dav://127.0.0.1:8765/: Location is already mounted\n");
  }
}

TEST(SystemProcessRunner, CollectsBothOutputsAndTheExitCodeWithoutAShell) {
  SystemProcessRunner runner;
  // After the script, "x;y" becomes the shell's $0 and is not run. The doubled backslashes reach
  // printf as "\n", which it turns into line breaks.
  const auto ran = runner.run("sh", {"-c", "printf out; printf 'a\\nb\\n' >&2; exit 2", "x;y"});
  ASSERT_TRUE(std::holds_alternative<ProcessOutput>(ran));
  const auto& output = std::get<ProcessOutput>(ran);
  // A nonzero exit code is still a ProcessOutput; the string alternative is kept for programs that
  // did not start.
  EXPECT_EQ(output.exit_code, 2);
  EXPECT_EQ(output.standard_output, bytes_of("out"));
  EXPECT_EQ(output.standard_error, bytes_of("a\nb\n"));

  // A shell in between would expand "$(id)" and the backquotes; here printf writes its argument
  // back unchanged.
  const auto echoed = runner.run("printf", {"%s", "$(id) `x` ; |"});
  ASSERT_TRUE(std::holds_alternative<ProcessOutput>(echoed));
  EXPECT_EQ(std::get<ProcessOutput>(echoed).standard_output, bytes_of("$(id) `x` ; |"))
      << "arguments reach the program as they are";
}

// With a shell in between, a missing program would show up as exit code 127 and not as this system
// error text.
TEST(SystemProcessRunner, AProgramThatIsNotFoundIsAClearError) {
  SystemProcessRunner runner;
  const auto ran = runner.run("vexan-no-such-program", {});
  ASSERT_TRUE(std::holds_alternative<std::string>(ran));
  EXPECT_EQ(std::get<std::string>(ran), "No such file or directory");
}

// Without arguments `cat` copies standard input until it ends, so exit code 0 with no output means
// that the input was at its end from the start. An inherited terminal would leave the call
// waiting.
TEST(SystemProcessRunner, TheProgramReadsNothingFromStandardInput) {
  SystemProcessRunner runner;
  const auto ran = runner.run("cat", {});
  ASSERT_TRUE(std::holds_alternative<ProcessOutput>(ran));
  EXPECT_EQ(std::get<ProcessOutput>(ran).exit_code, 0);
  EXPECT_TRUE(std::get<ProcessOutput>(ran).standard_output.empty());
}

}  // namespace
}  // namespace vexan::webdav
