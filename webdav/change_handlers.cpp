#include "webdav/change_handlers.h"

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/playlist/create_playlist.h"
#include "core/playlist/playlist_edits.h"
#include "core/playlist/playlist_reference.h"
#include "core/rename/playlists_follow.h"
#include "core/upload/precheck_space.h"
#include "core/upload/upload_mp3_bytes.h"
#include "webdav/dav_path.h"
#include "webdav/failure_status.h"
#include "webdav/name_lookup.h"
#include "webdav/put_room.h"
#include "webdav/remove_from_playlist.h"
#include "webdav/request_dispatcher.h"
#include "webdav/side_files.h"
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
constexpr std::string_view kPreconditionFailed = "前提条件不满足";

// The songs the unit holds under `name`, in slot order, and the entity tag a client sees for
// the name (the first of them, or a placeholder's).
struct NameHolds {
  std::vector<std::uint32_t> songs;
  std::optional<std::string> etag;
};
core::Result<NameHolds> name_holds(const PlayerAccess& player, std::uint8_t mem_unit,
                                   std::string_view name, const Placeholders& placeholders) {
  VEXAN_TRY_ASSIGN(const core::UnitFiles files, player.files(mem_unit));
  NameHolds holds;
  for (const core::RioFile& file : *files) {
    if (!is_song_named(file, name)) continue;
    if (!holds.etag) holds.etag = song_etag(file.file_no, file.size);
    holds.songs.push_back(file.file_no);
  }
  if (!holds.etag && placeholders.contains(mem_unit, name)) holds.etag = song_etag(0, 0);
  return holds;
}

void invalidate_stored_song(DavShare& share, std::string_view url, std::uint8_t mem_unit,
                            std::string_view file_name) {
  share.cache.invalidate(storage_key(mem_unit));
  invalidate_song(share.cache, url, song_key(mem_unit, file_name));
}

// Stores the body as a song of the unit under `file_name`. Songs the name held before are
// replaced in the order that never loses one: the new song is stored first, then the playlists
// that named an old number name the new one, and only then is the old number deleted.
DavResponse put_into_storage(const PlayerAccess& player, std::string_view url,
                             std::uint8_t mem_unit, std::string_view file_name, core::ByteView body,
                             const PutConditions& conditions, DavShare& share) {
  const auto holds = name_holds(player, mem_unit, file_name, share.placeholders);
  // Without the unit's songs the PUT cannot tell whether it replaces one.
  if (!holds) return text_answer(503, holds.error().display());
  if (!conditions_hold(conditions, holds->etag)) return text_answer(412, kPreconditionFailed);
  const auto uploaded = core::upload_mp3_bytes(player.transport(), mem_unit, file_name, body);
  // Whatever the upload got to, the unit's walk no longer holds for it, nor for the page.
  player.changed(mem_unit);
  if (!uploaded) return text_answer(500, fmt::format("上传失败: {}", uploaded.error().display()));
  share.placeholders.remove(mem_unit, file_name);
  invalidate_stored_song(share, url, mem_unit, file_name);
  if (holds->songs.empty()) return empty_answer(201);
  // The new song stands; an old one that could not go is kept beside it and the client is
  // told, so that it tries again rather than trust a replacement that did not happen.
  std::optional<DavResponse> failed;
  for (const std::uint32_t old_file_no : holds->songs) {
    const auto replaced =
        core::rename::supersede_song(player.transport(), mem_unit, old_file_no, *uploaded,
                                     core::real_sleeper(), core::system_clock());
    // Playlists of either unit may have been rewritten.
    player.changed(0);
    player.changed(1);
    if (!replaced) {
      failed = text_answer(link_failure_status(replaced.error(), 500),
                           fmt::format("替换旧歌曲失败: {}", replaced.error().display()));
    } else if (!replaced->playlist_error.empty()) {
      failed = text_answer(500, fmt::format("替换旧歌曲失败: {}", replaced->playlist_error));
    }
    if (failed) break;
  }
  // The old songs that went, or the one kept, change what the name lists.
  invalidate_stored_song(share, url, mem_unit, file_name);
  return failed ? *std::move(failed) : empty_answer(201);
}

// An empty song the player cannot store: held by the server under its name when the name is
// new, refused as before when a song of that name exists.
DavResponse put_placeholder(const PlayerAccess& player, std::string_view url, const SongFile& song,
                            const PutConditions& conditions, DavShare& share) {
  const auto holds = name_holds(player, song.mem_unit, song.name, share.placeholders);
  if (!holds) return text_answer(503, holds.error().display());
  if (!conditions_hold(conditions, holds->etag)) return text_answer(412, kPreconditionFailed);
  if (!holds->songs.empty()) {
    return put_into_storage(player, url, song.mem_unit, song.name, {}, conditions, share);
  }
  share.placeholders.add(song.mem_unit, song.name);
  invalidate_stored_song(share, url, song.mem_unit, song.name);
  return empty_answer(201);
}

DavResponse put_into_playlist(const PlayerAccess& player, std::string_view playlist_name,
                              std::string_view file_name, core::ByteView body,
                              ListingCache& cache) {
  constexpr std::uint8_t kSongUnit = 0;
  const auto uploaded = core::upload_mp3_bytes(player.transport(), kSongUnit, file_name, body);
  player.changed(kSongUnit);
  if (!uploaded) return text_answer(500, fmt::format("上传失败: {}", uploaded.error().display()));
  const auto playlist = find_playlist_file(player, playlist_name);
  if (!playlist) return text_answer(404, fmt::format("歌单未找到: {}", playlist_name));
  const core::Status added = core::playlist::add_song_to_playlist(
      player.transport(), *uploaded, kSongUnit, playlist->file_no, playlist->mem_unit,
      core::playlist_entry_flags(kSongUnit, playlist->mem_unit));
  player.changed(playlist->mem_unit);
  if (!added) return text_answer(500, fmt::format("加入歌单失败: {}", added.error().display()));
  cache.invalidate(playlist_key(playlist_name));
  cache.invalidate(storage_key(kSongUnit));
  cache.invalidate(song_key(kSongUnit, file_name));
  cache.invalidate(playlist_key(playlist_name) + std::string(file_name));
  return empty_answer(201);
}

DavResponse delete_song(const PlayerAccess& player, std::string_view url, const SongFile& song,
                        DavShare& share) {
  ListingCache& cache = share.cache;
  if (share.placeholders.remove(song.mem_unit, song.name)) {
    cache.invalidate(storage_key(song.mem_unit));
    invalidate_song(cache, url, song_key(song.mem_unit, song.name));
    return empty_answer(204);
  }
  const auto found = lookup_song_file_no(player, song.name, song.mem_unit);
  if (!found) return text_answer(503, found.error().display());
  const auto& file_no = *found;
  if (!file_no) return text_answer(404, "文件未找到");
  const core::Status deleted = core::delete_file(player.transport(), song.mem_unit, *file_no);
  player.changed(song.mem_unit);
  if (!deleted) {
    return text_answer(failure_status(deleted.error(), 500),
                       fmt::format("删除失败: {}", deleted.error().display()));
  }
  cache.invalidate(storage_key(song.mem_unit));
  invalidate_song(cache, url, song_key(song.mem_unit, song.name));
  return empty_answer(204);
}

DavResponse delete_playlist(const PlayerAccess& player, const Playlist& playlist,
                            ListingCache& cache) {
  const auto found = lookup_playlist_file(player, playlist.name);
  if (!found) return text_answer(503, found.error().display());
  const auto& location = *found;
  if (!location) return text_answer(404, "歌单未找到");
  const core::Status deleted =
      core::delete_file(player.transport(), location->mem_unit, location->file_no);
  player.changed(location->mem_unit);
  if (!deleted) {
    return text_answer(failure_status(deleted.error(), 500),
                       fmt::format("删除歌单失败: {}", deleted.error().display()));
  }
  cache.invalidate(playlist_key(playlist.name));
  cache.invalidate(playlists_key());
  return empty_answer(204);
}

DavResponse delete_playlist_item(const PlayerAccess& player, const PlaylistItem& item,
                                 ListingCache& cache) {
  const core::Status removed = remove_from_playlist(player, item.playlist, item.song);
  // The playlist may lie on either unit; its record's size changed with it.
  player.changed(0);
  player.changed(1);
  if (!removed) {
    // No such playlist, song or entry: the resource is not there, which is not a failure
    // of the server. A player that cannot be read is 503, so that the client tries again.
    const bool absent = removed.error().kind() == core::CoreError::Kind::FileNotFound;
    return text_answer(absent ? 404 : failure_status(removed.error(), 500),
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
  // Only a file in a folder is judged by its extension: a PUT onto a folder stores a song
  // named after it, as it always did.
  if (std::holds_alternative<SongFile>(path) && !has_mp3_extension(file_name)) {
    return text_answer(415, "仅支持 MP3 文件");
  }
  return std::nullopt;
}

PutPrecheck precheck_put(std::string_view url, std::optional<std::uint64_t> content_length,
                         core::DeviceLock& device) {
  // Held in memory, never on the player: neither its name nor the player's room matters.
  if (is_desktop_metadata_name(last_path_segment(url))) return {};
  const DavPath path = parse_dav_path(url);
  const std::optional<std::uint8_t> unit = put_unit(path);
  if (!unit) return {};
  const core::DeviceLease lease = device.lock();
  if (!lease.connected()) return {text_answer(503, core::kNotConnectedText), {}};
  if (auto refused = refuse_put_name(path, last_path_segment(url))) return {std::move(refused), {}};
  if (content_length && *content_length == 0) return {};
  auto room = read_put_room(*lease.transport(), *unit);
  if (auto* refused = std::get_if<DavResponse>(&room)) return {std::move(*refused), {}};
  const PutRoom& unit_room = std::get<PutRoom>(room);
  if (!content_length) return {std::nullopt, unit_room};
  return {unit_room.refuse(*content_length), {}};
}

DavResponse handle_put(std::string_view url, core::ByteView body, const PutConditions& conditions,
                       core::DeviceLock& device, DavShare& share) {
  ListingCache& cache = share.cache;
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](const PlayerAccess& player) {
    const std::string file_name = last_path_segment(url);
    if (const auto refused = refuse_put_name(path, file_name)) return *refused;
    if (const auto* storage = std::get_if<Storage>(&path)) {
      return put_into_storage(player, url, storage->mem_unit, file_name, body, conditions, share);
    }
    if (const auto* song = std::get_if<SongFile>(&path)) {
      if (body.empty()) return put_placeholder(player, url, *song, conditions, share);
      return put_into_storage(player, url, song->mem_unit, file_name, body, conditions, share);
    }
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return put_into_playlist(player, playlist->name, file_name, body, cache);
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
  return with_device(device, [&](const PlayerAccess& player) {
    if (const auto* song = std::get_if<SongFile>(&path)) {
      return delete_song(player, url, *song, share);
    }
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return delete_playlist(player, *playlist, cache);
    }
    if (const auto* item = std::get_if<PlaylistItem>(&path)) {
      return delete_playlist_item(player, *item, cache);
    }
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    return text_answer(403, "该路径不支持 DELETE");
  });
}

DavResponse handle_mkcol(std::string_view url, core::DeviceLock& device, ListingCache& cache) {
  const DavPath path = parse_dav_path(url);
  return with_device(device, [&](const PlayerAccess& player) {
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    const auto* playlist = std::get_if<Playlist>(&path);
    if (playlist == nullptr) return text_answer(403, kMkcolOnlyPlaylists);
    // A client creates the parent of every file it copies; a second playlist of the same name
    // would be one no path could tell apart.
    const auto existing = lookup_playlist_file(player, playlist->name);
    if (!existing) {
      return text_answer(failure_status(existing.error(), 500),
                         fmt::format("创建歌单失败: {}", existing.error().display()));
    }
    if (existing->has_value()) {
      return text_answer(405, fmt::format("歌单已存在: {}", stored_name_of(playlist->name)))
          .with_header("Allow", std::string(kAllowedMethods));
    }
    // New playlists always go to internal memory, even with a card inserted.
    const auto created =
        core::playlist::create_playlist(player.transport(), 0, stored_name_of(playlist->name));
    player.changed(0);
    if (!created) {
      return text_answer(link_failure_status(created.error(), 500),
                         fmt::format("创建歌单失败: {}", created.error().display()));
    }
    cache.invalidate(playlists_key());
    return empty_answer(201);
  });
}

}  // namespace vexan::webdav
