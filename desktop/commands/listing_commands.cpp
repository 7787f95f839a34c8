#include "desktop/commands/listing_commands.h"

#include <vector>

#include "core/device/slots.h"
#include "desktop/framework/result_json.h"
#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {
namespace {

// The entries of the unit's files of one type, in slot order, read under the device lock.
core::Result<std::vector<SongEntry>> list_entries_of_type(CommandContext& context,
                                                          std::uint8_t mem_unit,
                                                          std::uint32_t type) {
  VEXAN_TRY_ASSIGN(const auto files,
                   context.device_state.device().with_transport([&](core::Transport& transport) {
                     return core::list_files(transport, mem_unit, context.sleeper);
                   }));
  // Converted after the device lock has been released.
  std::vector<SongEntry> entries;
  for (const auto& file : files) {
    if (file.type != type) continue;
    SongEntry entry = song_entry_from_file(file);
    entry.mem_unit = mem_unit;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

StorageInfo storage_info_from_mem(const core::RioMem& mem) {
  return StorageInfo{
      .mem_unit = 0,
      .present = mem.present(),
      .size = mem.total,
      .used = mem.used,
      .free = mem.free,
      .size_formatted = core::format_mem_summary(mem),
  };
}

core::Result<Json> list_songs(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  SongCache& cache = context.device_state.song_cache();
  // Units without a cache slot are read from the player every time.
  if (auto cached = cache.fresh(mem_unit)) return to_json(*cached);

  // The cache lock is not held here: it is taken again only to store the new listing.
  VEXAN_TRY_ASSIGN(auto songs, list_entries_of_type(context, mem_unit, core::kFileTypeMpg3));
  Json answer = to_json(songs);
  cache.store(mem_unit, std::move(songs));
  return answer;
}

core::Result<Json> list_playlists(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto playlists,
                   list_entries_of_type(context, mem_unit, core::kFileTypePlaylist));
  return to_json(playlists);
}

core::Result<Json> get_storage(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto mem,
                   context.device_state.device().with_transport([&](core::Transport& transport) {
                     return core::get_mem_info(transport, mem_unit, context.sleeper);
                   }));
  StorageInfo storage = storage_info_from_mem(mem);
  storage.mem_unit = mem_unit;
  return to_json(storage);
}

}  // namespace vexan::desktop
