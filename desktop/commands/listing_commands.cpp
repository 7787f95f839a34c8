#include "desktop/commands/listing_commands.h"

#include <vector>

#include "core/device/slots.h"
#include "desktop/framework/progress_events.h"
#include "desktop/framework/result_json.h"
#include "desktop/framework/unit_walk_cache.h"

namespace vexan::desktop {
namespace {

// A walk of a full unit takes some ten seconds: the page hears how far it has come every this
// many slots, so it can show that the listing goes on.
constexpr std::uint16_t kListingProgressStep = 50;

// One kind of the unit's files in slot order, from the unit's last walk while it is fresh,
// else from a new walk under the device lock, which is kept for the other kind and for callers
// that wait behind it.
core::Result<WalkAnswer> list_entries(CommandContext& context, std::uint8_t mem_unit,
                                      ListingKind kind) {
  UnitWalkCache& walks = context.device_state.song_cache().walks();
  if (auto cached = walks.fresh(mem_unit, kind)) return std::move(*cached);
  return context.device_state.with_transport(
      [&](core::Transport& transport) -> core::Result<WalkAnswer> {
        const auto report = [&](std::uint16_t slot) {
          if (slot % kListingProgressStep != 0) return;
          (void)emit_listing_progress(context.shell, mem_unit, slot, core::kListLastSlot);
        };
        // Looked at again now that the lock is held: a walk it waited behind serves it.
        return walks.fresh_or_walk(mem_unit, kind, [&] {
          return core::list_files(transport, mem_unit, context.sleeper, report);
        });
      });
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
  VEXAN_TRY_ASSIGN(auto songs, list_entries(context, mem_unit, ListingKind::songs));
  Json answer = to_json(songs.entries);
  cache.store(mem_unit, std::move(songs.entries));
  // A change to the player emptied the cache after this listing was read and before it was
  // stored: what it stored may predate the change, so it must not answer the next call.
  if (cache.walks().changes(mem_unit) != songs.changes) cache.invalidate(mem_unit);
  return answer;
}

core::Result<Json> list_playlists(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto playlists, list_entries(context, mem_unit, ListingKind::playlists));
  return to_json(playlists.entries);
}

core::Result<Json> get_storage(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto mem,
                   context.device_state.with_transport([&](core::Transport& transport) {
                     return core::get_mem_info(transport, mem_unit, context.sleeper);
                   }));
  StorageInfo storage = storage_info_from_mem(mem);
  storage.mem_unit = mem_unit;
  return to_json(storage);
}

}  // namespace vexan::desktop
