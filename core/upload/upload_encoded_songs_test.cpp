// Songs as encoders and taggers write them, which the refusal of data without MPEG audio must
// let through: behind a large tag, behind junk, and in free format, whose frame headers carry
// no bit rate. Made at test time with lame and eyeD3; skipped where a tool is missing.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/mp3/encoded_song_fixture.h"
#include "core/protocol/file_record.h"
#include "core/titles/seeded_random.h"
#include "core/upload/upload_mp3.h"
#include "core/upload/upload_mp3_bytes.h"
#include "testing/sim_device.h"
#include "testing/temp_folder.h"

namespace vexan::core {
namespace {

namespace fs = std::filesystem;
using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;
using vexan::testing::FixedClock;
using vexan::testing::SimDevice;

// A song file, and what the player must hold of it: its audio and the title it lists under.
struct Song {
  std::string kind;
  fs::path path;
  Bytes audio;
  std::string title;
};

class UploadEncodedSongs : public testing::EncodedSongFixture {
 protected:
  // A copy of `source` behind eyeD3's tag with `title` and a 1.5 MB cover of seeded noise,
  // which holds header-like byte groups.
  fs::path with_large_tag(const fs::path& source, const std::string& name,
                          const std::string& title) {
    const fs::path cover = dir_ / (name + ".jpg");
    Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    testing::SeededRandom random(7);
    while (picture.size() < 1'500'000) picture.push_back(random.next_byte());
    vexan::testing::write_file(cover, picture);
    const fs::path tagged = dir_ / (name + ".mp3");
    fs::copy_file(source, tagged);
    const std::string command = "eyeD3 --add-image " +
                                shell_quoted(cover.string() + ":FRONT_COVER") + " -t " +
                                shell_quoted(title) + " " + shell_quoted(tagged.string());
    EXPECT_TRUE(run_quietly(command)) << command;
    return tagged;
  }

  // `source` behind 3000 bytes of seeded noise, as a damaged download may have it.
  fs::path behind_junk(const fs::path& source, const std::string& name) {
    Bytes data(3000);
    testing::SeededRandom random(11);
    for (auto& b : data) b = random.next_byte();
    const Bytes song = read_whole_file(source);
    data.insert(data.end(), song.begin(), song.end());
    const fs::path path = dir_ / (name + ".mp3");
    vexan::testing::write_file(path, data);
    return path;
  }

  std::vector<Song> songs() {
    const fs::path cbr = encode_with("cbr", "--cbr -b 128");
    const fs::path free = encode_with("free", "--freeformat -b 320");
    const Bytes cbr_audio = read_whole_file(cbr);
    const Bytes free_audio = read_whole_file(free);
    EXPECT_EQ(free_audio.at(2) >> 4, 0) << "not a free-format header";
    const fs::path junk = behind_junk(cbr, "junk");
    return {
        {"behind a large tag", with_large_tag(cbr, "tagged", "Big tag"), cbr_audio, "Big tag"},
        {"behind junk", junk, read_whole_file(junk), "junk"},
        {"free format", free, free_audio, "free"},
        {"free format behind a large tag", with_large_tag(free, "tagged-free", "Big free"),
         free_audio, "Big free"},
    };
  }

  const FixedClock clock = FixedClock::at_unix_seconds(1'700'000'000);
};

TEST_F(UploadEncodedSongs, RealSongsBehindALargeTagOrJunkAndFreeFormatStreamsAreStored) {
  if (!tool_available("sox") || !tool_available("eyeD3")) {
    GTEST_SKIP() << "sox or eyeD3 is not installed";
  }
  for (const Song& song : songs()) {
    SCOPED_TRACE(song.kind);
    const Bytes file = read_whole_file(song.path);
    if (song.kind.ends_with("tag")) {
      ASSERT_GT(file.size(), song.audio.size() + 1'500'000);
    }

    SimDevice from_disk;
    const Result<StoredFile> uploaded =
        upload_mp3(from_disk.transport, 0, song.path, {}, {}, from_disk.sleeper, clock);
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().display();
    ASSERT_EQ(from_disk.player.files(0).size(), 1u);
    EXPECT_EQ(from_disk.player.files(0)[0].data, song.audio);
    const RioFile record = parse_rio_file(from_disk.player.files(0)[0].record).value();
    EXPECT_EQ(record.title, song.title);
    EXPECT_EQ(record.size, song.audio.size());

    SimDevice from_memory;
    const Result<StoredFile> put = upload_mp3_bytes(
        from_memory.transport, 0, song.path.filename().string(), file, from_memory.sleeper, clock);
    ASSERT_TRUE(put.ok()) << put.error().display();
    ASSERT_EQ(from_memory.player.files(0).size(), 1u);
    EXPECT_EQ(from_memory.player.files(0)[0].data, song.audio);
  }
}

}  // namespace
}  // namespace vexan::core
