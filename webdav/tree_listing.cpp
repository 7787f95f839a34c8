/*
 * Turns a parsed path into the entry found there plus its direct children. The path is a variant,
 * and visiting it picks one overload per kind of place; the fixed folders are built from
 * constants, the others from records read through the player. An unreadable record list ends the
 * whole listing with a failure instead of a shortened answer, while a name that was looked for and
 * not found becomes a 404. The texts for missing names are shared with callers outside through one
 * function.
 */
#include "webdav/tree_listing.h"

#include <fmt/format.h>

#include "core/playlist/list_playlist_songs.h"
#include "webdav/failure_status.h"
#include "webdav/name_lookup.h"

namespace vexan::webdav {
namespace {

using namespace dav_path;

// Both hrefs end in "/", so the paths of children are made by plain appending.
const std::string kSongsHref = fmt::format("/{}/", kSongsFolder);
const std::string kPlaylistsHref = fmt::format("/{}/", kPlaylistsFolder);

std::string storage_href(std::uint8_t mem_unit) {
  return fmt::format("{}{}/", kSongsHref, storage_folder_name(mem_unit));
}

// The songs among `files`, in slot order, as members of the folder `folder_href`.
void append_songs(const std::vector<core::RioFile>& files, std::string_view folder_href,
                  std::vector<DavEntry>& children) {
  for (const core::RioFile& file : files) {
    // Songs and playlists share one record list, so the type decides what belongs in a song
    // folder.
    if (file.type != core::kFileTypeMpg3) continue;
    children.push_back(dav_entry_song(fmt::format("{}{}", folder_href, song_path_name(file.name)),
                                      strip_device_prefix(file.name), file.size, file.file_no));
  }
}

ListingFailure absent(std::string text) {
  return ListingFailure{404, std::move(text)};
}
// A place whose records could not be read is not an empty or a missing one: a sync client
// would delete its copy of whatever the answer leaves out. Only a file the player reports
// gone is 404.
ListingFailure unreadable(const core::CoreError& error) {
  return ListingFailure{failure_status(error, FailedStep::Read), error.display()};
}

// Refers to the player without owning it, so it must not outlive the visit that uses it.
struct Lister {
  const core::HeldPlayer& player;

  ListingResult operator()(const Root&) const {
    return Listing{dav_entry_dir("/", "/"),
                   {dav_entry_dir(kSongsHref, std::string(kSongsFolder)),
                    dav_entry_dir(kPlaylistsHref, std::string(kPlaylistsFolder))}};
  }

  ListingResult operator()(const SongsRoot&) const {
    // Unit 0 is the internal memory and unit 1 the card; the third child is a merged view of both
    // and has no unit of its own.
    return Listing{dav_entry_dir(kSongsHref, std::string(kSongsFolder)),
                   {dav_entry_dir(storage_href(0), std::string(kInternalFolder)),
                    dav_entry_dir(storage_href(1), std::string(kSdCardFolder)),
                    dav_entry_dir(fmt::format("{}{}/", kSongsHref, kAllSongsFolder),
                                  std::string(kAllSongsFolder))}};
  }

  ListingResult operator()(const Storage& storage) const {
    const std::string href = storage_href(storage.mem_unit);
    Listing listing{dav_entry_dir(href, std::string(storage_folder_name(storage.mem_unit))), {}};
    // The first dereference below opens the result, the second the list it holds, so the error has
    // to be ruled out before either.
    const auto files = player.files(storage.mem_unit);
    if (!files) return unreadable(files.error());
    append_songs(**files, href, listing.children);
    return listing;
  }

  ListingResult operator()(const AllSongs&) const {
    const std::string href = fmt::format("{}{}/", kSongsHref, kAllSongsFolder);
    Listing listing{dav_entry_dir(href, std::string(kAllSongsFolder)), {}};
    // Internal songs come before those of the card. Nothing is merged by name: a.mp3 on both units
    // gives two children with the same href.
    for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
      // A player without a card lists its SD card as empty; a unit that fails is a failure.
      const auto files = player.files(unit);
      // A failure on the second unit also discards the songs already collected from the first.
      if (!files) return unreadable(files.error());
      append_songs(**files, href, listing.children);
    }
    return listing;
  }

  ListingResult operator()(const SongFile& song) const {
    const auto files = player.files(song.mem_unit);
    if (!files) return unreadable(files.error());
    for (const core::RioFile& file : **files) {
      // The first matching record answers, so of two songs with equal names the one in the earlier
      // slot is found. Its href repeats the requested name, while size and file number come from
      // the record.
      if (is_song_named(file, song.name)) {
        return Listing{dav_entry_song(storage_href(song.mem_unit) + song.name,
                                      stored_name_of(song.name), file.size, file.file_no),
                       {}};
      }
    }
    return absent(absent_name_text(song));
  }

  ListingResult operator()(const PlaylistsRoot&) const {
    Listing listing{dav_entry_dir(kPlaylistsHref, std::string(kPlaylistsFolder)), {}};
    for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
      const auto files = player.files(unit);
      if (!files) return unreadable(files.error());
      for (const core::RioFile& file : **files) {
        if (file.type != core::kFileTypePlaylist) continue;
        // The href carries the path form of the name, the entry itself the name as recorded.
        // Playlists of both units land in this one folder, so equal names give equal hrefs.
        listing.children.push_back(dav_entry_dir(
            fmt::format("{}{}/", kPlaylistsHref, name_in_path(file.name)), file.name));
      }
    }
    return listing;
  }

  ListingResult operator()(const Playlist& playlist) const {
    const std::string href = fmt::format("{}{}/", kPlaylistsHref, playlist.name);
    Listing listing{dav_entry_dir(href, playlist.name), {}};
    const auto found = lookup_playlist_file(player, playlist.name);
    // Two outcomes are kept apart here: an error means the records could not be read, an empty
    // optional that they were read and hold no such playlist.
    if (!found) return unreadable(found.error());
    const auto& location = *found;
    if (!location) return absent(absent_name_text(playlist));
    // The unit is the one that holds the playlist; the songs it names may lie on the other.
    const auto songs = core::playlist::list_playlist_songs(player.transport(), location->file_no,
                                                           location->mem_unit);
    if (!songs) return unreadable(songs.error());
    // Entries keep the playlist's order, and a song entered twice is listed twice.
    for (const core::PlaylistSong& song : *songs) {
      listing.children.push_back(dav_entry_song(href + song_path_name(song.name),
                                                strip_device_prefix(song.name), song.size,
                                                song.file_no));
    }
    return listing;
  }

  ListingResult operator()(const PlaylistItem& item) const {
    const auto found = lookup_playlist_file(player, item.playlist);
    if (!found) return unreadable(found.error());
    const auto& location = *found;
    // Names the missing playlist itself; absent_name_text would report the song for this kind of
    // path.
    if (!location) return absent(fmt::format("歌单未找到: {}", stored_name_of(item.playlist)));
    const auto songs = core::playlist::list_playlist_songs(player.transport(), location->file_no,
                                                           location->mem_unit);
    if (!songs) return unreadable(songs.error());
    for (const core::PlaylistSong& song : *songs) {
      // Compares the same path form that the playlist's listing puts into its hrefs, so a listed
      // child can be requested again. For a double entry the first one answers.
      if (song_path_name(song.name) != item.song) continue;
      return Listing{
          dav_entry_song(fmt::format("{}{}/{}", kPlaylistsHref, item.playlist, item.song),
                         item.song, song.size, song.file_no),
          {}};
    }
    return absent(absent_name_text(item));
  }

  ListingResult operator()(const Unknown& unknown) const {
    return absent(absent_name_text(unknown));
  }
};

}  // namespace

std::string absent_name_text(const DavPath& path) {
  if (const auto* song = std::get_if<SongFile>(&path)) {
    return fmt::format("文件未找到: {}", stored_name_of(song->name));
  }
  if (const auto* playlist = std::get_if<Playlist>(&path)) {
    return fmt::format("歌单未找到: {}", stored_name_of(playlist->name));
  }
  if (const auto* item = std::get_if<PlaylistItem>(&path)) {
    return fmt::format("歌曲未找到: {}", stored_name_of(item->song));
  }
  // Kinds of path without a song or playlist name of their own all end here.
  return "路径未找到";
}

ListingResult list_dav_path(const core::HeldPlayer& player, const DavPath& path) {
  // A new kind of path needs its own overload in Lister, or this visit does not compile.
  return std::visit(Lister{player}, path);
}

}  // namespace vexan::webdav
