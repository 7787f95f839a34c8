#pragma once

#include <cstdint>
#include <string>

namespace vexan::core {

// The one error type of the transport, the codecs and the device operations.
class CoreError {
 public:
  // Variants in their fixed order; the order is part of the type.
  enum class Kind : std::uint8_t {
    Usb,
    Magic,
    Device,
    FileNotFound,
    InsufficientSpace,
    Parse,
    Io,
    Other,
  };

  static CoreError usb(std::string text) { return CoreError(Kind::Usb, std::move(text)); }
  // A Usb failure that found the device gone from the bus. Its text reads like any other.
  static CoreError usb_device_gone(std::string text);
  // A Usb failure for lack of access to the device (its node's permissions).
  static CoreError usb_access_denied(std::string text);
  static CoreError magic(std::string expected, std::string got);
  static CoreError device(std::string text) { return CoreError(Kind::Device, std::move(text)); }
  static CoreError file_not_found(std::uint32_t file_no);
  // FileNotFound told in the operation's own words (a playlist, song or entry that is not
  // there); shown as the text alone.
  static CoreError not_found(std::string text) {
    return CoreError(Kind::FileNotFound, std::move(text));
  }
  static CoreError insufficient_space(std::uint64_t need, std::uint64_t have);
  static CoreError parse(std::string text) { return CoreError(Kind::Parse, std::move(text)); }
  // `system_text` is the system error's own description.
  static CoreError io(std::string system_text) {
    return CoreError(Kind::Io, std::move(system_text));
  }
  static CoreError other(std::string text) { return CoreError(Kind::Other, std::move(text)); }

  // Refusals that callers act on, each with the kind and text it has always had: no player is
  // open (Other), the unit's free bytes do not hold the data (Device), every file slot of the
  // unit is taken (Other), the file to read is not on the player (Device), the data to upload
  // holds no MPEG audio (Other).
  enum class Refusal : std::uint8_t { None, NoPlayer, NoSpace, UnitFull, NotOnPlayer, NotMpeg };
  static CoreError refusal(Refusal refusal, Kind kind, std::string text);

  Kind kind() const { return kind_; }
  // The payload text of Usb, Device, Parse, Io and Other, and of FileNotFound when told in
  // words.
  const std::string& text() const { return text_; }
  const std::string& expected() const { return expected_; }
  const std::string& got() const { return got_; }
  std::uint32_t file_no() const { return file_no_; }
  std::uint64_t need() const { return need_; }
  std::uint64_t have() const { return have_; }
  // Whether the link found its device gone from the bus. Callers decide on this, never on the
  // wording of the text.
  bool device_gone() const { return device_gone_; }
  // Whether the system refused access to the device; decided like device_gone().
  bool access_denied() const { return access_denied_; }
  // Which refusal this is, if any; decided like device_gone().
  Refusal refused() const { return refusal_; }

  // The same failure, with whatever it knows, under another text: e.g. the step that met it
  // put in front of the text it came with.
  CoreError with_text(std::string text) const;

  // The display text of the variant, e.g. "device error: x".
  std::string display() const;

  friend bool operator==(const CoreError&, const CoreError&) = default;

 private:
  CoreError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
  std::string expected_;
  std::string got_;
  std::uint32_t file_no_ = 0;
  std::uint64_t need_ = 0;
  std::uint64_t have_ = 0;
  bool device_gone_ = false;
  bool access_denied_ = false;
  Refusal refusal_ = Refusal::None;
};

// Turns a failed device operation into the error text of a command.
std::string core_error_to_string(CoreError error);

}  // namespace vexan::core
