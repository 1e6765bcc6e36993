// The account client against the backend simulator over real HTTPS: how each kind of error
// answer of the account endpoints arrives in MembershipApiException, and the plan list.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "account_api_test_support.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "services/backend_client_options.h"
#include "services/membership_api_service.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace brisvale {
namespace {

using devstack::AccountArea;
using platform::Json;
using platform::waitForTask;

const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);
// The two users play different parts: Alice signs in wherever a row just needs a working session,
// while Bob is used for the device limit.
const QString kBob = QString::fromLatin1(AccountArea::kBobEmail);

// The account client, its credential store and the simulator are built anew for each test, so
// server state changed by one test is not seen by the next. Within ErrorMappingTable the rows
// share one fixture.
class MembershipApiSimulatorTest : public ::testing::Test {
 public:  // the rows of the table arrange through it
  // The members are ready before this body runs, so api already holds the simulator's origin when
  // the account area is added. The simulator takes ownership of the area, and account only points
  // to it, so it must not outlive sim.
  MembershipApiSimulatorTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    account = &sim.addArea(std::make_unique<AccountArea>());
  }

  // Signs in as the user on this device and stores the credential.
  void signIn(const QString& email, const char* password, const QString& deviceId = QStringLiteral("pc-1")) {
    // The login call only returns the token; storing it is what signs the device in. api was built
    // on credentials.tokens, so its later calls use what is stored here. A failed login throws out
    // of this helper.
    credentials.signIn(waitForTask(api.login(email, deviceId, std::nullopt, QString::fromLatin1(password))).token);
  }

  // The order of these members matters: api is initialised from both sim and credentials, so it
  // has to come after them, and it is destroyed before them.
  devstack::BackendSimulator sim;
  AccountArea* account = nullptr;
  testing::MemoryCredentials credentials;
  MembershipApiService api{credentials.tokens, backendClientOptions(sim.origin(), sim.clientConfiguration())};
};

// The trailing fields have defaults that mean "not in the answer". The wrong password row stops
// after 401, so it also demands no retry time, no next allowed time and no unbind count.
struct ErrorRow {
  const char* name;
  // Runs right before the call, after the loop's resets. It gets the whole fixture because rows
  // touch the simulator, the account area and the credentials.
  std::function<void(MembershipApiSimulatorTest&)> arrange;
  std::function<QCoro::Task<void>(MembershipApiService&)> call;
  // Compared as a prefix, so an empty text here accepts any wording.
  QString message;
  // An empty optional is a demand too: the exception must then carry no code, and likewise no
  // status below.
  std::optional<QString> code;
  std::optional<int> status;
  bool retryAfter = false;  // present and positive
  // Only the presence of the time is checked, not its value.
  bool nextAllowedAt = false;
  std::optional<qint64> remainingUnbindCount;
};

// Each row starts from a reset state, provokes one error and compares every field of the
// exception. A new kind of error answer needs a row here, not a test of its own.
TEST_F(MembershipApiSimulatorTest, ErrorMappingTable) {
  // Captures nothing, so the coroutine does not depend on the lifetime of the closure. It drops
  // the result of the call, because rows with different result types must fit one function type.
  const auto me = [](MembershipApiService& api) -> QCoro::Task<void> { co_await api.me(); };
  const ErrorRow rows[] = {
      {"wrong password", [](auto&) {},
       [](MembershipApiService& api) -> QCoro::Task<void> {
         // The account exists and only the password is wrong; this login never reaches the
         // credential store.
         co_await api.login(QString::fromLatin1(AccountArea::kAliceEmail), QString(), std::nullopt,
                            QStringLiteral("x"));
       },
       "账号或密码不正确", QStringLiteral("err_invalid_credentials"), 401},
      {"device limit", [](auto& t) { t.signIn(kBob, AccountArea::kBobPassword, QStringLiteral("bob-pc")); },
       [](MembershipApiService& api) -> QCoro::Task<void> {
         // The same correct password has just worked from bob-pc, so the refusal comes from the
         // second device and not from the login data.
         co_await api.login(QString::fromLatin1(AccountArea::kBobEmail), QStringLiteral("bob-laptop"), std::nullopt,
                            QString::fromLatin1(AccountArea::kBobPassword));
       },
       "设备数量已达上限", QStringLiteral("err_device_limit_reached"), 403},
      {"code cool-down",
       [](auto& t) { (void)waitForTask(t.api.requestRegisterEmailCode(QString(), QStringLiteral("c@example.com"))); },
       [](MembershipApiService& api) -> QCoro::Task<void> {
         // Differs from the arranged request only in the capital C. The 429 therefore shows that
         // the cool-down treats both spellings as one address.
         co_await api.requestRegisterEmailCode(QString(), QStringLiteral("C@example.com"));
       },
       "请求过于频繁", QStringLiteral("err_email_rate_limited"), 429, true, true},
      {"no unbinds left",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // The loop does not put this count back. No later row deletes a device, so the zero does
         // no harm there; a new row that unbinds has to set its own count.
         t.account->user(kAlice)->remainingUnbinds = 0;
       },
       [](MembershipApiService& api) -> QCoro::Task<void> {
         // The id comes from the server's own list, so the row does not depend on how ids are
         // formed. front() needs a non-empty list, which is why the row lists the devices of a
         // user who has signed in.
         const DeviceListResult list = co_await api.devices(QStringLiteral("pc-1"));
         co_await api.deleteDevice(list.devices.front().id);
       },
       "解绑过于频繁", QStringLiteral("err_device_unbind_cooldown"), 429, false, true, 0},
      {"revoked session",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // The token stays in the credential store and is still sent; only the server has stopped
         // accepting it. The next row reaches the same answer with a token the server never
         // issued.
         t.account->revokeSessions(kAlice);
       },
       me, "登录已失效", QStringLiteral("err_invalid_token"), 401},
      {"unknown credential", [](auto& t) { t.credentials.signIn(QStringLiteral("forged")); }, me, "登录已失效",
       QStringLiteral("err_invalid_token"), 401},
      {"scripted maintenance with retry",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // The fault is set after the sign-in and only for the named endpoint, so the login itself
         // is not affected. The retry time is sent as the text "120", which the client has to read
         // as a positive number.
         t.sim.failNext(QStringLiteral("me"),
                        devstack::accountError(503, QStringLiteral("err_maintenance"), QStringLiteral("维护中"),
                                               Json{{"retry_after", "120"}}));
       },
       me, "维护中", QStringLiteral("err_maintenance"), 503, true},
      {"scripted code only",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // The answer has a code but no message, so the client has to use the code as the message.
         t.sim.failNext(QStringLiteral("invite_profile"),
                        platform::testing::TestResponse::json(400, Json{{"code", "err_invite_closed"}}));
       },
       [](MembershipApiService& api) -> QCoro::Task<void> { co_await api.getInviteProfile(); }, "err_invite_closed",
       QStringLiteral("err_invite_closed"), 400},
      {"scripted plain-text failure",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // The body gives the client no code to read. The message is then built from the status,
         // and the code stays empty.
         t.sim.failNext(QStringLiteral("devices"), devstack::serverError(502));
       },
       [](MembershipApiService& api) -> QCoro::Task<void> { co_await api.devices(QString()); }, "HTTP 502",
       std::nullopt, 502},
      {"scripted connection drop",
       [](auto& t) {
         t.signIn(kAlice, AccountArea::kAlicePassword);
         // No answer arrives at all, so there is neither a status nor a code. The wording of the
         // message is left open, and only its being non-empty is checked.
         t.sim.setFault(QStringLiteral("me"), devstack::closeWithoutAnswer());
       },
       me, "", std::nullopt, std::nullopt},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Faults, code cool-downs and the stored credential are reset before each row, so that one
    // row's setup does not decide the next row's result. Other server data, such as users and
    // devices, carries over.
    sim.clearFaults();
    account->resetCodeCooldowns();
    credentials.signOut();
    // Stands outside the try block: an error during the setup fails the test instead of passing
    // for the expected one.
    row.arrange(*this);
    try {
      waitForTask(row.call(api));
      // Does not stop the test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const MembershipApiException& e) {
      EXPECT_TRUE(e.message().startsWith(row.message)) << e.message().toStdString();
      // Needed because every text starts with an empty one: without this check the connection drop
      // row would accept an exception with no message.
      EXPECT_FALSE(e.message().isEmpty());
      EXPECT_EQ(e.code(), row.code);
      EXPECT_EQ(e.statusCode(), row.status);
      // Presence and sign are folded into one flag. A row with false therefore accepts a missing
      // retry time and also one of zero.
      EXPECT_EQ(e.retryAfter().has_value() && *e.retryAfter() > 0, row.retryAfter);
      EXPECT_EQ(e.nextAllowedAt().has_value(), row.nextAllowedAt);
      // Zero and absent are different here: the row without unbinds left must report 0, the others
      // nothing.
      EXPECT_EQ(e.remainingUnbindCount(), row.remainingUnbindCount);
    }
  }
}

// The billing endpoint is asked first and the older membership endpoint only steps in when billing
// is not available. dataSource tells which of them answered.
TEST_F(MembershipApiSimulatorTest, MembershipFallsBackToTheOlderAnswer) {
  signIn(kAlice, AccountArea::kAlicePassword);
  EXPECT_EQ(waitForTask(api.membership()).dataSource, MembershipDataSource::billing);
  account->setBillingAvailable(false);
  const MembershipInfo legacy = waitForTask(api.membership());
  EXPECT_EQ(legacy.dataSource, MembershipDataSource::legacy);
  EXPECT_EQ(legacy.status, MembershipStatus::active);
  EXPECT_EQ(legacy.planName, "月卡");
  EXPECT_EQ(legacy.deviceLimit, 3);

  account->revokeSessions(kAlice);  // a 401 is passed on, the older answer is not asked
  // Read after the fallback above has already asked the older endpoint, so the count is compared
  // with itself and not with zero.
  const int legacyHits = sim.hits(QStringLiteral("membership"));
  // Billing has to be back, so that the refusal comes from the revoked session and not from the
  // missing endpoint.
  account->setBillingAvailable(true);
  EXPECT_THROW(waitForTask(api.membership()), MembershipApiException);
  EXPECT_EQ(sim.hits(QStringLiteral("membership")), legacyHits);
}

TEST_F(MembershipApiSimulatorTest, PlansAndInvitations) {
  // Asked before anyone signs in: the plan list needs no credential.
  const QList<PlanInfo> plans = waitForTask(api.storeProducts());
  QStringList codes;
  for (const PlanInfo& plan : plans) codes.append(plan.productCode);
  // Compares the order as well as the content; the indexes below rely on it.
  EXPECT_EQ(codes, (QStringList{"public_7d", "public_1m", "public_3m"}));
  EXPECT_EQ(plans[1].priceLabel(), "$9.99");
  EXPECT_TRUE(plans[1].isRecommended);
  EXPECT_TRUE(plans[1].cryptoGateway.has_value());
  EXPECT_EQ(plans[2].priceCents, 2399);

  signIn(kAlice, AccountArea::kAlicePassword);
  const InviteProfile profile = waitForTask(api.getInviteProfile());
  EXPECT_EQ(profile.inviteCode, "ALICE01");
  EXPECT_TRUE(profile.pointsEnabled);
  EXPECT_EQ(profile.rewardRules.firstConnectInviterPoints, 10);
  const InviteChildrenList first = waitForTask(api.getInviteChildren(0));
  EXPECT_EQ(first.total, 2);
  // Stops the test here if the size is wrong, since the next line reads the second item.
  ASSERT_EQ(first.items.size(), 2);
  // A child who has not connected yet has no time, which must arrive as an empty optional.
  EXPECT_EQ(first.items[1].firstConnectAt, std::nullopt);
  // Both children came with argument 0, so nothing is left at 2. The end of the list is an empty
  // answer, not an error.
  EXPECT_TRUE(waitForTask(api.getInviteChildren(2)).items.isEmpty());
  EXPECT_EQ(waitForTask(api.getInviteRewards()).items.size(), 2);
}

}  // namespace
}  // namespace brisvale
