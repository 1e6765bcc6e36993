/*
 * Checks the two steps from a profile answer to a VpnProfile: ProfileResponse reads the JSON,
 * forgiving about lists and numbers but strict about flags, and ProfileMapper then trims,
 * validates and fills in defaults. The tests start from one valid answer and change single fields,
 * so a different outcome can be traced to the change. Rejected answers are compared by their exact
 * message, which also pins the order of the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "mappers/profile_mapper.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// Valid but untidy on purpose: blanks around the ids, address, endpoint and keys show what gets
// trimmed, mtu is a number written as text, and persistent_keepalive is left out so that its
// default shows.
Json validAnswer() {
  return parseJson(R"({"version": "v1", "device_id": " dev ", "node_id": "hk-01", "name": "HK",
    "address": " 10.66.66.20/32 ", "dns": [" 1.1.1.1 ", "  "], "allowed_ips": ["0.0.0.0/0"],
    "endpoint": " 203.0.113.7:51820 ", "server_public_key": " spk ", "client_private_key": " cpk ",
    "client_public_key": "  ", "mtu": "1380", "pre_shared_key": " psk ", "routing_mode": "full",
    "expiry_at": "2026-07-01", "dedicated_ip": false, "line_type": "shared", "reused": null})");
}

VpnProfile map(const Json& answer) { return ProfileMapper::fromResponse(ProfileResponse::fromJson(answer)); }

TEST(ProfileResponseTest, ReadsListsIntegersAndStrictFlags) {
  Json answer = validAnswer();
  // A bare text in place of a list is read as a list of one trimmed item.
  answer["dns"] = "  8.8.8.8 ";
  // Items are turned into text, so 1 becomes "1" and null becomes "null"; the empty item is
  // dropped.
  answer["allowed_ips"] = parseJson(R"([1, "", "10.0.0.0/8", null])");
  // Written with a fraction, 25.0 does not count as an integer and is read as absent.
  answer["persistent_keepalive"] = 25.0;
  const auto r = ProfileResponse::fromJson(answer);
  EXPECT_EQ(r.dns, QStringList{"8.8.8.8"});
  EXPECT_EQ(r.allowedIps, QStringList({"1", "10.0.0.0/8", "null"}));
  EXPECT_FALSE(r.persistentKeepalive.has_value());
  EXPECT_EQ(r.mtu, 1380);
  EXPECT_EQ(r.deviceId, " dev ");  // ids are trimmed by the mapper, not here
  EXPECT_EQ(r.endpoint, "203.0.113.7:51820");

  // A flag may be null, as in the valid answer, but a text throws instead of counting as false.
  answer["reused"] = "yes";
  EXPECT_THROW(ProfileResponse::fromJson(answer), platform::JsonTypeError);
  answer["reused"] = true;
  answer["dedicatedIp"] = 1;
  // With dedicated_ip gone the camel-case key is read, and its number 1 is refused as a flag.
  answer.erase("dedicated_ip");
  EXPECT_THROW(ProfileResponse::fromJson(answer), platform::JsonTypeError);
}

TEST(ProfileMapperTest, MapsAValidAnswer) {
  const VpnProfile p = map(validAnswer());
  EXPECT_EQ(p.deviceId, "dev");
  EXPECT_EQ(p.address, "10.66.66.20/32");
  // The blank entry is dropped, but the one that stays keeps its blanks, as does the pre-shared
  // key below.
  EXPECT_EQ(p.dns, QStringList{" 1.1.1.1 "});
  EXPECT_EQ(p.endpointHost, "203.0.113.7");
  EXPECT_EQ(p.endpointPort, 51820);
  EXPECT_EQ(p.clientPublicKey, QString(""));
  EXPECT_EQ(p.preSharedKey, QStringLiteral(" psk "));
  // The answer has no keepalive, so this is the mapper's default.
  EXPECT_EQ(p.persistentKeepalive, 25);
  // Comparing the text pins the order of the keys as well as their values; endpoint is joined
  // again from host and port.
  EXPECT_EQ(platform::dumpJson(p.toJson()),
            R"({"version":"v1","device_id":"dev","node_id":"hk-01","address":"10.66.66.20/32",)"
            R"("dns":[" 1.1.1.1 "],"allowed_ips":["0.0.0.0/0"],"endpoint":"203.0.113.7:51820",)"
            R"("server_public_key":"spk","client_private_key":"cpk","client_public_key":"",)"
            R"("persistent_keepalive":25,"display_name":"HK","mtu":1380,"pre_shared_key":" psk ",)"
            R"("routing_mode":"full","expiry_at":"2026-07-01","dedicated_ip":false,"line_type":"shared"})");
}

struct Rejection {
  const char* key;
  Json value;
  const char* message;
};

// Readable test names in CTest: the key and the value.
void PrintTo(const Rejection& r, std::ostream* os) {
  // A blank would end the discovered name.
  std::string name = r.key + std::string("=") + platform::dumpJson(r.value);
  std::replace(name.begin(), name.end(), ' ', '_');
  *os << name;
}

class ProfileMapperRejectionTest : public ::testing::TestWithParam<Rejection> {};

TEST_P(ProfileMapperRejectionTest, FirstFailureWins) {
  Json answer = validAnswer();
  const Rejection& r = GetParam();
  // Breaks two fields at once. The table expects the allowed_ips message, which proves that this
  // check comes before the endpoint's; the row's value is not used here.
  if (std::string(r.key) == "allowed_ips+endpoint") {
    answer["allowed_ips"] = Json::array();
    answer["endpoint"] = "no-port";
  } else {
    answer[r.key] = r.value;
  }
  try {
    map(answer);
    FAIL() << "accepted " << r.key;
  } catch (const ProfileMapperException& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
    EXPECT_EQ(e.toText(), QStringLiteral("ProfileMapperException: ") + QString::fromUtf8(r.message));
  }
}

// The endpoint is trimmed before it is judged, so " :51820" is reported without its blank. Ports 0
// and 65536 lie just outside the accepted 1 to 65535, and "+443" is refused for its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileMapperRejectionTest,
    ::testing::Values(Rejection{"device_id", "  ", "deviceId 为空"}, Rejection{"node_id", nullptr, "nodeId 为空"},
                      Rejection{"server_public_key", "", "server_public_key 为空"},
                      Rejection{"client_private_key", " ", "client_private_key 为空"},
                      Rejection{"endpoint", "", "endpoint 为空"}, Rejection{"address", "", "address 为空"},
                      Rejection{"address", "10.0.0.1", "address 格式非法（需类似 10.66.66.20/32）: 10.0.0.1"},
                      Rejection{"address", "10.0.0.1/123", "address 格式非法（需类似 10.66.66.20/32）: 10.0.0.1/123"},
                      Rejection{"address", "1.2.3.4.5/32", "address 格式非法（需类似 10.66.66.20/32）: 1.2.3.4.5/32"},
                      Rejection{"allowed_ips", Json::array({" ", ""}), "allowed_ips 至少一项"},
                      Rejection{"allowed_ips+endpoint", nullptr, "allowed_ips 至少一项"},
                      Rejection{"endpoint", ":51820", "endpoint 需为 host:port，实际: :51820"},
                      Rejection{"endpoint", "10.0.0.1:", "endpoint 需为 host:port，实际: 10.0.0.1:"},
                      Rejection{"endpoint", " :51820", "endpoint 需为 host:port，实际: :51820"},
                      Rejection{"endpoint", "h:0", "endpoint port 非法: 0"},
                      Rejection{"endpoint", "h:65536", "endpoint port 非法: 65536"},
                      Rejection{"endpoint", "h:+443", "endpoint port 非法: +443"},
                      Rejection{"endpoint", "h:abc", "endpoint port 非法: abc"}));

TEST(ProfileMapperTest, Accepts) {
  Json answer = validAnswer();
  answer["endpoint"] = "h:65535";
  EXPECT_EQ(map(answer).endpointPort, 65535);
  // Host and port are each trimmed after the split at the colon.
  answer["endpoint"] = "h : 1";
  EXPECT_EQ(map(answer).endpointHost, "h");
  EXPECT_EQ(map(answer).endpointPort, 1);
  // The split is at the last colon, so an IPv6 host stays whole and keeps its brackets.
  answer["endpoint"] = "[::1]:51820";
  EXPECT_EQ(map(answer).endpointHost, "[::1]");
  // The address is checked for its shape only; the size of its numbers is not looked at.
  answer["address"] = "999.1.1.1/32";
  EXPECT_EQ(map(answer).address, "999.1.1.1/32");
  // A list with nothing but blanks counts as empty and gets the default server.
  answer["dns"] = Json::array({"  ", ""});
  EXPECT_EQ(map(answer).dns, QStringList{ProfileMapper::defaultDns()});
  // An explicit 0 is a value and is not replaced by the default 25.
  answer["persistent_keepalive"] = 0;
  EXPECT_EQ(map(answer).persistentKeepalive, 0);
  EXPECT_FALSE(ProfileMapper::defaultDns().isEmpty());
}

}  // namespace
}  // namespace brisvale
