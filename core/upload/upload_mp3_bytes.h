#pragma once

#include <cstdint>
#include <string_view>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Uploads bytes already in memory (a file written through the WebDAV share) under `name`,
// with every title option off, and answers the new song's file number. Every failure comes
// back as CoreError::Other holding the display text of what went wrong ("文件数据为空" for
// empty data, before anything is sent).
Result<std::uint32_t> upload_mp3_bytes(Transport& transport, std::uint8_t mem_unit,
                                       std::string_view name, ByteView data,
                                       Sleeper& sleeper = real_sleeper(),
                                       const Clock& clock = system_clock());

}  // namespace vexan::core
