// The dispatcher, the argument readers' texts and what a failing body answers.

#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "desktop/command_table.h"
#include "desktop/command_task.h"
#include "desktop/framework/upload_text_options_reader.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;

// Builds the whole expected answer for a rejected argument, so the cases below spell out just the
// reason. With memUnit, list_songs and "invalid type: null, expected u8" the text is "invalid args
// `memUnit` for command `list_songs`: invalid type: null, expected u8", which error_answer then
// turns into the form the harness returns.
std::string invalid(const char* key, const char* command, const std::string& reason) {
  return error_answer(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

// An absent key is reported as a kind of invalid argument, so command and key appear twice:
// "invalid args `pid` for command `open_device_force`: command open_device_force missing required
// key pid".
std::string missing(const char* key, const char* command) {
  return invalid(key, command, fmt::format("command {} missing required key {}", command, key));
}

// Near misses must be declined: other case, a space at either end, a singular for a plural, and
// the empty name. The second half checks the table itself, since the lookup relies on its names
// being unique.
TEST(CommandDispatch, NamesMustMatchExactly) {
  CommandHarness harness;
  for (const char* name :
       {"List_songs", "list_songs ", " list_songs", "LIST_SONGS", "list_song", "delete_playlist",
        "upload_file", "slug_song", "strip_song", "repair_encoding", "toggle_webdav", ""}) {
    // The quotes in the failure message make a stray space or the empty name visible.
    EXPECT_TRUE(harness.declines(name)) << '"' << name << '"';
  }
  std::set<std::string_view> names;
  for (const auto& command : command_table()) {
    // insert reports false for a name already seen. A duplicate would leave the later entry
    // unreachable, because the lookup stops at the first match.
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    // Both bounds are tight: run_sync has 8 characters and repair_all_songs_encoding has 25. A
    // command with a shorter or longer name needs the bounds changed along with the table.
    EXPECT_GE(command.name.size(), 8u);
    EXPECT_LE(command.name.size(), 25u);
    // Compares addresses, not contents: the lookup must return the table's own entry, which
    // dispatch_command hands on to a task by pointer.
    EXPECT_EQ(find_command(command.name), &command);
  }
}

// Numbers are tried just past their type's range: 256 for u8, 65536 for u16, 4294967296 for u32.
// Just one key is reported, so the order in which a body reads its keys is part of the answer:
// delete_song with {} names fileNo, and names memUnit once fileNo is there. In a tuple a wrong
// element is reported ahead of a short length, as ["1"] shows.
TEST(CommandDispatch, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
  const struct {
    const char* command;
    const char* args;
    std::string answer;
  } cases[] = {
      {"list_songs", R"({"memUnit":256})",
       invalid("memUnit", "list_songs", "invalid value: integer `256`, expected u8")},
      {"list_songs", R"({"memUnit":-1})",
       invalid("memUnit", "list_songs", "invalid value: integer `-1`, expected u8")},
      {"list_songs", R"({"memUnit":1.0})",
       invalid("memUnit", "list_songs", "invalid type: floating point `1.0`, expected u8")},
      {"list_songs", R"({"memUnit":"0"})",
       invalid("memUnit", "list_songs", R"(invalid type: string "0", expected u8)")},
      {"list_songs", R"({"memUnit":null})",
       invalid("memUnit", "list_songs", "invalid type: null, expected u8")},
      {"list_songs", R"({"memUnit":true})",
       invalid("memUnit", "list_songs", "invalid type: boolean `true`, expected u8")},
      {"list_songs", R"({"memUnit":[0]})",
       invalid("memUnit", "list_songs", "invalid type: sequence, expected u8")},
      {"list_songs", "{}", missing("memUnit", "list_songs")},
      {"list_songs", R"({"memunit":0})", missing("memUnit", "list_songs")},
      {"list_songs", "[0]", missing("memUnit", "list_songs")},
      // Text that is no JSON says what is wrong with it, not that a key is missing.
      {"list_songs", "not json",
       invalid("memUnit", "list_songs",
               "arguments are not valid JSON: parse error at line 1, column 2: syntax error while "
               "parsing value - invalid literal; last read: 'no'")},
      {"delete_song", "{}", missing("fileNo", "delete_song")},
      {"delete_song", R"({"fileNo":1})", missing("memUnit", "delete_song")},
      {"get_song_detail", R"({"fileNo":4294967296,"memUnit":0})",
       invalid("fileNo", "get_song_detail", "invalid value: integer `4294967296`, expected u32")},
      {"open_device_force", R"({"vid":65536,"pid":1})",
       invalid("vid", "open_device_force", "invalid value: integer `65536`, expected u16")},
      {"open_device_force", R"({"vid":1})", missing("pid", "open_device_force")},
      {"download_song", R"({"fileNo":1,"memUnit":0,"savePath":5})",
       invalid("savePath", "download_song", "invalid type: integer `5`, expected a string")},
      {"expand_paths", R"({"paths":"a.mp3"})",
       invalid("paths", "expand_paths", R"(invalid type: string "a.mp3", expected a sequence)")},
      {"expand_paths", R"({"paths":["a.mp3",1]})",
       invalid("paths", "expand_paths", "invalid type: integer `1`, expected a string")},
      {"update_tray_tooltip", R"({"transferring":[1,2]})",
       missing("connected", "update_tray_tooltip")},
      {"update_tray_tooltip", R"({"connected":1})",
       invalid("connected", "update_tray_tooltip",
               "invalid type: integer `1`, expected a boolean")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[1]})",
       invalid("transferring", "update_tray_tooltip",
               "invalid length 1, expected a tuple of size 2")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[]})",
       invalid("transferring", "update_tray_tooltip",
               "invalid length 0, expected a tuple of size 2")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[1,2,3]})",
       invalid("transferring", "update_tray_tooltip",
               "invalid length 3, expected fewer elements in array")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":5})",
       invalid("transferring", "update_tray_tooltip",
               "invalid type: integer `5`, expected a tuple of size 2")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":["1"]})",
       invalid("transferring", "update_tray_tooltip", R"(invalid type: string "1", expected u32)")},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[1,-2]})",
       invalid("transferring", "update_tray_tooltip", "invalid value: integer `-2`, expected u32")},
      // Keys nobody reads are ignored; commands without arguments take any payload.
      {"list_songs", R"({"memUnit":0,"extra":1})", error_answer("设备未连接")},
      {"is_connected", R"({"memUnit":"x"})", "false"},
      {"is_connected", "[1,2]", "false"},
      {"list_usb_devices", R"({"vid":-5})", "[]"},
      {"update_tray_tooltip", R"({"connected":true,"transferring":null})", "null"},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[1,2]})", "null"},
  };
  // One harness serves all cases, so they share its device state. The cases that get past their
  // arguments expect "false" or the not-connected error, which holds only while no earlier case
  // has connected a player.
  CommandHarness harness;
  for (const auto& c : cases) {
    const Answer answer = harness.invoke(c.command, c.args);
    EXPECT_EQ(answer.json, c.answer) << c.command << " " << c.args;
    // An argument failure happens before any USB access.
    EXPECT_TRUE(harness.bus().opened().empty());
  }
}

// Arguments that do not parse, or nest deeper than a value may be walked, are refused before
// anything is built from them, with what is wrong and where; commands that read nothing run.
TEST(CommandDispatch, ArgumentsThatAreNoJsonOrNestTooDeepSayWhatIsWrong) {
  // Builds an object whose memUnit is levels - 1 empty arrays inside each other: nested(3) gives
  // {"memUnit":[[]],"later":1}. The result is well-formed JSON at any depth, so a refusal can come
  // only from the depth or the type. `levels` must be at least 1, as 0 would wrap around in the
  // unsigned subtraction.
  const auto nested = [](std::size_t levels) {
    // The argument object is the first level.
    return "{\"memUnit\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') +
           ",\"later\":1}";
  };
  // What follows this prefix in the cases is the JSON parser's own wording with its positions, so
  // a change of parser or of its messages shows up here.
  const std::string not_json = "arguments are not valid JSON: ";
  const std::string too_deep = "arguments nested deeper than 256 levels";
  // The limit is inclusive: 256 levels pass the depth check and fail only because a sequence is no
  // u8, while 257 are refused for depth. An error in the text as a whole is put on the first key
  // the command reads, wherever the bad part stands: the overflowing 2e400 sits in `transferring`,
  // yet the answer names `connected`. is_connected reads no key and so answers as usual.
  const struct {
    const char* command;
    std::string args;
    std::string answer;
  } cases[] = {
      {"list_songs", R"({"memUnit":"\ud800"})",
       invalid("memUnit", "list_songs",
               not_json +
                   "parse error at line 1, column 19: syntax error while parsing value - invalid "
                   "string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
                   "read: '\"\\ud800\"'")},
      {"list_songs", "{\"memUnit\":\"a\xff\"}",
       invalid("memUnit", "list_songs",
               not_json +
                   "parse error at line 1, column 14: syntax error while parsing value - invalid "
                   "string: ill-formed UTF-8 byte; last read: '\"a\xff'")},
      {"list_songs", R"({"memUnit":1e400})",
       invalid("memUnit", "list_songs", not_json + "number overflow parsing '1e400' at byte 16")},
      {"list_songs", R"({"memUnit":0} {})",
       invalid("memUnit", "list_songs",
               not_json + "parse error at line 1, column 15: syntax error while parsing value - "
                          "unexpected '{'; expected end of input")},
      {"list_songs", "",
       invalid("memUnit", "list_songs",
               not_json + "parse error at line 1, column 1: syntax error while parsing "
                          "value - unexpected end of input; expected '[', '{', or a "
                          "literal")},
      {"list_songs", nested(257), invalid("memUnit", "list_songs", too_deep)},
      {"list_songs", nested(100000), invalid("memUnit", "list_songs", too_deep)},
      {"list_songs", nested(256),
       invalid("memUnit", "list_songs", "invalid type: sequence, expected u8")},
      {"add_sync_rule", nested(100000), invalid("localPath", "add_sync_rule", too_deep)},
      {"update_tray_tooltip", R"({"connected":true,"transferring":[1,2e400]})",
       invalid("connected", "update_tray_tooltip",
               not_json + "number overflow parsing '2e400' at byte 41")},
      {"is_connected", nested(100000), "false"},
      {"is_connected", R"({"x":"\ud800"})", "false"},
  };
  CommandHarness harness;
  for (const auto& c : cases) {
    const Answer answer = harness.invoke(c.command, c.args);
    // The arguments are cut to 60 characters in the message because nested(100000) is about
    // 200,000 characters long.
    EXPECT_EQ(answer.json, c.answer) << c.command << " " << c.args.substr(0, 60);
    EXPECT_TRUE(harness.bus().opened().empty());
  }
}

// The options may come as an object read by key or as an array read by position. Keys or trailing
// elements left out keep their defaults, so {} and [] both give the default options. Unknown keys
// are skipped whatever their value, which is why "ApplySlug":"yes" passes, but a known key set to
// null is an error. In [true,false,true] positions 0 and 2 set apply_slug and strip_parentheses; a
// seventh element is refused.
TEST(CommandDispatch, UploadTextOptionsForms) {
  const struct {
    const char* json;
    std::optional<core::UploadTextOptions> options;  // none: an error
    const char* reason;
  } cases[] = {
      {"{}", core::UploadTextOptions{}, ""},
      {R"({"applySlug":true,"other":5})",
       core::UploadTextOptions{.apply_slug = true, .custom_stop_words = {}}, ""},
      {R"({"applySlug":false,"applyStrip":true,"stripParentheses":true,"stripQuotes":false,)"
       R"("stripQualityTags":true,"customStopWords":["live","demo"]})",
       core::UploadTextOptions{.apply_strip = true,
                               .strip_parentheses = true,
                               .strip_quality_tags = true,
                               .custom_stop_words = {"live", "demo"}},
       ""},
      {R"([true,false,true])",
       core::UploadTextOptions{
           .apply_slug = true, .strip_parentheses = true, .custom_stop_words = {}},
       ""},
      {R"([false,false,false,false,true,["x"]])",
       core::UploadTextOptions{.strip_quality_tags = true, .custom_stop_words = {"x"}}, ""},
      {"[]", core::UploadTextOptions{}, ""},
      {R"({"applySlug":null})", std::nullopt, "invalid type: null, expected a boolean"},
      {R"({"ApplySlug":"yes"})", core::UploadTextOptions{}, ""},
      {R"({"customStopWords":"x"})", std::nullopt,
       R"(invalid type: string "x", expected a sequence)"},
      {R"({"customStopWords":["a",2]})", std::nullopt,
       "invalid type: integer `2`, expected a string"},
      {R"([false,false,false,false,false,[],true])", std::nullopt,
       "invalid length 7, expected fewer elements in array"},
      {R"([1])", std::nullopt, "invalid type: integer `1`, expected a boolean"},
      {"true", std::nullopt, "invalid type: boolean `true`, expected struct UploadTextOptions"},
      {"3", std::nullopt, "invalid type: integer `3`, expected struct UploadTextOptions"},
      {R"("x")", std::nullopt, R"(invalid type: string "x", expected struct UploadTextOptions)"},
  };
  for (const auto& c : cases) {
    // The reader is called directly, without a command around it, so the reasons lack the "invalid
    // args" prefix that the dispatch tests expect.
    const auto result = read_upload_text_options(Json::parse(c.json));
    if (c.options) {
      // Must be an ASSERT: the next line dereferences the result, which holds no options after a
      // failure.
      ASSERT_TRUE(result.ok()) << c.json << ": " << result.error().text();
      // The structs are compared whole, so an option set by mistake fails the case as well as one
      // that was missed.
      EXPECT_EQ(*result, *c.options) << c.json;
    } else {
      ASSERT_FALSE(result.ok()) << c.json;
      EXPECT_EQ(result.error().text(), c.reason) << c.json;
    }
  }
}

// Bodies that end abnormally, each after taking the device lock.
core::Result<Json> throws_bad_alloc(CommandContext& context, const CommandArgs&) {
  // The throw leaves this guard to be destroyed by unwinding, the only thing here that can give
  // the lock back.
  const auto guard = context.device_state.lock();
  throw std::bad_alloc();
}
core::Result<Json> throws_runtime_error(CommandContext& context, const CommandArgs&) {
  const auto guard = context.device_state.lock();
  // The exception's own text reaches the answer after "failed: ", whereas bad_alloc is answered
  // with the fixed words "out of memory".
  throw std::runtime_error("boom");
}
core::Result<Json> throws_int(CommandContext& context, const CommandArgs&) {
  const auto guard = context.device_state.lock();
  // An int does not derive from std::exception, so only a catch-all handler can turn it into an
  // answer; with no text to quote, that answer says "unknown error".
  throw 7;
}
core::Result<Json> answers_bad_utf8(CommandContext&, const CommandArgs&) {
  // The body succeeds, and the trouble comes when its answer is written as JSON. The bytes FF and
  // FE never occur in UTF-8, and each is replaced by one U+FFFD (EF BF BD) while the answer stays
  // a success.
  return Json(std::string("bad \xff\xfe text"));
}
core::Result<Json> fails_with_bad_utf8(CommandContext&, const CommandArgs&) {
  // C3 opens a two-byte character whose second byte is absent. Error texts get the same
  // replacement as values, here one U+FFFD at the end.
  return core::CoreError::device("name \xc3");
}

// Runs each body through run_command_task directly, without the task pool, so the answer must have
// arrived by the time the call returns.
TEST(CommandTask, EveryWayOutAnswersOnceAndReleasesTheDeviceLock) {
  const struct {
    CommandSpec command;
    Answer answer;
  } cases[] = {
      {{"throws_bad_alloc", throws_bad_alloc},
       {false, "\"command throws_bad_alloc failed: out of memory\""}},
      {{"throws_runtime_error", throws_runtime_error},
       {false, "\"command throws_runtime_error failed: boom\""}},
      {{"throws_int", throws_int}, {false, "\"command throws_int failed: unknown error\""}},
      {{"answers_bad_utf8", answers_bad_utf8}, {true, "\"bad \xEF\xBF\xBD\xEF\xBF\xBD text\""}},
      {{"fails_with_bad_utf8", fails_with_bad_utf8},
       {false, "\"device error: name \xEF\xBF\xBD\""}},
  };
  testing::RecordingShell shell;
  testing::FakeUsbBus bus;
  DeviceState state;
  StateRegistry states;
  // The context holds references to the objects above, which therefore have to be declared before
  // it and outlive it. All cases share them, so a lock kept by one body would be met by the next.
  CommandContext context{state, shell, bus, states, core::system_clock(), core::real_sleeper()};
  for (const auto& c : cases) {
    std::vector<Answer> answers;
    run_command_task(c.command, context, "{}", [&](bool ok, std::string json) {
      answers.push_back({ok, std::move(json)});
    });
    // Comparing with a one-element vector checks the count together with the content: no answer or
    // a second one fails just as a wrong one does.
    EXPECT_EQ(answers, std::vector{c.answer}) << c.command.name;
    // The lock is free again.
    EXPECT_FALSE(state.lock().connected());
  }
}

// States are looked up by type; the field and command names passed to get serve the error text.
// The type is local to this test, so nothing else can have registered it.
TEST(CommandTask, MissingSharedStateNamesTheFieldAndTheCommand) {
  struct NotRegistered {};
  StateRegistry states;
  const auto state = states.get<NotRegistered>("audioState", "stop_audio");
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error().display(),
            "state not managed for field `audioState` on command `stop_audio`. You must call "
            "`.manage()` before using this command");
  // The same lookup succeeds once an instance is registered, which shows that the failure above
  // came from the absent state and not from the names.
  states.manage(std::make_shared<NotRegistered>());
  EXPECT_TRUE(states.get<NotRegistered>("audioState", "stop_audio").ok());
}

}  // namespace
}  // namespace vexan::desktop
