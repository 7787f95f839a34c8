#pragma once

#include <cstdint>
#include <string_view>

#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// What tells an upload from an overwrite on the wire and in the log.
struct WriteExchange {
  std::string_view kind;  // "upload" or "overwrite": names the contexts and log lines
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;
  // An upload logs each stage and a failed block at error; an overwrite does not.
  bool log_stages = false;
};

// The exchange shared by upload and overwrite, from the request to the finalising request:
// "SRIORDY", "SRIODATA", every block with its "CRIODATA" packet and "SRIODATA", "CRIOINFO",
// the 2048-byte record, its reply and request 0x60. It sends no abort of its own.
Status run_write_exchange(Transport& transport, const WriteExchange& exchange, ByteView data,
                          ByteView record, const ProgressCallback& progress, Sleeper& sleeper);

}  // namespace vexan::core
