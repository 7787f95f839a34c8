#include "webdav/change_handlers.h"

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/log.h"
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

DavResponse upload_failure(const core::CoreError& error) {
  return failure_answer(error, FailedStep::Upload, "上传失败: ");
}

constexpr std::string_view kAllSongsReadOnly = "_全部歌曲 只读";
constexpr std::string_view kMkcolOnlyPlaylists = "仅支持在 /歌单/ 下创建目录";
constexpr std::string_view kPreconditionFailed = "前提条件不满足";

// The songs the unit holds under `name`, in slot order, and the entity tag a client sees for
// the name: a placeholder's, which the client made last, else the first song's.
struct NameHolds {
  std::vector<std::uint32_t> songs;
  std::optional<std::string> etag;
};
core::Result<NameHolds> name_holds(const core::HeldPlayer& player, std::uint8_t mem_unit,
                                   std::string_view name, const Placeholders& placeholders) {
  VEXAN_TRY_ASSIGN(const core::UnitFiles files, player.files(mem_unit));
  NameHolds holds;
  for (const core::RioFile& file : *files) {
    if (!is_song_named(file, name)) continue;
    if (!holds.etag) holds.etag = song_etag(file.file_no, file.size);
    holds.songs.push_back(file.file_no);
  }
  if (placeholders.contains(mem_unit, name)) holds.etag = song_etag(0, 0);
  return holds;
}

// Stores the body in place of the songs the name holds, in the order that never loses one: the
// new song is stored first, then the playlists that named an old number name the new one, and
// only then is the old number deleted. The new song's number is followed only where it is told
// apart exactly: a song merely as long as it could be another one, which the playlists would
// then name in the old one's place.
DavResponse replace_songs(const core::HeldPlayer& player, std::uint8_t mem_unit,
                          std::string_view file_name, core::ByteView body,
                          const std::vector<std::uint32_t>& old_songs, DavShare& share) {
  const auto stored = core::upload_mp3_bytes(player, mem_unit, file_name, body,
                                             core::real_sleeper(), core::system_clock(), old_songs);
  if (!stored) return upload_failure(stored.error());
  share.placeholders.remove(mem_unit, file_name);
  // Playlists of either unit may be rewritten to name the new song.
  player.also_changes(0);
  player.also_changes(1);
  const auto replace_failed = [](const core::CoreError& error) {
    return failure_answer(error, FailedStep::Change, "替换旧歌曲失败: ");
  };
  const auto first = core::rename::replace_with_new_copy(
      player, mem_unit, old_songs.front(), *stored, core::real_sleeper(), core::system_clock());
  if (!first) return replace_failed(first.error());
  if (!first->new_file_no) {
    // The new song stands beside the old one, which keeps its playlists.
    core::log::get("vexan_webdav")
        ->warn("PUT {}: the old song was kept beside the new one: {}", file_name,
               first->playlist_error);
    return empty_answer(201);
  }
  // The new song stands; an old one that could not go is kept beside it and the client is
  // told, so that it tries again rather than trust a replacement that did not happen.
  std::string kept = first->playlist_error;
  for (std::size_t i = 1; i < old_songs.size() && kept.empty(); ++i) {
    const auto replaced =
        core::rename::supersede_song(player, mem_unit, old_songs[i], *first->new_file_no,
                                     core::real_sleeper(), core::system_clock());
    if (!replaced) return replace_failed(replaced.error());
    kept = replaced->playlist_error;
  }
  if (!kept.empty()) return text_answer(kPartlyDoneStatus, fmt::format("替换旧歌曲失败: {}", kept));
  return empty_answer(201);
}

// Stores the body as a song of the unit under `file_name`, replacing the songs the name held.
DavResponse put_into_storage(const core::HeldPlayer& player, std::uint8_t mem_unit,
                             std::string_view file_name, core::ByteView body,
                             const PutConditions& conditions, DavShare& share) {
  const auto holds = name_holds(player, mem_unit, file_name, share.placeholders);
  // Without the unit's songs the PUT cannot tell whether it replaces one.
  if (!holds) return failure_answer(holds.error(), FailedStep::Read);
  if (!conditions_hold(conditions, holds->etag)) return text_answer(412, kPreconditionFailed);
  player.also_changes(mem_unit);
  if (!holds->songs.empty()) {
    return replace_songs(player, mem_unit, file_name, body, holds->songs, share);
  }
  const auto uploaded = core::upload_mp3_bytes(player, mem_unit, file_name, body);
  if (!uploaded) return upload_failure(uploaded.error());
  share.placeholders.remove(mem_unit, file_name);
  return empty_answer(201);
}

// An empty song the player cannot store: held by the server under its name when the name is
// new, refused as before when a song of that name exists.
DavResponse put_placeholder(const core::HeldPlayer& player, const SongFile& song,
                            const PutConditions& conditions, DavShare& share) {
  const auto holds = name_holds(player, song.mem_unit, song.name, share.placeholders);
  if (!holds) return failure_answer(holds.error(), FailedStep::Read);
  if (!conditions_hold(conditions, holds->etag)) return text_answer(412, kPreconditionFailed);
  // Onto a stored song too: a client that writes a file by truncating it first (as Windows'
  // redirector does) sends the content in the next PUT, which replaces the song then. The song
  // stays untouched until that content arrives.
  share.placeholders.add(song.mem_unit, song.name);
  return empty_answer(201);
}

DavResponse put_into_playlist(const core::HeldPlayer& player, std::string_view playlist_name,
                              std::string_view file_name, core::ByteView body) {
  constexpr std::uint8_t kSongUnit = 0;
  // Looked up before the song is stored: the walk of the song's unit it takes then is the unit as
  // the upload found it, which tells the new song apart from one just like it (a second PUT into
  // the folder stores a song of the same name and size).
  const auto playlist = find_playlist_file(player, playlist_name);
  player.also_changes(kSongUnit);
  const auto uploaded = core::upload_mp3_bytes(player, kSongUnit, file_name, body);
  if (!uploaded) return upload_failure(uploaded.error());
  if (!playlist) return text_answer(404, fmt::format("歌单未找到: {}", playlist_name));
  player.also_changes(playlist->mem_unit);
  const core::Status added = core::playlist::add_new_song_to_playlist(
      player.transport(), *uploaded, kSongUnit, playlist->file_no, playlist->mem_unit,
      core::playlist_entry_flags(kSongUnit, playlist->mem_unit));
  if (!added) return failure_answer(added.error(), FailedStep::Upload, "加入歌单失败: ");
  return empty_answer(201);
}

DavResponse delete_song(const core::HeldPlayer& player, const SongFile& song, DavShare& share) {
  // A placeholder over a stored song stands for it: both go.
  const bool held = share.placeholders.remove(song.mem_unit, song.name);
  const auto found = lookup_song_file_no(player, song.name, song.mem_unit);
  if (!found) return failure_answer(found.error(), FailedStep::Read);
  const auto& file_no = *found;
  if (!file_no) return held ? empty_answer(204) : text_answer(404, "文件未找到");
  player.also_changes(song.mem_unit);
  const core::Status deleted = core::delete_file(player.transport(), song.mem_unit, *file_no);
  if (!deleted) return failure_answer(deleted.error(), FailedStep::Operation, "删除失败: ");
  return empty_answer(204);
}

DavResponse delete_playlist(const core::HeldPlayer& player, const Playlist& playlist) {
  const auto found = lookup_playlist_file(player, playlist.name);
  if (!found) return failure_answer(found.error(), FailedStep::Read);
  const auto& location = *found;
  if (!location) return text_answer(404, "歌单未找到");
  player.also_changes(location->mem_unit);
  const core::Status deleted =
      core::delete_file(player.transport(), location->mem_unit, location->file_no);
  if (!deleted) return failure_answer(deleted.error(), FailedStep::Operation, "删除歌单失败: ");
  return empty_answer(204);
}

DavResponse delete_playlist_item(const core::HeldPlayer& player, const PlaylistItem& item) {
  // The playlist may lie on either unit.
  player.also_changes(0);
  player.also_changes(1);
  const core::Status removed = remove_from_playlist(player, item.playlist, item.song);
  // No such playlist, song or entry is 404; a player that cannot be read 503, so that the
  // client tries again.
  if (!removed) return failure_answer(removed.error(), FailedStep::Operation, "移除歌单引用失败: ");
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
  auto judged = device.with_transport([&](core::Transport& transport) -> core::Result<PutPrecheck> {
    if (auto refused = refuse_put_name(path, last_path_segment(url))) {
      return PutPrecheck{std::move(refused), {}};
    }
    if (content_length && *content_length == 0) return PutPrecheck{};
    // Read again by the upload itself, which is the check that counts: the lock is let go while
    // the body arrives, and other work may use up the room meanwhile. This one only spares
    // taking in a body the unit cannot hold.
    auto room = read_put_room(transport, *unit);
    if (auto* refused = std::get_if<DavResponse>(&room)) {
      return PutPrecheck{std::move(*refused), {}};
    }
    const PutRoom& unit_room = std::get<PutRoom>(room);
    if (!content_length) return PutPrecheck{std::nullopt, unit_room};
    return PutPrecheck{unit_room.refuse(*content_length), {}};
  });
  if (!judged) return {failure_answer(judged.error(), FailedStep::Read), {}};
  return std::move(judged).value();
}

DavResponse handle_put(std::string_view url, core::ByteView body, const PutConditions& conditions,
                       core::DeviceLock& device, DavShare& share) {
  const DavPath path = parse_dav_path(url);
  // Each step names the units it changes before it changes them.
  return change_player(device, {}, [&](const core::HeldPlayer& player) {
    const std::string file_name = last_path_segment(url);
    if (const auto refused = refuse_put_name(path, file_name)) return *refused;
    if (const auto* storage = std::get_if<Storage>(&path)) {
      return put_into_storage(player, storage->mem_unit, file_name, body, conditions, share);
    }
    if (const auto* song = std::get_if<SongFile>(&path)) {
      if (body.empty()) return put_placeholder(player, *song, conditions, share);
      return put_into_storage(player, song->mem_unit, file_name, body, conditions, share);
    }
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return put_into_playlist(player, playlist->name, file_name, body);
    }
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    if (std::holds_alternative<PlaylistItem>(path)) {
      return text_answer(403, "歌单内歌曲不支持覆盖，请先删除再上传");
    }
    return text_answer(403, "该路径不支持 PUT");
  });
}

DavResponse handle_delete(std::string_view url, core::DeviceLock& device, DavShare& share) {
  const DavPath path = parse_dav_path(url);
  return change_player(device, {}, [&](const core::HeldPlayer& player) {
    if (const auto* song = std::get_if<SongFile>(&path)) return delete_song(player, *song, share);
    if (const auto* playlist = std::get_if<Playlist>(&path)) {
      return delete_playlist(player, *playlist);
    }
    if (const auto* item = std::get_if<PlaylistItem>(&path)) {
      return delete_playlist_item(player, *item);
    }
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    return text_answer(403, "该路径不支持 DELETE");
  });
}

DavResponse handle_mkcol(std::string_view url, core::DeviceLock& device) {
  const DavPath path = parse_dav_path(url);
  return change_player(device, {}, [&](const core::HeldPlayer& player) {
    if (std::holds_alternative<AllSongs>(path)) return text_answer(403, kAllSongsReadOnly);
    const auto* playlist = std::get_if<Playlist>(&path);
    if (playlist == nullptr) return text_answer(403, kMkcolOnlyPlaylists);
    // A client creates the parent of every file it copies; a second playlist of the same name
    // would be one no path could tell apart.
    const auto existing = lookup_playlist_file(player, playlist->name);
    if (!existing) return failure_answer(existing.error(), FailedStep::Operation, "创建歌单失败: ");
    if (existing->has_value()) {
      return text_answer(405, fmt::format("歌单已存在: {}", stored_name_of(playlist->name)))
          .with_header("Allow", std::string(kAllowedMethods));
    }
    // New playlists always go to internal memory, even with a card inserted.
    player.also_changes(0);
    const auto created = core::playlist::create_playlist(player, 0, stored_name_of(playlist->name));
    if (!created) return failure_answer(created.error(), FailedStep::Change, "创建歌单失败: ");
    return empty_answer(201);
  });
}

}  // namespace vexan::webdav
