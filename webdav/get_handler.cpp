#include "webdav/get_handler.h"

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/playlist/list_playlist_songs.h"
#include "webdav/dav_entry.h"
#include "webdav/dav_path.h"
#include "webdav/failure_status.h"
#include "webdav/name_lookup.h"

namespace vexan::webdav {
namespace {

DavResponse fetch(core::Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no) {
  auto downloaded = core::download_file(transport, mem_unit, file_no);
  if (!downloaded) {
    return text_answer(failure_status(downloaded.error(), 500),
                       fmt::format("下载失败: {}", downloaded.error().display()));
  }
  return DavResponse{200, {}, std::move(downloaded->data)}.with_header("Content-Type",
                                                                       "audio/mpeg");
}

DavResponse get_playlist_item(const core::HeldPlayer& player, const dav_path::PlaylistItem& item) {
  core::Transport& transport = player.transport();
  const auto found = lookup_playlist_file(player, item.playlist);
  if (!found) return text_answer(503, found.error().display());
  const auto& playlist = *found;
  if (!playlist) return text_answer(404, "歌单未找到");
  const auto songs =
      core::playlist::list_playlist_songs(transport, playlist->file_no, playlist->mem_unit);
  if (!songs) {
    return text_answer(failure_status(songs.error(), 500),
                       fmt::format("读取歌单失败: {}", songs.error().display()));
  }
  for (const core::PlaylistSong& song : *songs) {
    if (song_path_name(song.name) == item.song) {
      return fetch(transport, song.mem_unit, song.file_no);
    }
  }
  return text_answer(404, "歌曲未找到");
}

}  // namespace

DavResponse handle_get(std::string_view url, core::DeviceLock& device,
                       const Placeholders& placeholders) {
  const DavPath path = parse_dav_path(url);
  return read_player(device, [&](const core::HeldPlayer& player) {
    core::Transport& transport = player.transport();
    if (const auto* song = std::get_if<dav_path::SongFile>(&path)) {
      // Announced empty and not written yet: the song is as empty as the client made it.
      if (placeholders.contains(song->mem_unit, song->name)) {
        return DavResponse{200, {}, {}}.with_header("Content-Type", "audio/mpeg");
      }
      // A song its unit's fresh walk holds is looked up there, not walked for again.
      const auto found = lookup_song_file_no(player, song->name, song->mem_unit);
      // A player that cannot be read is not a missing song: sync clients delete on 404.
      if (!found) return text_answer(503, found.error().display());
      const auto& file_no = *found;
      if (!file_no) return text_answer(404, "文件未找到");
      return fetch(transport, song->mem_unit, *file_no);
    }
    if (const auto* item = std::get_if<dav_path::PlaylistItem>(&path)) {
      return get_playlist_item(player, *item);
    }
    return text_answer(403, "该路径不支持 GET");
  });
}

}  // namespace vexan::webdav
