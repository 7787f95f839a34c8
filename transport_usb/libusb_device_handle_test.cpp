/*
 * Sends sample libusb codes through transfer_error_from_libusb and transfer_error_text and
 * compares the wording. Several codes share a text because they map to the same failure kind. The
 * last two rows take the default branch, where the kept code appears in the text.
 */
#include "transport_usb/libusb_device_handle.h"

#include <gtest/gtest.h>

#include "transport_usb/transfer_error_text.h"

namespace vexan::usb {
namespace {

TEST(TransferErrorFromLibusb, EachKindOfFailureHasItsText) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {LIBUSB_ERROR_TIMEOUT, "transfer was cancelled"},  // a control request past 15 s
      {LIBUSB_ERROR_INTERRUPTED, "transfer was cancelled"},
      {LIBUSB_ERROR_PIPE, "endpoint stalled"},
      {LIBUSB_ERROR_NO_DEVICE, "device disconnected"},
      {LIBUSB_ERROR_IO, "hardware fault or protocol violation"},
      {LIBUSB_ERROR_OVERFLOW, "hardware fault or protocol violation"},
      {LIBUSB_ERROR_INVALID_PARAM, "invalid or unsupported argument"},
      {LIBUSB_ERROR_NO_MEM, "unknown (error -11)"},
      {LIBUSB_ERROR_OTHER, "unknown (error -99)"},
  };
  for (const auto& c : cases) {
    // Printing the code shows which row failed.
    EXPECT_EQ(transfer_error_text(transfer_error_from_libusb(c.code)), c.text) << c.code;
  }
}

}  // namespace
}  // namespace vexan::usb
