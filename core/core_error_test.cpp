/*
 * Checks the display text of each error variant, that the device-gone mark is kept apart from the
 * wording, and that a failure inside a chain of Result steps reaches the caller as it was. The
 * last part uses two small arithmetic helpers in place of device work.
 */
#include "core/core_error.h"

#include <gtest/gtest.h>

#include "core/result.h"

namespace vexan::core {
namespace {

TEST(CoreError, DisplayTextOfEveryVariant) {
  const struct {
    CoreError error;
    const char* text;
  } cases[] = {
      {CoreError::usb("bulk_in: device disconnected"),
       "USB transport error: bulk_in: device disconnected"},
      {CoreError::magic("SRIORDY (context: upload init)", "SRIONOFL (raw: 5352494f4e4f464c)"),
       "magic mismatch: expected SRIORDY (context: upload init), got SRIONOFL (raw: "
       "5352494f4e4f464c)"},
      {CoreError::device("x"), "device error: x"},
      {CoreError::file_not_found(4096), "file not found: fileNo=4096"},
      {CoreError::not_found("歌单未找到: p"), "歌单未找到: p"},
      {CoreError::insufficient_space(2066, 17),
       "insufficient free space: need 2066 bytes, have 17 bytes"},
      {CoreError::parse("short"), "parse error: short"},
      {CoreError::io("No such file or directory"), "IO error: No such file or directory"},
      {CoreError::other("x"), "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core_error_to_string(c.error), c.text);
  }
}

// The mark must come from the builder and travel with the copy made by with_text, since callers
// decide on it and the text may be rewritten on the way.
TEST(CoreError, AGoneDeviceIsAFactThatKeepsTheTextAndSurvivesARetelling) {
  const CoreError gone = CoreError::usb_device_gone("bulk_in: device disconnected");
  EXPECT_EQ(gone.kind(), CoreError::Kind::Usb);
  EXPECT_TRUE(gone.device_gone());
  EXPECT_EQ(gone.display(), "USB transport error: bulk_in: device disconnected");
  EXPECT_FALSE(CoreError::usb("bulk_in: device disconnected").device_gone())
      << "the text alone says nothing";

  // The new text is built from text(), not display(); otherwise the "USB transport error: " prefix
  // would appear twice.
  const CoreError retold = gone.with_text("reset: " + gone.text());
  EXPECT_TRUE(retold.device_gone());
  EXPECT_EQ(retold.kind(), CoreError::Kind::Usb);
  EXPECT_EQ(retold.display(), "USB transport error: reset: bulk_in: device disconnected");
  EXPECT_FALSE(CoreError::usb("x").with_text("y").device_gone());
  EXPECT_EQ(CoreError::device("x").with_text("y").display(), "device error: y");
}

// Fails on odd input, which gives the chain below an error at a chosen step.
Result<int> half(int n) {
  if (n % 2) return CoreError::other("odd");
  return n / 2;
}

// Both steps assign through the macro, so a failed half() ends the function with that error and q
// is not computed.
Result<int> quarter(int n) {
  VEXAN_TRY_ASSIGN(const int h, half(n));
  VEXAN_TRY_ASSIGN(const int q, half(h));
  return q;
}

// 8 passes both steps (4, then 2). 6 passes the first as 3 and fails the second, so the error
// comes from the middle of the chain.
TEST(Result, PropagatesTheFirstError) {
  EXPECT_EQ(quarter(8).value(), 2);
  const auto odd = quarter(6);
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error().display(), "odd");
}

}  // namespace
}  // namespace vexan::core
