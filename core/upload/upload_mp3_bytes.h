#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/device/held_player.h"
#include "core/device/new_file_number.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Uploads bytes already in memory (a file written through the WebDAV share) under `name`,
// with every title option off, and answers the new song's number. Empty data is refused
// with Other "文件数据为空" before anything is sent; every other failure is the upload's own.
// `older` names songs the new one replaces, which stay until it is identified.
Result<StoredFile> upload_mp3_bytes(const HeldPlayer& player, std::uint8_t mem_unit,
                                    std::string_view name, ByteView data,
                                    Sleeper& sleeper = real_sleeper(),
                                    const Clock& clock = system_clock(),
                                    std::vector<std::uint32_t> older = {});

}  // namespace vexan::core
