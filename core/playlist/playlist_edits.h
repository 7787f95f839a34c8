#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/device/held_player.h"
#include "core/device/new_file_number.h"
#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::playlist {

// Appends an entry for the song (its `song_rio_num` and `sflags`, in file order) to the end of
// the playlist file and rewrites the file in place under its own number, with its new size
// and the current time. Neither the song nor an equal entry is looked for. Fails, writing
// nothing, when the playlist cannot be downloaded whole, does not parse or does not fit.
Status add_song_to_playlist(Transport& transport, std::uint32_t song_file_no,
                            std::uint8_t song_mem_unit, std::uint32_t playlist_file_no,
                            std::uint8_t playlist_mem_unit, std::array<std::uint8_t, 3> sflags,
                            Sleeper& sleeper = real_sleeper(), const Clock& clock = system_clock());

// The refusal to add a song just stored whose number was not told apart from every other file.
inline constexpr const char* kNewSongNotToldApartText = "无法确认新歌曲的文件号";

// add_song_to_playlist for a song just stored (`song`, as write_new_file answered it). A song
// whose number was not told apart from every other file is left out, writing nothing, with
// Other kNewSongNotToldApartText: the number found may be another song's of the same size, which
// the playlist would then name in its place. The song stays on the player.
Status add_new_song_to_playlist(Transport& transport, const StoredFile& song,
                                std::uint8_t song_mem_unit, std::uint32_t playlist_file_no,
                                std::uint8_t playlist_mem_unit, std::array<std::uint8_t, 3> sflags,
                                Sleeper& sleeper = real_sleeper(),
                                const Clock& clock = system_clock());

// Appends an entry, with `sflags`, for each of the songs (of one memory unit) that no entry of
// the playlist names yet, in the order given, and rewrites the file once as above. Answers the
// file numbers appended; with none missing, nothing is written. Fails, writing nothing, as
// `add_song_to_playlist` does.
Result<std::vector<std::uint32_t>> add_missing_songs_to_playlist(
    Transport& transport, const std::vector<std::uint32_t>& song_file_nos,
    std::uint8_t song_mem_unit, std::uint32_t playlist_file_no, std::uint8_t playlist_mem_unit,
    std::array<std::uint8_t, 3> sflags, Sleeper& sleeper = real_sleeper(),
    const Clock& clock = system_clock());

// Makes every entry of the playlist that names `old_rio_num` name `new_rio_num` instead, in
// its place and with its flags, and rewrites the file in place as above. Answers how many
// entries changed; with none, nothing is written.
Result<std::size_t> renumber_playlist_entries(const HeldPlayer& player,
                                              std::uint32_t playlist_file_no,
                                              std::uint8_t playlist_mem_unit,
                                              std::uint32_t old_rio_num, std::uint32_t new_rio_num,
                                              Sleeper& sleeper = real_sleeper(),
                                              const Clock& clock = system_clock());

// Rewrites the file with its own bytes and its record again, so that the record's texts are
// stored as decoded, in UTF-8, with bit 0 of its flags cleared and the current time. Fails,
// writing nothing, when the file cannot be downloaded whole.
Status repair_playlist_encoding(Transport& transport, std::uint32_t playlist_file_no,
                                std::uint8_t mem_unit, Sleeper& sleeper = real_sleeper(),
                                const Clock& clock = system_clock());

}  // namespace vexan::core::playlist
