/*
 * Builds the detail answer for one song from two sources, the record the player keeps and a scan
 * of the downloaded bytes. The command reads its arguments, downloads, and hands both to a
 * function that needs no device.
 */
#include "desktop/commands/song_detail.h"

#include "desktop/framework/result_json.h"
#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {

SongDetail song_detail_from(const core::RioFile& record, std::uint8_t mem_unit,
                            const core::Mp3Info& scan) {
  SongDetail detail;
  detail.basic = song_entry_from_file(record);
  // The entry is built from the record alone, which is not given the unit, so it is filled in
  // here.
  detail.basic.mem_unit = mem_unit;
  if (scan.found == 1) {
    detail.technical = TechnicalInfo{
        .duration = scan.duration,
        .sample_rate = scan.sample_rate,
        .bit_rate = scan.bitrate,
        .layer = scan.layer,
        .channels = scan.channels,
    };
  }
  // These texts come from the player's record, not from tags inside the song's data.
  detail.id3.title = record.title;
  detail.id3.artist = record.artist;
  detail.id3.album = record.album;
  detail.mod_date = record.mod_date;
  return detail;
}

core::Result<Json> get_song_detail(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto song,
                   context.device_state.with_transport([&](const core::HeldPlayer& player) {
                     return core::download_file(player, mem_unit, file_no, {}, context.sleeper);
                   }));
  return to_json(song_detail_from(song.record, mem_unit, core::probe_mp3(song.data)));
}

}  // namespace vexan::desktop
