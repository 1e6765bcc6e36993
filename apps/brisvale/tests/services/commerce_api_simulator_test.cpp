// The commerce client against the backend simulator over real HTTPS: the four calls with their
// headers and bodies, how refusals and transport failures become CommerceApiException, and the
// answers of the wrong shape (format errors, type errors and the client's own texts).

#include <gtest/gtest.h>

#include <QUuid>

#include <memory>

#include "account_api_test_support.h"
#include "config/app_release_metadata.h"
#include "l10n/app_localizations.h"
#include "pages/plans/commerce_api_user_message.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/http/testing/gtest_support.h"
#include "qt_printers.h"
#include "services/backend_client_options.h"
#include "services/commerce_api_service.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/commerce_area.h"

namespace brisvale {
namespace {

using devstack::CommerceArea;
using platform::Json;
using platform::waitForTask;
using platform::testing::TestResponse;
using namespace Qt::Literals::StringLiterals;

// Builds an answer from raw bytes, so tests can send bodies with a wrong shape or odd field types
// under a JSON content type.
TestResponse jsonAnswer(int status, const QByteArray& body) {
  return TestResponse::text(status, body, "application/json");
}

// Sets up a signed-in client against a fresh simulator for each test. The token is registered with
// the simulator and also placed in the client's credentials; without both halves the order calls
// would be refused with 401.
class CommerceApiSimulatorTest : public ::testing::Test {
 protected:
  CommerceApiSimulatorTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    commerce = &sim.addArea(std::make_unique<CommerceArea>());
    sim.state().acceptToken(u"good-token"_s);
    credentials.signIn(u"good-token"_s);
  }

  // Runs an order call that is expected to fail and hands back its error for inspection. Another
  // exception type is not caught here and fails the test by itself. If the call succeeds, the
  // failure is recorded and an empty error is returned, so the caller's checks can still run.
  CommerceApiException commerceFailure(QCoro::Task<CommerceOrder> task) {
    try {
      waitForTask(std::move(task));
    } catch (const CommerceApiException& error) {
      return error;
    }
    ADD_FAILURE() << "no CommerceApiException";
    return CommerceApiException(QString());
  }

  // Members are built in this order, and api needs both sim, for its origin and client
  // configuration, and credentials, for its tokens. Moving api up would read members that do not
  // exist yet.
  devstack::BackendSimulator sim;
  CommerceArea* commerce = nullptr;
  testing::MemoryCredentials credentials;
  CommerceApiService api{readDistributionPolicy(), credentials.tokens,
                         backendClientOptions(sim.origin(), sim.clientConfiguration())};
};

TEST_F(CommerceApiSimulatorTest, OrderCarriesReleaseHeadersAndCredential) {
  const CommerceOrder order = waitForTask(api.getOrder(CommerceArea::kInvoiceOrder));
  EXPECT_EQ(order.orderId, CommerceArea::kInvoiceOrder);
  EXPECT_EQ(order.productCode, u"public_3m"_s);
  EXPECT_EQ(order.amountCents, 2399);
  EXPECT_EQ(order.status, u"pending_payment"_s);
  EXPECT_FALSE(order.isManualUsdtProvider());

  const auto& request = sim.requests().last();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/commerce/orders/7001");
  // Keeps the received header names in the order they came and drops those not in the expected
  // list, such as the ones the transport adds. Comparing the lists then checks order and
  // repetition as well as presence: a second Accept header would fail the test.
  QList<QByteArray> names;
  for (const auto& [name, value] : request.headers) names.append(name.toLower());
  QList<QByteArray> expected{"accept", "content-type"};
  for (const auto& [name, value] : AppReleaseMetadata::instance()->apiHeaders()) {
    expected.append(name.toUtf8().toLower());
    EXPECT_EQ(request.header(name.toUtf8()), value.toUtf8());
  }
  expected.append("authorization");
  names.removeIf([&](const QByteArray& n) { return !expected.contains(n); });
  EXPECT_EQ(names, expected);
  EXPECT_EQ(request.header("Authorization"), "Bearer good-token");
}

TEST_F(CommerceApiSimulatorTest, WithoutCredentialTheRequestIsSentAndRefused) {
  credentials.signOut();
  const CommerceApiException error = commerceFailure(api.getOrder(CommerceArea::kInvoiceOrder));
  EXPECT_EQ(error.code(), u"err_auth_required"_s);
  EXPECT_EQ(error.statusCode(), 401);
  // The request still reaches the backend without a credential, but the header is left out
  // altogether rather than sent empty.
  EXPECT_FALSE(sim.requests().last().header("Authorization").has_value());
}

TEST_F(CommerceApiSimulatorTest, CryptoCheckoutSendsAFreshKeyEachTime) {
  const CommerceCryptoCheckoutResult invoice = waitForTask(api.createCryptoCheckout(CommerceArea::kInvoiceOrder));
  EXPECT_TRUE(invoice.isNowpayments());
  EXPECT_TRUE(invoice.hasValidNowpaymentsInstructions());
  // The order's 2399 cents appear here as a decimal text.
  EXPECT_EQ(invoice.shownPayAmount(), u"23.99"_s);
  EXPECT_EQ(invoice.qrPayload(), u"https://pay.example/invoice/7001"_s);
  EXPECT_EQ(sim.requests().last().target, "/api/commerce/orders/7001/crypto-checkout");

  const CommerceCryptoCheckoutResult manual = waitForTask(api.createCryptoCheckout(CommerceArea::kManualOrder));
  EXPECT_EQ(manual.checkoutMode, u"manual_usdt_fallback"_s);
  EXPECT_TRUE(manual.hasValidManualInstructions());
  EXPECT_EQ(manual.shownPayCurrency(), u"USD"_s);

  ASSERT_EQ(commerce->checkoutBodies().size(), 2);
  QList<QString> keys;
  // Each body must hold the idempotency key and nothing else, and the key must be a version 4
  // UUID. The two keys are compared after the loop, so a key fixed for the whole service would be
  // caught.
  for (const Json& body : commerce->checkoutBodies()) {
    ASSERT_EQ(body.size(), 1u);
    const QUuid key(QString::fromStdString(body.at("idempotency_key").get<std::string>()));
    EXPECT_EQ(key.version(), QUuid::Random);
    keys.append(key.toString());
  }
  EXPECT_NE(keys[0], keys[1]);
}

TEST_F(CommerceApiSimulatorTest, PaymentStatusAndSubmission) {
  // With 10.00 received of the 23.99 due, the remaining difference is 13.99.
  commerce->order(CommerceArea::kInvoiceOrder)->receivedAmount = u"10.00"_s;
  const CommercePaymentStatusResult status = waitForTask(api.getPaymentStatus(CommerceArea::kInvoiceOrder));
  EXPECT_EQ(status.orderStatus, u"pending_payment"_s);
  EXPECT_EQ(status.receivedAmount, u"10.00"_s);
  EXPECT_EQ(status.amountDelta, u"13.99"_s);

  // The caller supplies the key here, unlike in the crypto checkout. The spaces around the
  // reference are trimmed before sending, so "  0xabc123  " goes out as "0xabc123". The body is
  // compared as bytes, which fixes the order of its fields too.
  const CommercePaymentSubmissionResult submitted =
      waitForTask(api.submitPayment(u"key-1"_s, CommerceArea::kManualOrder, u"  0xabc123  "_s));
  EXPECT_EQ(submitted.status, u"payment_submitted"_s);
  EXPECT_EQ(sim.requests().last().target, "/api/commerce/orders/7002/payment-submissions");
  EXPECT_EQ(
      sim.requests().last().body,
      QByteArray(R"({"payment_method":"manual_usdt","submitted_reference":"0xabc123","idempotency_key":"key-1"})"));
  // The same key again is a replay; another key meets the order already submitted.
  EXPECT_EQ(waitForTask(api.submitPayment(u"key-1"_s, CommerceArea::kManualOrder, u"0xabc123"_s)).status,
            u"payment_submitted"_s);
  // Caught by hand, because commerceFailure() takes a task that yields an order and this one
  // yields a submission result.
  try {
    waitForTask(api.submitPayment(u"key-2"_s, CommerceArea::kManualOrder, u"0xabc123"_s));
    ADD_FAILURE() << "a second submission passed";
  } catch (const CommerceApiException& error) {
    EXPECT_EQ(error.code(), u"err_commerce_invalid_transition"_s);
    EXPECT_EQ(error.statusCode(), 409);
  }
}

TEST_F(CommerceApiSimulatorTest, RefusalsAndTransportFailuresBecomeCommerceErrors) {
  const AppLocalizationsEn en;
  // Each row pairs a refusal with what the error must hold and what the user is told. An empty
  // error text makes the client ignore the code beside it, a numeric code 9 becomes the text "9",
  // and a plain text body leaves the status alone. Only a known code changes the user's text; the
  // others get the general one.
  const struct {
    const char* name;
    TestResponse answer;
    std::optional<QString> code;
    std::optional<int> status;
    QString userText;
  } cases[] = {
      {"refusal with error", jsonAnswer(422, R"({"error":"commerce disabled","code":"err_commerce_disabled"})"),
       u"err_commerce_disabled"_s, 422, u"This purchase option is not available right now."_s},
      {"empty error", jsonAnswer(422, R"({"error":"","code":"err_commerce_disabled"})"), std::nullopt, 422,
       u"Something went wrong. Please try again later."_s},
      {"numeric error and code", jsonAnswer(409, R"({"error":7,"code":9})"), u"9"_s, 409,
       u"Something went wrong. Please try again later."_s},
      {"plain text", devstack::serverError(503), std::nullopt, 503, u"Something went wrong. Please try again later."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The prepared answer takes the place of the simulator's own for the next order call, so it
    // has to be set again in each round.
    sim.failNext(CommerceArea::kOrder, c.answer);
    const CommerceApiException error = commerceFailure(api.getOrder(CommerceArea::kInvoiceOrder));
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.statusCode(), c.status);
    EXPECT_FALSE(error.error().isEmpty());
    EXPECT_EQ(commerceApiUserMessage(en, error), c.userText);
  }
  // With the backend down there is no HTTP answer at all, so the error carries neither code nor
  // status, only a text.
  sim.setDown(true);
  const CommerceApiException down = commerceFailure(api.getOrder(CommerceArea::kInvoiceOrder));
  EXPECT_EQ(down.code(), std::nullopt);
  EXPECT_EQ(down.statusCode(), std::nullopt);
  EXPECT_FALSE(down.error().isEmpty());
}

TEST_F(CommerceApiSimulatorTest, AnswersOfTheWrongShape) {
  // Accepts either error type as long as the message is exact. An API error must also come without
  // code and status, because the answer itself was a 200 and only its body was wrong. Other
  // exception types escape and fail the test.
  const auto expectMessage = [](auto&& run, const char* message) {
    try {
      run();
      ADD_FAILURE() << "no error for " << message;
    } catch (const CommerceApiException& error) {
      EXPECT_EQ(error.error(), QString::fromLatin1(message));
      EXPECT_EQ(error.code(), std::nullopt);
      EXPECT_EQ(error.statusCode(), std::nullopt);
    } catch (const CommerceFormatError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  };
  sim.failNext(CommerceArea::kCryptoCheckout, jsonAnswer(200, "[1]"));
  expectMessage([&] { waitForTask(api.createCryptoCheckout(CommerceArea::kInvoiceOrder)); },
                "invalid crypto checkout response");
  sim.failNext(CommerceArea::kPaymentStatus, jsonAnswer(200, R"("pending")"));
  expectMessage([&] { waitForTask(api.getPaymentStatus(CommerceArea::kInvoiceOrder)); },
                "invalid payment status response");
  sim.failNext(CommerceArea::kOrder, jsonAnswer(200, "[]"));
  // Pins the exact type for orders, which expectMessage() leaves open. The block below sets the
  // same answer again, as this call has used it up, and checks the text.
  EXPECT_THROW(waitForTask(api.getOrder(CommerceArea::kInvoiceOrder)), CommerceFormatError);
  expectMessage(
      [&] {
        sim.failNext(CommerceArea::kOrder, jsonAnswer(200, "[]"));
        waitForTask(api.getOrder(CommerceArea::kInvoiceOrder));
      },
      "invalid commerce order response");
  expectMessage(
      [&] {
        sim.failNext(CommerceArea::kPaymentSubmission, jsonAnswer(200, "null"));
        waitForTask(api.submitPayment(u"k"_s, CommerceArea::kManualOrder, u"0x1"_s));
      },
      "invalid commerce payment submission response");

  // A non-number id or amount is a type error, never a CommerceApiException.
  sim.failNext(CommerceArea::kOrder, jsonAnswer(200, R"({"order_id":"7001"})"));
  // The text "7001" is not converted to a number, even though it would read as one.
  EXPECT_THROW(waitForTask(api.getOrder(CommerceArea::kInvoiceOrder)), platform::JsonTypeError);
  // 1e30 is a JSON number but far beyond the range of a 64-bit integer, so it must be refused
  // rather than cut down to some other order id.
  sim.failNext(CommerceArea::kCryptoCheckout, jsonAnswer(200, R"({"order_id":1e30})"));
  EXPECT_THROW(waitForTask(api.createCryptoCheckout(CommerceArea::kInvoiceOrder)), platform::JsonTypeError);
  sim.failNext(CommerceArea::kPaymentStatus, jsonAnswer(200, R"({"order_id":"x"})"));
  EXPECT_THROW(waitForTask(api.getPaymentStatus(CommerceArea::kInvoiceOrder)), platform::JsonTypeError);
}

}  // namespace
}  // namespace brisvale
