// The decoders of outside text: the player's record strings, GBK/GB18030, lossy UTF-8 and
// ID3 text frames. Whatever comes in, valid UTF-8 goes out.
#include <cstdint>

#include "core/id3/id3_text.h"
#include "core/protocol/device_string.h"
#include "core/protocol/gb18030.h"
#include "core/protocol/utf8.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

// Runs the same bytes through each decoder, then through the prefix cut and a slot write and read.
// The first byte serves both as a read offset and as the prefix limit; at 0 to 255 it may lie past
// the end of the remaining bytes, which the decoders must bear.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::size_t offset = input.byte();
  const core::ByteView bytes = input.rest();

  fuzz::check_utf8(core::decode_device_string(bytes, offset), "device string is UTF-8");
  fuzz::check_utf8(core::decode_device_string(bytes, 0), "device string is UTF-8");
  fuzz::check_utf8(core::read_record_cstr(bytes, offset), "record text is UTF-8");
  fuzz::check_utf8(core::decode_gb18030(bytes).text, "GB18030 text is UTF-8");
  const std::string lossy = core::decode_utf8_lossy(bytes);
  fuzz::check_utf8(lossy, "lossy UTF-8 is UTF-8");
  // Checked both ways: valid input must come back unchanged, and invalid input, such as a lone
  // 0xFF, must come back different.
  fuzz::check(core::is_valid_utf8(bytes) ==
                  (lossy.size() == bytes.size() &&
                   std::equal(bytes.begin(), bytes.end(),
                              reinterpret_cast<const std::uint8_t*>(lossy.data()))),
              "valid UTF-8 passes unchanged");
  fuzz::check_utf8(core::decode_id3_text(bytes), "ID3 text is UTF-8");

  const std::string text = input.rest_text();
  const std::size_t prefix = core::utf8_prefix_length(text, offset);
  fuzz::check(prefix <= offset && prefix <= text.size(), "a prefix fits its limit");

  // A text written into a slot reads back as UTF-8.
  std::vector<std::uint8_t> record(core::kTextSlotSize * 2, 0xFF);
  // Writes into the second of two slots, which ends where the record ends, with text that may be
  // longer than the slot.
  core::write_text_slot(record, core::kTextSlotSize, lossy);
  fuzz::check_utf8(core::decode_device_string(record, core::kTextSlotSize),
                   "a written slot reads as UTF-8");
  return 0;
}
