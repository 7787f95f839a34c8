#pragma once

#include <cstdint>
#include <string_view>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Uploads bytes already in memory (a file written through the WebDAV share) under `name`,
// with every title option off, and answers the new song's file number. Empty data is refused
// with Other "文件数据为空" before anything is sent; every other failure is the upload's own.
Result<std::uint32_t> upload_mp3_bytes(Transport& transport, std::uint8_t mem_unit,
                                       std::string_view name, ByteView data,
                                       Sleeper& sleeper = real_sleeper(),
                                       const Clock& clock = system_clock());

// The same without the search for the number: the record sent is answered instead, for a PUT
// that replaces a song and tells the new copy apart from the old one itself.
Result<Bytes> write_mp3_bytes(Transport& transport, std::uint8_t mem_unit, std::string_view name,
                              ByteView data, Sleeper& sleeper = real_sleeper(),
                              const Clock& clock = system_clock());

}  // namespace vexan::core
