// The pipe exchange on its own. One source for the native build (over win32compat) and the
// mingw-w64 build that runs under wine (over Windows' named pipes).

#include "pipe_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "test_pipe_server.h"

namespace {

using tarnwick_windows_vpn::kPipeName;
using tarnwick_windows_vpn::kPipeReadFailedReply;
using tarnwick_windows_vpn::kPipeUnavailableReply;
using tarnwick_windows_vpn::PipeExchange;
using tarnwick_windows_vpn::testing::ServerStep;
using tarnwick_windows_vpn::testing::TestPipeServer;

const std::string kStatus = R"({"v":1,"op":"status"})";
const std::string kConnect = R"({"v":1,"op":"connect","session_nonce":"N","client_private_key":"CPK="})";
// Bounds for both write and read, kept at 500 ms so that the cases where no answer comes finish
// quickly.
constexpr tarnwick_windows_vpn::PipeBounds kShort{500, 500};

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
// The requires clause limits this to types with a name member. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the same namespace as the case types.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PipeClientTest : public ::testing::Test {
 protected:
  // Runs once per suite, before its first test. PipeExchangeTest inherits it, so the parameterised
  // suite gets the same preparation.
  static void SetUpTestSuite() { TestPipeServer::prepareEnvironment(); }
};

ServerStep reply(std::string bytes) { return {ServerStep::Kind::Reply, std::move(bytes)}; }
ServerStep silent(ServerStep::Kind kind) {
  ServerStep step;
  step.kind = kind;
  return step;
}

struct ExchangeCase {
  const char* name;
  ServerStep step;
  std::string expected;
};

class PipeExchangeTest : public PipeClientTest, public ::testing::WithParamInterface<ExchangeCase> {};

// The server is started before the clock, so its start-up does not count towards the time limit.
// The last check expects the request to arrive whole even in the cases where the reply fails.
TEST_P(PipeExchangeTest, OneRequestOneReply) {
  const ExchangeCase& c = GetParam();
  auto server = TestPipeServer::start({c.step});
  ASSERT_TRUE(server);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(PipeExchange(kPipeName, kConnect, kShort), c.expected);
  // Ended by the 500 ms bound at the latest (not the 30 s default), with room for a loaded
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  EXPECT_EQ(server->finish(), std::vector<std::string>{kConnect});
}

std::vector<ExchangeCase> exchangeCases() {
  // The text around the padding is 18 bytes before and 2 after, so 65515 letters bring the reply
  // to exactly 65535 bytes. One more byte must give the read-failed reply, not a shortened one. In
  // the NUL case the length 16 is passed explicitly (11 + 1 + 4), because a plain literal would
  // end at the NUL.
  const std::string exact = "{\"ok\":true,\"pad\":\"" + std::string(65535 - 20, 'p') + "\"}";
  return {
      {"answered", reply(R"({"ok":true,"phase":"connected"})"), R"({"ok":true,"phase":"connected"})"},
      {"exactly_65535_bytes", reply(exact), exact},
      {"65536_bytes", reply(exact + "!"), kPipeReadFailedReply},
      {"cut_at_nul", reply(std::string("{\"ok\":true}\0tail", 16)), "{\"ok\":true}"},
      {"closes_without_answering", silent(ServerStep::Kind::Close), kPipeReadFailedReply},
      {"never_answers", silent(ServerStep::Kind::Never), kPipeReadFailedReply},
      // Windows reads a zero-length message as an empty reply; on a SEQPACKET socket it cannot be
      // told from a closed peer and fails the read.
      {"zero_length", reply(""), kWindows ? "" : kPipeReadFailedReply},
  };
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Exchanges, PipeExchangeTest, ::testing::ValuesIn(exchangeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The server takes one step per connection, so the second reply can only be reached by connecting
// again.
TEST_F(PipeClientTest, EachExchangeIsItsOwnConnection) {
  auto server = TestPipeServer::start({reply("{\"ok\":true}"), reply("{\"ok\":false}")});
  ASSERT_TRUE(server);
  EXPECT_EQ(PipeExchange(kPipeName, kStatus, kShort), "{\"ok\":true}");
  EXPECT_EQ(PipeExchange(kPipeName, kConnect, kShort), "{\"ok\":false}");
  EXPECT_EQ(server->finish(), (std::vector<std::string>{kStatus, kConnect}));
}

// Needs kPipeName to be free, so a server from another test must be gone by now. The second name
// is one that no test serves.
TEST_F(PipeClientTest, NoServerIsUnavailable) {
  EXPECT_EQ(PipeExchange(kPipeName, kStatus, kShort), kPipeUnavailableReply);
  EXPECT_EQ(PipeExchange(L"\\\\.\\pipe\\TarnwickVpnNobodyServesThis", kStatus, kShort), kPipeUnavailableReply);
}

TEST_F(PipeClientTest, AnUntrustedServerReceivesNoBytes) {
  std::string why;
  if (!TestPipeServer::canStartUntrusted(&why)) GTEST_SKIP() << why;
  auto server = TestPipeServer::start({reply("{\"ok\":true}")}, /*trusted=*/false);
  ASSERT_TRUE(server);
  // The reply is the same as with no server at all. The single empty entry from finish() tells the
  // two apart: a connection was served, but no request bytes came through it.
  EXPECT_EQ(PipeExchange(kPipeName, kConnect, kShort), kPipeUnavailableReply);
  EXPECT_EQ(server->finish(), std::vector<std::string>{""});
}

TEST(PipeBounds, TheSettingOnlyShortensThem) {
  // A value counts only as plain digits from 1 to 30000 with no sign, space, suffix or leading
  // zero; everything else gives 30000. So "250" gives 250 for both bounds, while "000250" and
  // "45000" give 30000.
  const std::vector<std::pair<std::optional<std::string>, uint32_t>> cases = {
      {std::nullopt, 30000}, {"250", 250},    {"1", 1},          {"29999", 29999}, {"30000", 30000},
      {"45000", 30000},      {"0", 30000},    {"-5", 30000},     {"12ms", 30000},  {"", 30000},
      {" 250", 30000},       {"+250", 30000}, {"000250", 30000}, {"99999", 30000},
  };
  for (const auto& [setting, expected] : cases) {
    const tarnwick_windows_vpn::PipeBounds bounds = tarnwick_windows_vpn::PipeBoundsFromSetting(setting);
    EXPECT_EQ(bounds.readMs, expected) << setting.value_or("unset");
    EXPECT_EQ(bounds.writeMs, expected) << setting.value_or("unset");
  }
}

}  // namespace
