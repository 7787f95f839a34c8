#include "desktop/commands/listing_commands.h"

#include <chrono>
#include <vector>

#include "core/device/slots.h"
#include "desktop/framework/progress_events.h"
#include "desktop/framework/progress_pace.h"
#include "desktop/framework/result_json.h"
#include "desktop/framework/unit_listing.h"

namespace vexan::desktop {
namespace {

// A walk of a full unit takes some ten seconds: the page hears how far it has come, so it can
// show that the listing goes on, at a slot that is a multiple of this step, and no more often
// than the interval: each figure costs the page a redraw while the walk runs.
constexpr std::uint16_t kListingProgressStep = 50;
constexpr std::chrono::milliseconds kListingProgressInterval{250};

// One kind of the unit's files in slot order, from the unit's last walk while it is fresh,
// else from a new walk under the device lock, which is kept for the other kind, for the share
// and for callers that wait behind it.
core::Result<std::vector<SongEntry>> list_entries(CommandContext& context, std::uint8_t mem_unit,
                                                  ListingKind kind) {
  if (auto fresh = fresh_entries(context.device_state.walks(), mem_unit, kind)) {
    return std::move(*fresh);
  }
  return context.device_state.with_transport(
      [&](const core::HeldPlayer& player) -> core::Result<std::vector<SongEntry>> {
        ProgressPace pace(context.device_state.walks().clock(), kListingProgressInterval);
        const auto report = [&](std::uint16_t slot) {
          if (slot % kListingProgressStep != 0 || !pace.due()) return;
          (void)emit_listing_progress(context.shell, mem_unit, slot, core::kListLastSlot);
        };
        // A walk it waited behind serves it.
        VEXAN_TRY_ASSIGN(const core::UnitFiles files,
                         player.files(mem_unit, context.sleeper, report));
        return entries_of_kind(*files, mem_unit, kind);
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
  // Units without a slot for their walk are read from the player every time.
  VEXAN_TRY_ASSIGN(const auto songs, list_entries(context, mem_unit, ListingKind::songs));
  return to_json(songs);
}

core::Result<Json> list_playlists(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto playlists, list_entries(context, mem_unit, ListingKind::playlists));
  return to_json(playlists);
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
