/*
 * Checks the emit functions against a shell that records what it gets and against one that throws,
 * covering payload texts, refused names and the error text.
 */
#include "desktop/framework/progress_events.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

class ThrowingShell final : public ShellPort {
 public:
  void emit(std::string_view, std::string) override { throw std::runtime_error("no page"); }
  void set_tray_state(TrayState) override {}
};

TEST(ProgressEvents, SendsTheNamedEventWithItsPayload) {
  testing::RecordingShell shell;
  EXPECT_TRUE(emit_transfer_progress(shell, kUploadProgressEvent, 16384, 40000).ok());
  EXPECT_TRUE(emit_rename_progress(shell, {2, 3, "Song", "修复编码"}).ok());
  EXPECT_TRUE(emit_device_removed(shell).ok());
  // Comparing the whole list also proves the order of the events and that each call sent just one.
  EXPECT_EQ(shell.events(),
            (std::vector<testing::RecordedEvent>{
                {"upload-progress", R"({"transferred":16384,"total":40000})"},
                {"rename-progress",
                 R"({"current":2,"total":3,"current_title":"Song","phase":"修复编码"})"},
                {"device-removed", "{}"}}));
}

TEST(ProgressEvents, BadNameOrFailingShellIsReportedAndNothingIsSent) {
  testing::RecordingShell shell;
  // The names fail for being empty, for a blank, for an exclamation mark and for non-ASCII
  // letters.
  for (const char* name : {"", "upload progress", "upload-progress!", "进度"}) {
    EXPECT_FALSE(emit_transfer_progress(shell, name, 1, 2).ok()) << name;
  }
  EXPECT_TRUE(is_valid_event_name("a/b:c_d-9"));
  EXPECT_TRUE(shell.events().empty());

  ThrowingShell throwing;
  const auto status = emit_transfer_progress(throwing, kDownloadProgressEvent, 1, 2);
  ASSERT_FALSE(status.ok());
  // The status carries the event's name and the exception's own text, so a log line can tell which
  // message was lost.
  EXPECT_EQ(status.error().text(), "emit download-progress: no page");
}

}  // namespace
}  // namespace vexan::desktop
