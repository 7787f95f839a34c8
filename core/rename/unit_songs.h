#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"
#include "core/titles/previews.h"

namespace vexan::core::rename {

// The part of a stored file name after its last '\' or '/', cut before its last '.'.
// "D:\a.b.mp3" gives "a.b"; "D:\.mp3" gives the empty text.
std::string file_name_stem(const std::string& name);

// The title the title tools show for a record: its title, or its name's stem when the title
// is empty.
std::string display_title(const RioFile& record);

// The item of a song record (type "MPG3"), none for any other record.
std::optional<titles::RenameItemInput> mp3_title_stems(const RioFile& record,
                                                       std::uint8_t mem_unit);

// Every song of the unit as an item, in slot order; the listing's first failure fails it.
Result<std::vector<titles::RenameItemInput>> collect_mem_unit_songs(
    Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core::rename
