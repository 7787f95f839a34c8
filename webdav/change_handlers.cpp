#include "webdav/change_handlers.h"

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/playlist/create_playlist.h"
#include "core/playlist/playlist_edits.h"
#include "core/playlist/playlist_reference.h"
#include "core/upload/precheck_space.h"
#include "core/upload/upload_mp3_bytes.h"
#include "webdav/dav_path.h"
#include "webdav/failure_status.h"
#include "webdav/name_lookup.h"
#include "webdav/put_room.h"
#include "webdav/remove_from_playlist.h"
#include "webdav/song_name_check.h"

namespace vexan::webdav {
namespace {

using namespace dav_path;

DavResponse empty_answer(std::uint16_t status) {
  return DavResponse{status, {}, {}};
}

std::string storage_key(std::uint8_t mem_unit) {
  return fmt::format("/{}/{}/", kSongsFolder, storage_folder_name(mem_unit));
}
std::string playlist_key(std::string_view name) {
  return fmt::format("/{}/{}/", kPlaylistsFolder, name);
}
std::string playlists_key() {
  return fmt::format("/{}/", kPlaylistsFolder);
}
std::string song_key(std::uint8_t mem_unit, std::string_view name) {
  return fmt::format("/{}/{}/{}", kSongsFolder, storage_folder_name(mem_unit), name);
}

// After a change of one song, its own Depth-0 listing goes as well as its folders', under the
// key the client used and under the song's own path.
void invalidate_song(ListingCache& cache, std::string_view url, std::string_view own_path) {
  cache.invalidate(own_path);
  const std::string requested = percent_decode_path(url);
  if (requested != own_path) cache.invalidate(requested);
}

constexpr std::string_view kAllSongsReadOnly = "_全部歌曲 只读";
constexpr std::string_view kMkcolOnlyPlaylists = "仅支持在 /歌单/ 下创建目录";

DavResponse put_into_storage(core::Transport& transport, std::string_view url,
                             std::uint8_t mem_unit, std::string_view file_name, core::ByteView body,
                             DavShare& share) {
  const auto uploaded = core::upload_mp3_bytes(transport, mem_unit, file_name, body);
  if (!uploaded) return text_answer(500, fmt::format("上传失败: {}", uploaded.error().display()));
  share.placeholders.remove(mem_unit, file_name);
  share.cache.invalidate(storage_key(mem_unit));
  invalidate_song(share.cache, url, song_key(mem_unit, file_name));
  return empty_answer(201);
}

// An empty song the player cannot store: held by the server under its name when the name is
// new, refused as before when a song of that name exists.
DavResponse put_placeholder(core::Transport& transport, std::string_view url, const SongFile& song,
                            DavShare& share) {
  const auto found = lookup_song_file_no(transport, song.name, song.mem_unit);
  if (!found) return text_answer(503, found.error().display());
  if (found->has_value()) {
    return put_into_storage(transport, url, song.mem_unit, song.name, {}, share);
  }
  share.placeholders.add(song.mem_unit, song.name);
  share.cache.invalidate(storage_key(song.mem_unit));
  invalidate_song(share.cache, url, song_key(song.mem_unit, song.name));
  return empty_answer(201);
}

DavResponse put_into_playlist(core::Transport& transport, std::string_view playlist_name,
                              std::string_view file_name, core::ByteView body,
                              ListingCache& cache) {
  constexpr std::uint8_t kSongUnit = 0;
  const auto uploaded = core::upload_mp3_bytes(transport, kSongUnit, file_name, body);
  if (!uploaded) return text_answer(500, fmt::format("上传失败: {}", uploaded.error().display()));
  const auto playlist = find_playlist_file(transport, playlist_name);
  if (!playlist) return text_answer(404, fmt::format("歌单未找到: {}", playlist_name));
  const core::Status added = core::playlist::add_song_to_playlist(
      transport, *uploaded, kSongUnit, playlist->file_no, playlist->mem_unit,
      core::playlist_entry_flags(kSongUnit, playlist->mem_unit));
  if (!added) return text_answer(500, fmt::format("加入歌单失败: {}", added.error().display()));
  cache.invalidate(playlist_key(playlist_name));
  cache.invalidate(storage_key(kSongUnit));
  cache.invalidate(song_key(kSongUnit, file_name));
  cache.invalidate(playlist_key(playlist_name) + std::string(file_name));
  return empty_answer(201);
}

DavResponse delete_song(core::Transport& transport, std::string_view url, const SongFile& song,
                        DavShare& share) {
  ListingCache& cache = share.cache;
  if (share.placeholders.remove(song.mem_unit, song.name)) {
    cache.invalidate(storage_key(song.mem_unit));
    invalidate_song(cache, url, song_key(song.mem_unit, song.name));
    return empty_answer(204);
  }
  const auto found = lookup_song_file_no(transport, song.name, song.mem_unit);
  if (!found) return text_answer(503, found.error().display());
  const auto& file_no = *found;
  if (!file_no) return text_answer(404, "文件未找到");
  const core::Status deleted = core::delete_file(transport, song.mem_unit, *file_no);
  if (!deleted) {
    return text_answer(failure_status(deleted.error(), 500),
                       fmt::format("删除失败: {}", deleted.error().display()));
  }
  cache.invalidate(storage_key(song.mem_unit));
  invalidate_song(cache, url, song_key(song.mem_unit, song.name));
  return empty_answer(204);
}

DavResponse delete_playlist(core::Transport& transport, const Playlist& playlist,
                            ListingCache& cache) {
  const auto found = lookup_playlist_file(transport, playlist.name);
  if (!found) return text_answer(503, found.error().display());
  const auto& location = *found;
  if (!location) return text_answer(404, "歌单未找到");
  const core::Status deleted = core::delete_file(transport, location->mem_unit, location->file_no);
  if (!deleted) {
    return text_answer(failure_status(deleted.error(), 500),
                       fmt::format("删除歌单失败: {}", deleted.error().display()));
  }
  cache.invalidate(playlist_key(playlist.name));
  cache.invalidate(playlists_key());
  return empty_answer(204);
}

DavResponse delete_playlist_item(core::Transport& transport, const PlaylistItem& item,
                                 ListingCache& cache) {
  const core::Status removed = remove_from_playlist(transport, item.playlist, item.song);
  if (!removed) {
    // No such playlist, song or entry: the resource is not there, which is not a failure
    // of the server.
    const bool absent = removed.error().kind() == core::CoreError::Kind::FileNotFound;
    return text_answer(absent ? 404 : 500,
                       fmt::format("移除歌单引用失败: {}", removed.error().display()));
  }
  cache.invalidate(playlist_key(item.playlist));
  cache.invalidate(playlist_key(item.playlist) + item.song);
  return empty_answer(204);
}

}  // namespace

std::optional<DavResponse> refuse_put_name(const DavPath& path, std::string_view file_name) {
  const bool uploads = std::holds_alternative<Storage>(path) ||
                       std::holds_alternative<SongFile>(path) ||
                       std::holds_alternative<Playlist>(path);
  if (!uploads) return std::nullopt;
  if (auto problem = song_name_problem(file_name)) return text_answer(400, *problem);
  return std::nullopt;
}

std::optional<DavResponse> precheck_put(std::string_view url, std::uint64_t content_length,
                                        core::DeviceLock& device) {
  const DavPath path = parse_dav_path(url);
  const std::optional<std::uint8_t> unit = put_unit(path);
  if (!unit) return std::nullopt;
  const core::DeviceLease lease = device.lock();
  if (!lease.connected()) return text_answer(503, core::kNotConnectedText);
  if (auto refused = refuse_put_name(path, last_path_segment(url))) return refused;
  if (content_length == 0) return std::nullopt;
  auto room = read_put_room(*lease.transport(), *unit);
  if (auto* refused = std::get_if<DavResponse>(&room)) return std::move(*refused);
  return std::get<PutRoom>(room).refuse(content_length);
}

DavResponse handle_put(std::string_view url, core::ByteView body, core::DeviceLock& device,
                       DavShare& share) {
  ListingCache& cache = share.cache;
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](core::Transport& transport) {
    const std::string file_name = last_path_segment(url);
    if (const auto refused = refuse_put_name(path, file_name)) return *refused;
    if (const auto* storage = std::get_if<Storage>(&path)) {
      return put_into_storage(transport, url, storage->mem_unit, file_name, body, share);
    }
    if (const auto* song = std::get_if<SongFile>(&path)) {
      if (body.empty()) return put_placeholder(transport, url, *song, share);
      return put_into_storage(transport, url, song->mem_unit, file_name, body, share);
    }
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return put_into_playlist(transport, playlist->name, file_name, body, cache);
    }
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    if (std::holds_alternative<PlaylistItem>(path)) {
      return text_answer(403, "歌单内歌曲不支持覆盖，请先删除再上传");
    }
    return text_answer(403, "该路径不支持 PUT");
  });
}

DavResponse handle_delete(std::string_view url, core::DeviceLock& device, DavShare& share) {
  ListingCache& cache = share.cache;
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](core::Transport& transport) {
    if (const auto* song = std::get_if<SongFile>(&path)) {
      return delete_song(transport, url, *song, share);
    }
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return delete_playlist(transport, *playlist, cache);
    }
    if (const auto* item = std::get_if<PlaylistItem>(&path)) {
      return delete_playlist_item(transport, *item, cache);
    }
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    return text_answer(403, "该路径不支持 DELETE");
  });
}

DavResponse handle_mkcol(std::string_view url, core::DeviceLock& device, ListingCache& cache) {
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](core::Transport& transport) {
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    const auto* playlist = std::get_if<Playlist>(&path);
    if (playlist == nullptr) return text_answer(403, kMkcolOnlyPlaylists);
    // New playlists always go to internal memory, even with a card inserted.
    const auto created = core::playlist::create_playlist(transport, 0, playlist->name);
    if (!created) {
      return text_answer(500, fmt::format("创建歌单失败: {}", created.error().display()));
    }
    cache.invalidate(playlists_key());
    return empty_answer(201);
  });
}

}  // namespace vexan::webdav
