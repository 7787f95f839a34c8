// The player's playlist file: parse, write back, parse again.
#include <cstdint>

#include "core/protocol/fidl.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

// Checks the playlist reader, writer and append against each other. Bytes that do not parse must
// be refused by append as well; bytes that do are compared by their entries, not with the input,
// and must then take one more entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const core::ByteView bytes(data, size);
  const auto entries = core::parse_fidl(bytes);
  if (!entries) {
    fuzz::check(!core::append_fidl_entry(bytes, 1, 0).ok(), "appending needs a playlist");
    return 0;
  }
  const core::Bytes written = core::serialize_fidl(*entries);
  fuzz::check(written.size() == core::kFidlHeaderSize + core::kFidlEntrySize * entries->size(),
              "the written playlist has its canonical size");
  const auto again = core::parse_fidl(written);
  fuzz::check(again.ok(), "a written playlist parses");
  for (std::size_t i = 0; i < entries->size(); ++i) {
    // Only the low 24 bits of the number survive writing: 0x01000005 must come back as 0x000005.
    fuzz::check((*again)[i].rio_num == ((*entries)[i].rio_num & 0xFFFFFF) &&
                    (*again)[i].sflags == (*entries)[i].sflags,
                "parse, write, parse keeps the entries");
  }
  fuzz::check(core::serialize_fidl(*again) == written, "writing is stable");

  // This number fits in 24 bits, so it can be compared below without the mask.
  const auto appended = core::append_fidl_entry(bytes, 0x123456, 0x010203);
  fuzz::check(appended.ok(), "a playlist takes one more entry");
  const auto longer = core::parse_fidl(*appended);
  fuzz::check(
      longer.ok() && longer->size() == entries->size() + 1 && longer->back().rio_num == 0x123456,
      "the appended entry comes last");
  return 0;
}
