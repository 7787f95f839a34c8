/*
 * Runs the listing and storage commands through a harness against a simulated player and compares
 * their JSON answers exactly. Whether an answer came from the device or from the cached walk of a
 * unit is read from the player's wire log, and the age of a walk is set by moving the harness's
 * monotonic clock by hand. The tests pin down the ten-second limit, the sharing of one walk
 * between songs and playlists, and which changes empty which unit's slot. Tests of changes that
 * fail halfway or of commands without a device build a harness of their own instead of using the
 * fixture.
 */
#include "desktop/commands/listing_commands.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "desktop/framework/json_text.h"
#include "desktop/framework/result_json.h"
#include "testing/command_harness.h"
#include "testing/mpeg_audio.h"
#include "testing/temp_folder.h"

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::CommandHarness;
using testing::file_info;
using vexan::testing::kPlaylistType;
using vexan::testing::SimPlayer;

// The inner quotes belong to the value: an answer holds JSON text, so an error message arrives as
// a quoted JSON string.
constexpr const char* kNotConnected = "\"设备未连接\"";

// Unit 0 holds four files in slots 1 to 4: song 12, playlist 13, a file of another type and song
// 20. Unit 1 starts empty. Many expected values below, such as the sizes and the number of slots
// read, follow from exactly this content.
class ListingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto song = file_info("Song A");
    song.artist = "Artist";
    song.album = "Album";
    song.time = 180;
    // "list_songs" answers this number unchanged, whereas "list_playlist_songs" answers kbps:
    // 24576 / 128 = 192.
    song.bit_rate = 24576;
    song.file_no = 12;
    song.slot = 1;
    player_.add_file(0, song, core::Bytes(4096, 7));
    auto list = file_info("Mix", kPlaylistType);
    list.file_no = 13;
    list.slot = 2;
    player_.add_file(0, list, core::Bytes(12, 0));
    auto other = file_info("Other", 0x57415645);  // neither song nor playlist
    other.slot = 3;
    player_.add_file(0, other, core::Bytes(10, 0));
    auto second = file_info("Song B");
    second.file_no = 20;
    second.slot = 4;
    player_.add_file(0, second, core::Bytes(100, 1));
    ASSERT_TRUE(harness_.connect());
    // Connecting talks to the player as well. Without this the first touched_player() of a test
    // could report that traffic instead of the listing's.
    player_.clear_wire_log();
  }

  // The doubled braces are fmt's escape for literal ones, so unit 0 gives {"memUnit":0}.
  Answer list_songs(int unit) {
    return harness_.invoke("list_songs", fmt::format(R"({{"memUnit":{}}})", unit));
  }

  // Tells whether anything went over the wire since the log was last cleared, and clears it again.
  // Each call therefore covers only the commands since the previous one, and asking twice in a row
  // answers false the second time.
  bool touched_player() {
    const bool touched = !player_.wire_log().empty();
    player_.clear_wire_log();
    return touched;
  }

  // Must be declared before harness_, which keeps its address: members are built in this order and
  // destroyed in the reverse one, so the player outlives the harness.
  SimPlayer player_;
  CommandHarness harness_{&player_};
};

// File 13 is missing from the songs and files 12 and 20 from the playlists, while the file in slot
// 3 appears in neither. The comparison is on the whole text, so the order of the JSON fields
// counts too.
TEST_F(ListingCommands, SongsAndPlaylistsAreTheirOwnTypesInSlotOrder) {
  EXPECT_EQ(
      list_songs(0),
      (Answer{true, R"([{"file_no":12,"size":4096,"time":180,"name":"D:\\Song A.mp3",)"
                    R"("title":"Song A","artist":"Artist","album":"Album","bit_rate":24576,)"
                    R"("mem_unit":0},{"file_no":20,"size":100,"time":0,"name":"D:\\Song B.mp3",)"
                    R"("title":"Song B","artist":"","album":"","bit_rate":0,"mem_unit":0}])"}));
  // A playlist is answered with the same fields as a song; its size is the 12 bytes stored in
  // SetUp.
  EXPECT_EQ(harness_.invoke("list_playlists", R"({"memUnit":0})"),
            (Answer{true, R"([{"file_no":13,"size":12,"time":0,"name":"D:\\Mix.mp3","title":"Mix",)"
                          R"("artist":"","album":"","bit_rate":0,"mem_unit":0}])"}));
}

TEST_F(ListingCommands, FreshCacheAnswersWithoutThePlayerForTenSeconds) {
  const Answer first = list_songs(0);
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(touched_player());

  // A player that stops answering (a player that left the bus ends the connection instead).
  player_.fail_call(1, core::CoreError::usb("bulk_in: endpoint stalled"), 1'000'000);
  // At 9 s the walk is still fresh. The player would now fail each call, so an equal answer can
  // only come from the cache.
  harness_.monotonic.advance(9s);
  EXPECT_EQ(list_songs(0), first);
  EXPECT_FALSE(touched_player());

  // The clock now stands at exactly 10 s after the walk, which already counts as stale: the limit
  // itself is not fresh any more.
  harness_.monotonic.advance(1s);
  const Answer stale = list_songs(0);
  EXPECT_FALSE(stale.ok);
  EXPECT_TRUE(stale.json.starts_with("\"USB transport error: ")) << stale.json;
  // The failed walk leaves the stale listing in place, and the next call tries again.
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
  EXPECT_FALSE(list_songs(0).ok);
  EXPECT_TRUE(touched_player());
}

// The song is put straight into the simulated player, not through a command, so nothing empties
// the cache and only the passing of time can bring it into view.
TEST_F(ListingCommands, StaleListingIsReplacedByANewWalk) {
  ASSERT_TRUE(list_songs(0).ok);
  player_.add_file(0, file_info("Song C"), core::Bytes(10, 0));
  harness_.monotonic.advance(10s);
  const Answer again = list_songs(0);
  EXPECT_NE(again.json.find("Song C"), std::string::npos);
  EXPECT_TRUE(touched_player());
  // The second walk has replaced the first and starts a new fresh period, so this answer needs no
  // traffic.
  EXPECT_EQ(list_songs(0), again);
  EXPECT_FALSE(touched_player());
}

// A walk that found nothing must differ from a slot that was never filled. If an empty result were
// taken for a missing one, unit 1 would be walked again at every call.
TEST_F(ListingCommands, EmptyUnitIsCachedLikeAnyOther) {
  EXPECT_EQ(list_songs(1), (Answer{true, "[]"}));
  EXPECT_TRUE(touched_player());
  EXPECT_EQ(list_songs(1), (Answer{true, "[]"}));
  EXPECT_FALSE(touched_player());
}

// Only units 0 and 1 have a slot. Unit 2 must reach the player each time, and its failures must
// not mark either of the two slots as filled.
TEST_F(ListingCommands, UnitWithoutACacheSlotIsReadEveryTime) {
  EXPECT_FALSE(list_songs(2).ok);
  EXPECT_TRUE(touched_player());
  EXPECT_FALSE(list_songs(2).ok);
  EXPECT_TRUE(touched_player());
  EXPECT_FALSE(harness_.device_state().walks().filled(0));
  EXPECT_FALSE(harness_.device_state().walks().filled(1));
}

// A walk keeps the files of a unit whatever their type, and each command picks its own from it.
// Both orders are tried, since either command may be the one that does the walk.
TEST_F(ListingCommands, OneWalkServesTheSongsAndThePlaylistsOfAUnitForTenSeconds) {
  const struct {
    const char* first;
    const char* second;
  } orders[] = {{"list_songs", "list_playlists"}, {"list_playlists", "list_songs"}};
  for (const auto& order : orders) {
    // Closing the device empties the walks of the round before; otherwise the first command of the
    // second round would be answered from the cache.
    harness_.device_state().close_device();
    ASSERT_TRUE(harness_.connect());
    player_.clear_wire_log();
    const std::string args = R"({"memUnit":0})";
    ASSERT_TRUE(harness_.invoke(order.first, args).ok) << order.first;
    EXPECT_TRUE(touched_player()) << order.first;
    const Answer second = harness_.invoke(order.second, args);
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(touched_player()) << order.second << " after " << order.first;
    // The shared walk must still be filtered: the songs may not contain the playlist "Mix", nor
    // the playlists "Song A".
    EXPECT_EQ(second.json.find(std::string(order.second) == "list_songs" ? "Mix" : "Song A"),
              std::string::npos);
  }
  // Playlists are served from the walk while it is fresh, and read again once it is stale.
  harness_.monotonic.advance(9s);
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  EXPECT_FALSE(touched_player());
  // The clock stood still during the loop, so the walk of its last round is now 9 + 1 = 10 s old
  // and thus stale.
  harness_.monotonic.advance(1s);
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  EXPECT_TRUE(touched_player());
}

TEST_F(ListingCommands, AWalkTellsThePageHowFarItHasComeAndACachedListingTellsNothing) {
  // Drops what was recorded while connecting, so that the events and the timeline begin with the
  // first listing.
  harness_.shell().clear();
  // The pace looks at the clock at every 50th slot: 100 ms pass between two looks, so after the
  // first figure the page hears every third step (250 ms at least).
  harness_.monotonic.step_on_each_read(100ms);
  ASSERT_TRUE(list_songs(0).ok);
  ASSERT_TRUE(list_songs(1).ok);
  // Stops the clock from moving on its own. The two listings below are then answered from fresh
  // walks and must add no events.
  harness_.monotonic.step_on_each_read(0ms);
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  ASSERT_TRUE(list_songs(0).ok);
  std::vector<testing::RecordedEvent> expected;
  // Unit 0 holds files in slots 1 to 4, so its walk reads 204 slots; unit 1 is empty (200).
  for (const int unit : {0, 1}) {
    // The looks fall at slots 50, 100, 150 and 200. Slot 50 sends the first figure; 100 ms and 200
    // ms later is too soon, and 300 ms later, at slot 200, the second one goes out. Both walks end
    // before a look at slot 250.
    for (const int read : {50, 200}) {
      expected.push_back({"listing-progress",
                          fmt::format(R"({{"mem_unit":{},"read":{},"total":3000}})", unit, read)});
    }
  }
  EXPECT_EQ(harness_.shell().events(), expected);
  // Each event comes before the answer of the listing that sent it.
  const auto timeline = harness_.shell().timeline();
  // Entries 0 and 1 are the events of unit 0 at 50 and 200 slots, and entry 2 is the answer of
  // that listing.
  ASSERT_GE(timeline.size(), 3u);
  EXPECT_TRUE(timeline[1].starts_with("event listing-progress")) << timeline[1];
  EXPECT_TRUE(timeline[2].starts_with("ok [")) << timeline[2];
}

TEST_F(ListingCommands, PlaylistListingKeepsTheUnitsWalk) {
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
}

// Emptying by unit takes away the walk of that unit alone, while closing the device takes away
// what is left. The walks are filled by "list_playlists" here to show that it does not matter
// which command stored them.
TEST_F(ListingCommands, EveryEmptyingOfTheSongCacheEmptiesTheUnitsWalk) {
  core::UnitWalkCache& cache = harness_.device_state().walks();
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":1})").ok);
  harness_.device_state().invalidate_song_cache(1);
  EXPECT_TRUE(cache.filled(0));
  EXPECT_FALSE(cache.filled(1));
  harness_.device_state().close_device();
  EXPECT_FALSE(cache.filled(0));
}

TEST_F(ListingCommands, PlaylistEditsShowAtOnceAndKeepTheSongList) {
  const Answer songs = list_songs(0);
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  const Answer created = harness_.invoke("create_playlist", R"({"name":"New","memUnit":0})");
  ASSERT_TRUE(created.ok) << created.json;
  // Creating the playlist caused traffic of its own; it is dropped so that the next check speaks
  // of the listing alone.
  player_.clear_wire_log();
  const Answer playlists = harness_.invoke("list_playlists", R"({"memUnit":0})");
  EXPECT_NE(playlists.json.find("\"title\":\"New\""), std::string::npos) << playlists.json;
  EXPECT_TRUE(touched_player());
  // The playlists had to be read again, but the songs of the same unit still come from what was
  // cached before the edit.
  EXPECT_EQ(list_songs(0), songs);
  EXPECT_FALSE(touched_player());
}

// The player leaves before the first listing, so a filled slot could only stem from the failed
// walk itself.
TEST_F(ListingCommands, FailedWalkStoresNoWalk) {
  player_.disconnect();
  EXPECT_FALSE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);
  EXPECT_FALSE(harness_.device_state().walks().filled(0));
}

// Unit 0 is listed as well so that each step can show two things: the slot of unit 1 is emptied
// and that of unit 0 stays.
TEST_F(ListingCommands, DeleteEmptiesOnlyItsUnitsSlotWhetherItSucceedsOrNot) {
  player_.add_file(1, file_info("Card"), core::Bytes(10, 0));
  ASSERT_TRUE(list_songs(0).ok);
  ASSERT_TRUE(list_songs(1).ok);
  // The song was added without a number, so the one it received is asked from the player.
  const auto card_no = player_.files(1).front().file_no;

  // A failed delete may have removed the song before it failed: its unit is read again.
  EXPECT_FALSE(harness_.invoke("delete_song", R"({"fileNo":999,"memUnit":1})").ok);
  EXPECT_FALSE(harness_.device_state().walks().filled(1));
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
  // Fills the slot again after the failed delete; otherwise the check after the successful delete
  // would hold without that delete doing anything.
  ASSERT_TRUE(list_songs(1).ok);

  EXPECT_EQ(harness_.invoke("delete_song", fmt::format(R"({{"fileNo":{},"memUnit":1}})", card_no)),
            (Answer{true, "null"}));
  EXPECT_FALSE(harness_.device_state().walks().filled(1));
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
  player_.clear_wire_log();
  EXPECT_EQ(list_songs(1), (Answer{true, "[]"}));
  EXPECT_TRUE(touched_player());
  ASSERT_TRUE(list_songs(0).ok);
  EXPECT_FALSE(touched_player());
}

// Each reply of a change answered with junk in turn: whatever the change got to on the player
// before it failed, the next listing shows the player as it is, not as it was before.
TEST(ListingAfterAFailedChange, ShowsThePlayerAsTheChangeLeftIt) {
  const vexan::testing::TempFolder folder;
  const std::string song_path = folder.write("new.mp3", vexan::testing::mpeg_audio(3000)).string();
  const struct {
    const char* command;
    // Takes the number of the song because the player, and with it the song, is built anew for
    // every spoilt reply.
    std::function<std::string(std::uint32_t song)> args;
  } changes[] = {
      {"delete_song",
       [](std::uint32_t song) { return fmt::format(R"({{"fileNo":{},"memUnit":0}})", song); }},
      {"upload_song",
       [&](std::uint32_t) {
         // Built as JSON rather than by format, so that any character of the temporary path is
         // escaped properly.
         return to_compact_json(Json{{"path", song_path}, {"memUnit", 0}});
       }},
      {"rename_song",
       [](std::uint32_t song) {
         return fmt::format(R"({{"fileNo":{},"memUnit":0,"newTitle":"renamed"}})", song);
       }},
  };
  for (const auto& change : changes) {
    // The number of replies a change needs is not known here, so the loop has no end condition: it
    // stops at the first change that succeeds.
    for (std::size_t reply = 1;; ++reply) {
      SCOPED_TRACE(fmt::format("{} with bulk reply {} spoilt", change.command, reply));
      // A fresh player and harness each time, so that what one failed change left behind does not
      // mix with the next.
      SimPlayer player;
      const std::uint32_t song = player.add_file(0, file_info("Song"), core::Bytes(5000, 3));
      player.add_file(0, file_info("Other"), core::Bytes(5000, 4));
      CommandHarness harness(&player);
      ASSERT_TRUE(harness.connect());
      const std::string unit0 = R"({"memUnit":0})";
      // Fills the walk before the change. Without it the later listing would read the player in
      // any case and could not show an outdated state.
      ASSERT_TRUE(harness.invoke("list_songs", unit0).ok);

      player.replace_reply(reply, core::Bytes(64, 'x'));
      const Answer changed = harness.invoke(change.command, change.args(song));
      // Past the change's last reply: the junk is the listing's now.
      if (changed.ok) break;
      const Answer seen = harness.invoke("list_songs", unit0);
      // With the walks cleared, the second listing has to read the player. If the first had been
      // answered from a walk made before the change, the two would differ wherever the change had
      // already altered something.
      harness.device_state().walks().clear();
      EXPECT_EQ(seen, harness.invoke("list_songs", unit0));
      // Ends the test with a failure if a change never succeeds, instead of looping forever.
      ASSERT_LT(reply, 300u);
    }
  }
}

TEST_F(ListingCommands, InvalidationOfOneUnitLeavesTheOther) {
  core::UnitWalkCache& cache = harness_.device_state().walks();
  // An empty vector is enough: filled() asks whether a walk was stored, not whether it holds
  // files.
  cache.store(0, std::vector<core::RioFile>{});
  cache.store(1, std::vector<core::RioFile>{});
  harness_.device_state().invalidate_song_cache(1);
  EXPECT_TRUE(cache.filled(0));
  EXPECT_FALSE(cache.filled(1));
  // An empty slot and a unit above 1 change nothing.
  harness_.device_state().invalidate_song_cache(1);
  // Unit 7 has no slot, so the call must be ignored rather than reach one of the existing slots.
  harness_.device_state().invalidate_song_cache(7);
  EXPECT_TRUE(cache.filled(0));
}

TEST_F(ListingCommands, StorageOfEachUnit) {
  player_.set_memory_size(0, 64u << 20);
  player_.remove_sd_card();
  const Answer internal = harness_.invoke("get_storage", R"({"memUnit":0})");
  // All four files count, not just the songs: 4096 + 12 + 10 + 100 = 4218 bytes. That leaves
  // 67108864 - 4218 = 67104646 free, which still rounds to 64.0MB, while the used part rounds to
  // 0.0MB.
  const auto used = 4096 + 12 + 10 + 100;
  EXPECT_EQ(internal,
            (Answer{true, fmt::format(R"({{"mem_unit":0,"present":true,"size":67108864,)"
                                      R"("used":{},"free":{},"size_formatted":"0.0MB used / )"
                                      R"(64.0MB free / 64.0MB total"}})",
                                      used, (64u << 20) - used)}));
  // A missing card is not an error: the command succeeds with "present" false and every size 0.
  EXPECT_EQ(harness_.invoke("get_storage", R"({"memUnit":1})"),
            (Answer{true, R"({"mem_unit":1,"present":false,"size":0,"used":0,"free":0,)"
                          R"("size_formatted":"0.0MB used / 0.0MB free / 0.0MB total"})"}));
}

TEST(StorageInfo, CopiesTheRecordAndFormatsTheSummary) {
  core::RioMem mem;
  mem.total = 67108864;
  // 42321032 / 1048576 is about 40.36, hence "40.4MB" in the summary: a MB here is 2^20 bytes,
  // rounded to one decimal.
  mem.used = 42321032;
  mem.free = 1;  // copied even when it does not add up
  const auto info = storage_info_from_mem(mem);
  EXPECT_EQ(to_compact_json(to_json(info)),
            R"({"mem_unit":0,"present":true,"size":67108864,"used":42321032,"free":1,)"
            R"("size_formatted":"40.4MB used / 0.0MB free / 64.0MB total"})");
}

// Covers commands that take a song number or a path too. The folder of "savePath" does not exist,
// yet the answer must be the missing connection and not a file error.
TEST(ListingWithoutDevice, EveryDeviceCommandAnswersNotConnected) {
  CommandHarness harness;
  const struct {
    const char* command;
    const char* args;
  } cases[] = {
      {"list_songs", R"({"memUnit":0})"},
      {"list_playlists", R"({"memUnit":0})"},
      {"get_storage", R"({"memUnit":1})"},
      {"get_song_detail", R"({"fileNo":1,"memUnit":0})"},
      {"delete_song", R"({"fileNo":1,"memUnit":0})"},
      {"download_song", R"({"fileNo":1,"memUnit":0,"savePath":"/nonexistent/x.mp3"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(harness.invoke(c.command, c.args), (Answer{false, kNotConnected})) << c.command;
  }
  EXPECT_TRUE(harness.shell().events().empty());
}

}  // namespace
}  // namespace vexan::desktop
