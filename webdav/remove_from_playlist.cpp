/*
 * Takes a song out of a playlist by downloading the playlist file, filtering its entries and
 * overwriting it. Everything that can refuse the change, from the name lookups to the space check,
 * comes before the single write, so those refusals leave the playlist as it was.
 */
#include "webdav/remove_from_playlist.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/device/host_time.h"
#include "core/device/upload.h"
#include "core/log.h"
#include "core/playlist/playlist_reference.h"
#include "core/protocol/fidl.h"
#include "core/upload/precheck_space.h"
#include "webdav/name_lookup.h"

namespace vexan::webdav {

core::Status remove_from_playlist(const core::HeldPlayer& player, std::string_view playlist_name,
                                  std::string_view song_name, const core::Clock& clock) {
  const auto found_playlist = lookup_playlist_file(player, playlist_name);
  if (!found_playlist) return found_playlist.error();
  const auto& playlist = *found_playlist;
  if (!playlist) return core::CoreError::not_found(fmt::format("歌单未找到: {}", playlist_name));

  std::optional<std::uint32_t> rio_num;
  // A unit that cannot be read does not stop the search, but neither is the song taken for
  // missing because of it.
  std::optional<core::CoreError> unreadable;
  // The first unit with the name decides. If both units hold same.mp3 as file 5, the number is
  // 0x4005 and an entry 5, the card's copy, stays.
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    const auto file_no = lookup_song_file_no(player, song_name, unit);
    if (!file_no) {
      // Only the first read error is kept, and a hit on the other unit makes it irrelevant.
      if (!unreadable) unreadable = file_no.error();
      continue;
    }
    if (*file_no) {
      rio_num = core::song_rio_num(**file_no, unit);
      break;
    }
  }
  if (!rio_num && unreadable) return *unreadable;
  if (!rio_num) return core::CoreError::not_found(fmt::format("歌曲未找到: {}", song_name));

  auto downloaded = core::download_whole_file(player.transport(), playlist->mem_unit,
                                              playlist->file_no, "playlist file");
  if (!downloaded) return downloaded.error();
  const auto entries = core::parse_fidl(downloaded->data);
  if (!entries) return entries.error();

  std::vector<core::FidlEntry> kept;
  // Drops repeated entries for the song together and keeps the rest in order.
  std::copy_if(entries->begin(), entries->end(), std::back_inserter(kept),
               [&](const core::FidlEntry& entry) { return entry.rio_num != *rio_num; });
  const std::uint64_t removed = entries->size() - kept.size();
  if (removed == 0) return core::CoreError::not_found("歌单中未找到该歌曲");
  core::log::get("vexan_webdav")
      ->info("remove_from_playlist: 移除 {} 首歌曲（rio_num=0x{:06x}）", removed, *rio_num);

  const core::Bytes document = core::serialize_fidl(kept);
  // The new document's whole size is asked for, with no credit for the old file it replaces, so
  // even a shrinking playlist can be refused on a full unit.
  if (auto space = core::precheck_space(player.transport(), playlist->mem_unit, document.size());
      !space) {
    return space.error();
  }
  // Starting from the downloaded record carries over its other fields; only size and date change.
  core::RioFile record = downloaded->record;
  record.size = static_cast<std::uint32_t>(document.size());
  record.mod_date = core::mod_date_now(clock);
  const core::Status written =
      core::overwrite_file(player.transport(), playlist->mem_unit, playlist->file_no, document,
                           record, core::ByteView(downloaded->raw_record));
  if (!written) return written.error();
  return {};
}

}  // namespace vexan::webdav
