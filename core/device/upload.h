#pragma once

#include <cstdint>
#include <optional>

#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Writes `data` as a new file on the unit in 16384-byte blocks, then its record: a copy of
// `header_buffer` (a 2048-byte record read from the player) with every field of `record`
// written over it, or `build_file_record(record)` without one. It does not learn the new
// number: callers follow it with find_uploaded_file_no. Any failure is followed by the abort
// packet.
Status upload_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                   const RioFile& record, std::optional<ByteView> header_buffer = std::nullopt,
                   const ProgressCallback& progress = {}, Sleeper& sleeper = real_sleeper());

// Rewrites file `file_no` in place with the same exchange as an upload (request 0x88). With
// a header buffer only the file number, size, modification date, flags and texts are written
// over it. The request carries 16 bits of the number, so a larger number is refused before
// anything is sent. Any failure of the exchange is followed by the abort packet.
Status overwrite_file(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                      ByteView data, const RioFile& record,
                      std::optional<ByteView> header_buffer = std::nullopt,
                      Sleeper& sleeper = real_sleeper());

// The two exchanges above with `record` (2048 bytes) sent exactly as given, for callers that
// build the record themselves from one the player holds.
Status upload_file_with_record(Transport& transport, std::uint8_t mem_unit, ByteView data,
                               ByteView record, Sleeper& sleeper = real_sleeper(),
                               const ProgressCallback& progress = {});
Status overwrite_file_with_record(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, ByteView data, ByteView record,
                                  Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
