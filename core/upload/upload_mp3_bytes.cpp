#include "core/upload/upload_mp3_bytes.h"

#include <utility>

#include "core/upload/upload_song_data.h"

namespace vexan::core {

// A share's files carry their own titles: none of the page's title options apply.
Result<StoredFile> upload_mp3_bytes(const HeldPlayer& player, std::uint8_t mem_unit,
                                    std::string_view name, ByteView data, Sleeper& sleeper,
                                    const Clock& clock, std::vector<std::uint32_t> older) {
  return upload_song_data(player, mem_unit, data, name, UploadTextOptions{},
                          NewFileOptions{.older = std::move(older)}, sleeper, clock);
}

}  // namespace vexan::core
