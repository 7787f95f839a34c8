#include "webdav/get_handler.h"

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/playlist/list_playlist_songs.h"
#include "webdav/dav_entry.h"
#include "webdav/dav_path.h"
#include "webdav/device_access.h"
#include "webdav/failure_status.h"
#include "webdav/name_lookup.h"

namespace vexan::webdav {
namespace {

DavResponse song_answer(DavResponse answer) {
  return std::move(answer).with_header("Content-Type", "audio/mpeg");
}

// What a HEAD answers for a song whose record says `size`: the headers of its GET.
DavResponse head_answer(std::uint32_t size) {
  DavResponse answer{200, {}, {}};
  answer.announced_length = size;
  return song_answer(std::move(answer));
}

// The song's record in its unit's walk, for a HEAD; none when the walk does not hold it.
std::optional<core::RioFile> walked_record(const core::HeldPlayer& player, std::uint8_t mem_unit,
                                           std::uint32_t file_no) {
  const auto files = player.files(mem_unit);
  if (!files) return std::nullopt;
  for (const core::RioFile& file : **files) {
    if (file.file_no == file_no) return file;
  }
  return std::nullopt;
}

DavResponse fetch(const core::HeldPlayer& player, GetMethod method, std::uint8_t mem_unit,
                  std::uint32_t file_no) {
  if (method == GetMethod::Head) {
    if (const auto record = walked_record(player, mem_unit, file_no)) {
      return head_answer(record->size);
    }
  }
  auto downloaded = core::download_file(player, mem_unit, file_no);
  if (!downloaded) return failure_answer(downloaded.error(), FailedStep::Operation, "下载失败: ");
  return song_answer(DavResponse{200, {}, std::move(downloaded->data)});
}

// A song file: looked up in its unit's walk. When the player no longer holds the number the
// walk gave (the walk is dropped then), the name is looked up once more in a new walk.
DavResponse get_song_file(const core::HeldPlayer& player, GetMethod method,
                          const dav_path::SongFile& song) {
  for (int attempt = 0;; ++attempt) {
    const auto found = lookup_song_file_no(player, song.name, song.mem_unit);
    // A player that cannot be read is not a missing song: sync clients delete on 404.
    if (!found) return failure_answer(found.error(), FailedStep::Read);
    const auto& file_no = *found;
    if (!file_no) return text_answer(404, "文件未找到");
    const std::uint64_t generation = player.generation(song.mem_unit);
    DavResponse answer = fetch(player, method, song.mem_unit, *file_no);
    if (answer.status == 200 || attempt > 0 || player.generation(song.mem_unit) == generation) {
      return answer;
    }
  }
}

DavResponse get_playlist_item(const core::HeldPlayer& player, GetMethod method,
                              const dav_path::PlaylistItem& item) {
  const auto found = lookup_playlist_file(player, item.playlist);
  if (!found) return failure_answer(found.error(), FailedStep::Read);
  const auto& playlist = *found;
  if (!playlist) return text_answer(404, "歌单未找到");
  const auto songs = core::playlist::list_playlist_songs(player.transport(), playlist->file_no,
                                                         playlist->mem_unit);
  if (!songs) return failure_answer(songs.error(), FailedStep::Operation, "读取歌单失败: ");
  for (const core::PlaylistSong& song : *songs) {
    if (song_path_name(song.name) == item.song) {
      return fetch(player, method, song.mem_unit, song.file_no);
    }
  }
  return text_answer(404, "歌曲未找到");
}

}  // namespace

DavResponse handle_get(std::string_view url, GetMethod method, core::DeviceLock& device,
                       const Placeholders& placeholders) {
  const DavPath path = parse_dav_path(url);
  return read_player(device, [&](const core::HeldPlayer& player) {
    if (const auto* song = std::get_if<dav_path::SongFile>(&path)) {
      // Announced empty and not written yet: the song is as empty as the client made it.
      if (placeholders.contains(song->mem_unit, song->name)) {
        return song_answer(DavResponse{200, {}, {}});
      }
      return get_song_file(player, method, *song);
    }
    if (const auto* item = std::get_if<dav_path::PlaylistItem>(&path)) {
      return get_playlist_item(player, method, *item);
    }
    return text_answer(403, "该路径不支持 GET");
  });
}

}  // namespace vexan::webdav
