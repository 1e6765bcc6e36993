// The application side of the plug-in package: the reply mapping, the value conversion and what
// the standard codec makes of the connect arguments.

#include <gtest/gtest.h>

#include "platform/async/wait_for.h"
#include "platform/embedding/channel_error.h"
#include "platform/embedding/standard_codec.h"
#include "tarnwick_windows_vpn/src/encodable_json.h"
#include "tarnwick_windows_vpn/src/method_channel_tarnwick_windows_vpn.h"

namespace tarnwick_windows_vpn {
namespace {

using platform::ChannelError;
using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::Json;

// One row of the reply table: what the plug-in answers and what mapReply() has to make of it. The
// name also becomes the suffix of the generated test, so it must be unique and hold only letters,
// digits and underscores.
struct MapCase {
  const char* name;
  EncodableValue reply;
  std::string expected;  // compact JSON; empty: invalid_response
};

// gtest finds this through the argument's namespace and shows the case by name; without it a
// failure would print the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class MapReplyTest : public ::testing::TestWithParam<MapCase> {};

// Runs one row. The result is compared as dumped text, so the order of members counts as well: in
// "plugin_map", plugin_stage has to come after the entries of the reply.
TEST_P(MapReplyTest, MapsCopiesAndNormalises) {
  const MapCase& c = GetParam();
  if (c.expected.empty()) {
    try {
      MethodChannelTarnwickWindowsVpn::mapReply(c.reply);
      // Reached only when mapReply() returns normally; an exception of another type passes the
      // catch below and fails the test through gtest.
      ADD_FAILURE() << "no error";
    } catch (const ChannelError& error) {
      EXPECT_EQ(error.code(), "invalid_response");
      EXPECT_TRUE(error.message().startsWith("Expected map, got ")) << error.message().toStdString();
    }
    return;
  }
  EXPECT_EQ(platform::dumpJson(MethodChannelTarnwickWindowsVpn::mapReply(c.reply)), c.expected);
}

// In "tunnel_running_normalised" the text "true" is not a boolean and becomes false, while the
// nested 1 stays because only the top level is normalised. In "odd_keys_and_values" the key 7
// turns into "7" and the stray byte into U+FFFD. The last three rows have an empty expectation,
// which selects the error branch of the test.
INSTANTIATE_TEST_SUITE_P(
    Replies, MapReplyTest,
    ::testing::Values(
        MapCase{"null_is_empty", EncodableValue(), "{}"},
        MapCase{
            "plugin_map",
            EncodableMap{{"raw", "{\"ok\":true,\"phase\":\"connected\"}"}, {"ok", true}, {"phase", "connected"}},
            R"({"raw":"{\"ok\":true,\"phase\":\"connected\"}","ok":true,"phase":"connected","plugin_stage":"connected"})"},
        MapCase{"null_phase_has_no_stage", EncodableMap{{"phase", nullptr}, {"ok", false}},
                R"({"phase":null,"ok":false})"},
        MapCase{"tunnel_running_normalised",
                EncodableMap{{"tunnel_running", "true"}, {"a", EncodableMap{{"tunnel_running", 1}}}},
                R"({"tunnel_running":false,"a":{"tunnel_running":1}})"},
        MapCase{"tunnel_running_true", EncodableMap{{"tunnel_running", true}}, R"({"tunnel_running":true})"},
        MapCase{"odd_keys_and_values",
                EncodableMap{{7, "seven"},
                             {"bytes", std::vector<uint8_t>{1, 2}},
                             {"big", EncodableValue::int64(5000000000)},
                             {"half", 0.5},
                             {"bad", std::string("a\xff")}},
                R"({"7":"seven","bytes":[1,2],"big":5000000000,"half":0.5,"bad":"a�"})"},
        MapCase{"text", EncodableValue("ok"), ""}, MapCase{"list", EncodableList{1}, ""},
        MapCase{"number", EncodableValue(3), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends the arguments through the codec's encoder and decoder, so the checks see what a receiver
// gets from the bytes and not what was put in.
TEST(EncodableJson, ConnectArgumentsTravelAsThePluginReadsThem) {
  // The nested object has "z" before "a" on purpose of the order check: a container that sorts its
  // keys would give them back the other way round.
  const Json profile = Json::parse(R"({"node_id":"n","dns":["a","b"],"endpoint_port":51820,"mtu":1420,
    "persistent_keepalive":25,"big":5000000000,"empty":[],"nested":{"z":1,"a":2}})");
  // Built in the order connect() uses, the nonce first and then the profile.
  EncodableMap arguments;
  arguments.append("session_nonce", "N");
  arguments.append("profile", encodableFromJson(profile));
  const auto& codec = platform::StandardMethodCodec::instance();
  const std::vector<uint8_t> bytes = codec.encodeMethodCall(platform::MethodCall("connect", EncodableValue(arguments)));
  const std::optional<platform::MethodCall> decoded = codec.decodeMethodCall(bytes.data(), bytes.size());
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(decoded.has_value());
  using namespace std::string_view_literals;
  const EncodableMap* map = decoded->arguments().map()->find("profile"sv)->map();
  ASSERT_NE(map, nullptr);
  const EncodableValue* port = map->find("endpoint_port"sv);
  // The stored type is checked apart from the value, since the same number held as int64 would not
  // be what the plug-in reads.
  EXPECT_TRUE(port->is<int32_t>());
  EXPECT_EQ(port->get<int32_t>(), 51820);
  // 5000000000 does not fit in 32 bits, so it has to arrive as int64.
  EXPECT_TRUE(map->find("big"sv)->is<int64_t>());
  EXPECT_EQ(*map->find("dns"sv), EncodableValue(EncodableList{"a", "b"}));
  // Entries keep their order, nested ones too.
  std::vector<std::string> keys;
  // string() gives null for a key that is not a text; the dereference relies on this profile
  // having text keys throughout.
  for (const auto& [key, value] : *map) keys.push_back(*key.string());
  EXPECT_EQ(keys, (std::vector<std::string>{"node_id", "dns", "endpoint_port", "mtu", "persistent_keepalive", "big",
                                            "empty", "nested"}));
  // Converting the decoded arguments back has to give the profile's own JSON under "profile", with
  // the empty list still [] and the nested order unchanged.
  EXPECT_EQ(platform::dumpJson(jsonFromEncodable(decoded->arguments())),
            R"({"session_nonce":"N","profile":{"node_id":"n","dns":["a","b"],"endpoint_port":51820,"mtu":1420,)"
            R"("persistent_keepalive":25,"big":5000000000,"empty":[],"nested":{"z":1,"a":2}}})");
}

TEST(MethodChannelClient, WithoutAMessengerCallsFailAsWithNoPlugin) {
  // Clearing the default after construction still counts, because this client looks it up at each
  // call.
  MethodChannelTarnwickWindowsVpn client;  // no messenger given and none set
  TarnwickWindowsVpnPlatform::setDefaultMessenger(nullptr);
  try {
    // The error is raised in invoke(), passes through the await in status() and comes out where
    // the task is waited for.
    platform::waitForTask(client.status(), std::chrono::seconds(5));
    ADD_FAILURE() << "no error";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.kind(), ChannelError::Kind::noHandler);
  }
}

}  // namespace
}  // namespace tarnwick_windows_vpn
