/*
 * Pins down which messages the bridge parser accepts, the exact error text for those it refuses,
 * and the encoding of replies. The tests call the free functions directly on literal text, so they
 * need neither a web view nor any setup. Accepted "args" are compared byte for byte, because the
 * parser must not normalise them.
 */
#include "shell/bridge_protocol.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

using nlohmann::json;

TEST(BridgeProtocol, ReadsTheOpOfAWellFormedCall) {
  const auto parsed = parse_bridge_request(R"({"op":"invoke","cmd":"list_songs","args":{}})");
  ASSERT_TRUE(parsed.request);
  EXPECT_EQ(parsed.request->op, "invoke");
  EXPECT_EQ(string_field(parsed.request->message, "cmd"), "list_songs");
}

TEST(BridgeProtocol, RejectsMalformedCallsWithAReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The first two are broken text, the next two are valid JSON of another type than object, and
  // the last two are objects whose op is missing or not a string.
  const Case cases[] = {
      {"", "bridge message is not JSON"},
      {"{\"op\":", "bridge message is not JSON"},
      {"[1,2]", "bridge message is not an object"},
      {"\"invoke\"", "bridge message is not an object"},
      {"{}", "bridge message has no op"},
      {"{\"op\":7}", "bridge message has no op"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_bridge_request(c.text);
    EXPECT_FALSE(parsed.request) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(BridgeProtocol, ArgumentsGoOnAsThePageWroteThem) {
  // The member after the brackets makes the splitter find its way out of 100000 levels and go on,
  // not just stop at the innermost one.
  const std::string deep =
      "{\"memUnit\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"later\":1}";
  // What the command layer refuses must reach it as it was sent: a key named twice (which a
  // parse would keep once), text that is no JSON, a nesting that a copy could not survive.
  for (const std::string& args :
       {std::string(R"({"items":[{"fileNo":1,"fileNo":2,"memUnit":0,"title":"a"}]})"),
        std::string(R"({ "memUnit" : "\ud800" })"), std::string(R"({"memUnit":1e400})"),
        std::string(R"({"memUnit":nope})"), std::string("[1, 2]"), std::string("\"text\""), deep}) {
    // The text is joined by hand, since building it with a JSON library would already drop the
    // doubled key or refuse the broken values.
    const auto parsed =
        parse_bridge_request(R"({"op":"invoke","cmd":"preview_slug","args":)" + args + "}");
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->op, "invoke");
    EXPECT_EQ(string_field(parsed.request->message, "cmd"), "preview_slug");
    ASSERT_TRUE(parsed.request->args);
    EXPECT_EQ(*parsed.request->args, args);
    EXPECT_FALSE(parsed.request->message.contains("args"));
  }
  const auto without = parse_bridge_request(R"({"op":"invoke","cmd":"is_connected"})");
  ASSERT_TRUE(without.request);
  EXPECT_FALSE(without.request->args);
}

TEST(BridgeProtocol, RefusesAFieldNamedTwiceAndOtherFieldsNestedTooDeep) {
  // Puts the given number of arrays inside each other: nested(2) ends in "options":[[]]}. The
  // outer object is not counted, so 257 is the first number to be refused.
  const auto nested = [](std::size_t levels) {
    return R"({"op":"dialog.open","options":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}";
  };
  // The third case hides the doubled name behind an escape. The lone surrogate and the bare word
  // nope are refused here because they stand in "cmd"; the test above lets both pass inside
  // "args".
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {R"({"op":"invoke","cmd":"a","op":"invoke"})", "bridge message names the field op twice"},
      {R"({"op":"invoke","args":{},"args":{}})", "bridge message names the field args twice"},
      {R"({"op":"invoke","\u0063md":"a","cmd":"b"})", "bridge message names the field cmd twice"},
      {nested(257), "bridge message field options is nested deeper than 256 levels"},
      {nested(100000), "bridge message field options is nested deeper than 256 levels"},
      {R"({"op":"invoke","cmd":"\ud800"})", "bridge message is not JSON"},
      {R"({"op":"invoke","cmd":nope})", "bridge message is not JSON"},
      {R"({"op":"invoke","args":{}} trailing)", "bridge message is not JSON"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_bridge_request(c.text);
    // Only the start is printed, as one of these texts holds 200000 brackets.
    EXPECT_FALSE(parsed.request) << c.text.substr(0, 80);
    EXPECT_EQ(parsed.error, c.error) << c.text.substr(0, 80);
  }
  // The limit itself is still allowed: a depth of 256 is not greater than 256.
  const auto deepest = parse_bridge_request(nested(256));
  ASSERT_TRUE(deepest.request) << deepest.error;
  EXPECT_EQ(deepest.request->op, "dialog.open");
}

TEST(BridgeProtocol, RepliesCarryValuesAndErrorsAsJsonText) {
  // The command layer's value text travels as a string, so nothing of it is read as script.
  EXPECT_EQ(bridge_reply(true, R"({"connected":true})"), R"([true,"{\"connected\":true}"])");
  // The null is the four-letter text inside a string, not a bare null in the array.
  EXPECT_EQ(bridge_value_reply(nullptr), R"([true,"null"])");
  EXPECT_EQ(bridge_error_reply("设备未连接"), R"([false,"\"设备未连接\""])");
  const std::string hostile = "</script><script>alert(1)</script>\"";
  // Reads the reply as the page does: the first parse gives the array, the second turns its text
  // back into the original string with the quote intact.
  const json reply = json::parse(bridge_error_reply(hostile));
  EXPECT_EQ(json::parse(reply[1].get<std::string>()).get<std::string>(), hostile);
}

TEST(BridgeProtocol, TextThatIsNotUtf8IsReplacedNotThrown) {
  // The bytes ff and fe never occur in UTF-8, and a strict JSON writer would throw on them. The
  // reply has to remain parseable and keep the readable part.
  const std::string broken = "bad \xff\xfe text";
  const json reply = json::parse(bridge_error_reply(broken));
  EXPECT_FALSE(reply[0].get<bool>());
  EXPECT_NE(reply[1].get<std::string>().find("bad"), std::string::npos);
}

TEST(BridgeProtocol, FieldsOfTheWrongTypeFallBack) {
  // The number and the string stand where another type is asked for: "yes" must not count as true.
  const json message = {{"text", 5}, {"multiple", "yes"}, {"edge", "ne"}, {"flag", true}};
  EXPECT_EQ(string_field(message, "text", "none"), "none");
  EXPECT_EQ(string_field(message, "edge"), "ne");
  EXPECT_FALSE(bool_field(message, "multiple"));
  EXPECT_TRUE(bool_field(message, "flag"));
  // With true as the fallback, this shows that an absent field gives the caller's value and not a
  // fixed false.
  EXPECT_TRUE(bool_field(message, "absent", true));
}

}  // namespace
}  // namespace vexan::shell
