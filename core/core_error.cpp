/*
 * Builds the errors that carry more than a kind and a text, and turns an error into its display
 * text. Each builder sets the fields its variant uses and leaves the others at the defaults of the
 * class, so the kind tells which of them mean something. The wording follows from the kind, while
 * the flags and the refusal do not show in it.
 */
#include "core/core_error.h"

#include <fmt/format.h>

namespace vexan::core {

CoreError CoreError::usb_device_gone(std::string text) {
  CoreError e(Kind::Usb, std::move(text));
  e.device_gone_ = true;
  return e;
}

CoreError CoreError::usb_access_denied(std::string text) {
  CoreError e(Kind::Usb, std::move(text));
  e.access_denied_ = true;
  return e;
}

CoreError CoreError::refusal(Refusal refusal, Kind kind, std::string text) {
  CoreError e(kind, std::move(text));
  e.refusal_ = refusal;
  return e;
}

// Copies the whole error before replacing the text, so kind, flags, refusal and numbers survive.
// On Magic or InsufficientSpace the new text is stored but not displayed.
CoreError CoreError::with_text(std::string text) const {
  CoreError e = *this;
  e.text_ = std::move(text);
  return e;
}

CoreError CoreError::magic(std::string expected, std::string got) {
  CoreError e(Kind::Magic, {});
  e.expected_ = std::move(expected);
  e.got_ = std::move(got);
  return e;
}

CoreError CoreError::file_not_found(std::uint32_t file_no) {
  CoreError e(Kind::FileNotFound, {});
  e.file_no_ = file_no;
  return e;
}

CoreError CoreError::insufficient_space(std::uint64_t need, std::uint64_t have) {
  CoreError e(Kind::InsufficientSpace, {});
  e.need_ = need;
  e.have_ = have;
  return e;
}

std::string CoreError::display() const {
  switch (kind_) {
    case Kind::Usb:
      return fmt::format("USB transport error: {}", text_);
    case Kind::Magic:
      return fmt::format("magic mismatch: expected {}, got {}", expected_, got_);
    case Kind::Device:
      return fmt::format("device error: {}", text_);
    case Kind::FileNotFound:
      // An error told in words has file number 0, so its text must win over the number.
      if (!text_.empty()) return text_;
      return fmt::format("file not found: fileNo={}", file_no_);
    case Kind::InsufficientSpace:
      return fmt::format("insufficient free space: need {} bytes, have {} bytes", need_, have_);
    case Kind::Parse:
      return fmt::format("parse error: {}", text_);
    case Kind::Io:
      return fmt::format("IO error: {}", text_);
    case Kind::Other:
      return text_;
  }
  // Reached when kind_ holds no listed enumerator; every case above returns.
  return text_;
}

std::string core_error_to_string(CoreError error) {
  return error.display();
}

}  // namespace vexan::core
