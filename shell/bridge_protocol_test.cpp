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

TEST(BridgeProtocol, RepliesCarryValuesAndErrorsAsJsonText) {
  // The command layer's value text travels as a string, so nothing of it is read as script.
  EXPECT_EQ(bridge_reply(true, R"({"connected":true})"), R"([true,"{\"connected\":true}"])");
  EXPECT_EQ(bridge_value_reply(nullptr), R"([true,"null"])");
  EXPECT_EQ(bridge_error_reply("设备未连接"), R"([false,"\"设备未连接\""])");
  const std::string hostile = "</script><script>alert(1)</script>\"";
  const json reply = json::parse(bridge_error_reply(hostile));
  EXPECT_EQ(json::parse(reply[1].get<std::string>()).get<std::string>(), hostile);
}

TEST(BridgeProtocol, TextThatIsNotUtf8IsReplacedNotThrown) {
  const std::string broken = "bad \xff\xfe text";
  const json reply = json::parse(bridge_error_reply(broken));
  EXPECT_FALSE(reply[0].get<bool>());
  EXPECT_NE(reply[1].get<std::string>().find("bad"), std::string::npos);
}

TEST(BridgeProtocol, FieldsOfTheWrongTypeFallBack) {
  const json message = {{"text", 5}, {"multiple", "yes"}, {"edge", "ne"}, {"flag", true}};
  EXPECT_EQ(string_field(message, "text", "none"), "none");
  EXPECT_EQ(string_field(message, "edge"), "ne");
  EXPECT_FALSE(bool_field(message, "multiple"));
  EXPECT_TRUE(bool_field(message, "flag"));
  EXPECT_TRUE(bool_field(message, "absent", true));
}

}  // namespace
}  // namespace vexan::shell
