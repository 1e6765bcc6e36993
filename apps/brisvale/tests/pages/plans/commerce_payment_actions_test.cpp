// The payment screen's actions, flow by flow, over commerce calls whose answers the test holds:
// the checkout (by itself for a manual transfer, by the button otherwise), the payment status
// after an automatic checkout, the refresh, the manual transfer report, copying, and the screen
// gone during each wait.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>

#include <memory>

#include "commerce_payment_test_support.h"
#include "completer.h"
#include "pages/plans/commerce_order_rules.h"
#include "pages/plans/commerce_payment_actions.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"
#include "services/commerce_api_exception.h"

namespace brisvale {
namespace {

using platform::Json;
using testing::Completer;
using testing::paymentNow;
using namespace Qt::Literals::StringLiterals;

// The arguments of one submitPayment call, kept because the Completer holds just the answer side
// of it.
struct Submission {
  QString key;
  qint64 orderId = 0;
  QString reference;
};

// One pass over the event queue can resume a flow that posts further events, so a few passes are
// made. It does not wait for time to pass: a flow held by an open Completer is still held
// afterwards.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class CommercePaymentActionsTest : public ::testing::Test {
 protected:
  // The order matters. The actions go first, so the flows resumed by the failures find them gone;
  // the final settle lets those flows run to their end while the lists and flags of the fixture
  // still exist. Completers that were already answered get a fail too, so it has to be harmless on
  // them.
  ~CommercePaymentActionsTest() override {
    // End every wait left open, so no suspended flow outlives the test.
    actions.reset();
    for (auto& c : orders) c.fail(std::runtime_error("end"));
    for (auto& c : checkouts) c.fail(std::runtime_error("end"));
    for (auto& c : statuses) c.fail(std::runtime_error("end"));
    for (auto& c : submissions) c.fail(std::runtime_error("end"));
    settle();
  }

  // Replaces the actions with new ones for this order. The call lists, snacks and counters are not
  // cleared, so after a second open in one test the next checkout is checkouts[1], and counts
  // include the calls of the earlier actions.
  void open(CommerceOrder order, bool directUsdt = true, std::optional<CryptoGatewayEligibility> eligibility = {}) {
    CommercePaymentActions::Seams seams;
    // The guard has two steps: a flow takes the inner function before a wait and calls it
    // afterwards. It reads the fixture's flag at that later moment, so a test can hide the screen
    // in the middle of a wait.
    seams.screen.shownGuard = [this] { return std::function<bool()>([this] { return shown; }); };
    seams.screen.changed = [this] { ++changes; };
    seams.screen.showSnackBar = [this](const QString& text) { snacks.append(text); };
    seams.screen.localizations = [] { return std::make_shared<AppLocalizationsEn>(); };
    // Each commerce call adds a Completer and returns its task, so the list size is the number of
    // calls made and the test decides when and how each one ends.
    seams.commerce.getOrder = [this](qint64) {
      orders.append(Completer<CommerceOrder>());
      return orders.back().task();
    };
    seams.commerce.createCryptoCheckout = [this](qint64) {
      checkouts.append(Completer<CommerceCryptoCheckoutResult>());
      return checkouts.back().task();
    };
    seams.commerce.getPaymentStatus = [this](qint64) {
      statuses.append(Completer<CommercePaymentStatusResult>());
      return statuses.back().task();
    };
    // The arguments are recorded before the task is handed out, so a test can check them while the
    // submission is still waiting.
    seams.commerce.submitPayment = [this](QString key, qint64 id, QString reference) {
      sent.append({key, id, reference});
      submissions.append(Completer<CommercePaymentSubmissionResult>());
      return submissions.back().task();
    };
    seams.copyText = [this](const QString& text) { copied.append(text); };
    // The address is taken by value because this is a coroutine, whose reference parameters could
    // dangle after a suspension.
    seams.openUrl = [this](QString url) -> QCoro::Task<void> {
      openedUrls.append(url);
      co_return;
    };
    // A fixed clock keeps the deadlines of the sample orders on the same side of now whenever the
    // tests run.
    seams.now = [] { return paymentNow(); };
    actions = std::make_unique<CommercePaymentActions>(
        std::move(order), CommercePaymentTerms{.directUsdt = directUsdt, .eligibility = eligibility}, std::move(seams));
  }

  // Returns once the flow has ended or is parked at a Completer; the test then answers that
  // Completer and calls settle itself.
  void run(QCoro::Task<void> task) {
    platform::spawn(std::move(task), "test flow");
    settle();
  }

  // Refers into the current actions, so a reference taken from it must not be used after open or a
  // reset.
  const CommercePaymentState& state() const { return actions->state(); }

  QList<Completer<CommerceOrder>> orders;
  QList<Completer<CommerceCryptoCheckoutResult>> checkouts;
  QList<Completer<CommercePaymentStatusResult>> statuses;
  QList<Completer<CommercePaymentSubmissionResult>> submissions;
  QList<Submission> sent;
  QStringList snacks;
  QStringList copied;
  QStringList openedUrls;
  int changes = 0;
  bool shown = true;
  // Declared last and so destroyed first, ahead of the lists and flags its seams reach through the
  // fixture.
  std::unique_ptr<CommercePaymentActions> actions;
};

TEST_F(CommercePaymentActionsTest, AManualTransferAsksForItsInstructionsByItselfOnlyWhilePending) {
  // Being a manual order is not enough: one already in review must not ask for instructions.
  open(testing::manualOrder({{"status", "pending_review"}}));
  run(actions->_maybeAutoPreparePayment());
  EXPECT_TRUE(checkouts.isEmpty());

  open(testing::manualOrder());
  run(actions->_maybeAutoPreparePayment());
  ASSERT_EQ(checkouts.size(), 1);
  EXPECT_TRUE(state().busy);
  // The busy state set by the first press makes this one return without a call, so a double press
  // can't create two checkouts.
  run(actions->_preparePayment());  // a second press while busy
  EXPECT_EQ(checkouts.size(), 1);

  checkouts[0].complete(testing::manualCheckout());
  settle();
  EXPECT_FALSE(state().busy);
  ASSERT_TRUE(state().checkout);
  EXPECT_TRUE(statuses.isEmpty());  // no status for a manual transfer
  EXPECT_TRUE(snacks.isEmpty());

  // An automatic order waits for the button.
  open(testing::commerceOrder());
  run(actions->_maybeAutoPreparePayment());
  // The one call counted here is the manual order's from above, as the list outlives open; the
  // automatic order added none.
  EXPECT_TRUE(checkouts.size() == 1);
}

TEST_F(CommercePaymentActionsTest, AnAutomaticCheckoutIsFollowedByItsStatusMergedIntoTheInstructions) {
  open(testing::commerceOrder());
  run(actions->_preparePayment());
  checkouts[0].complete(testing::invoiceCheckout());
  settle();
  ASSERT_EQ(statuses.size(), 1);
  EXPECT_FALSE(state().busy);  // the status does not hold the screen

  // The status overwrites the checkout field by field. pay_amount moves to 23.65, while the empty
  // display_pay_amount is skipped and 23.7 stays on show.
  statuses[0].complete(testing::paymentStatus({{"order_status", "pending_payment"},
                                               {"pay_amount", "23.65"},
                                               {"display_pay_amount", ""},
                                               {"received_amount", "10"}}));
  settle();
  ASSERT_TRUE(state().paymentStatus);
  EXPECT_EQ(state().checkout->payAmount, u"23.65"_s);
  EXPECT_EQ(state().checkout->shownPayAmount(), u"23.7"_s);  // an empty value keeps the one shown
  EXPECT_EQ(state().paymentStatus->receivedAmount, u"10"_s);

  // The refresh asks again; a failed status changes nothing and says nothing.
  run(actions->_refreshOrder());
  // The refresh first waits for the order and asks for the status only after that, so the screen
  // is busy for the first call and free during the second.
  EXPECT_TRUE(state().busy);
  orders[0].complete(testing::commerceOrder({{"status", "pending_payment"}}));
  settle();
  EXPECT_FALSE(state().busy);
  ASSERT_EQ(statuses.size(), 2);
  // A copy, not a reference: state() refers to the live object, and comparing that with itself
  // would prove nothing.
  const CommercePaymentState before = state();
  statuses[1].fail(CommerceApiException(u"gone"_s, u"err_x"_s, 500));
  settle();
  EXPECT_EQ(state().checkout, before.checkout);
  EXPECT_EQ(state().paymentStatus, before.paymentStatus);
  EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(CommercePaymentActionsTest, TheCheckoutAnswerMovesTheOrderAndIncompleteDetailsOfferTheButtonAgain) {
  open(testing::commerceOrder());
  run(actions->_preparePayment());
  // The checkout answer carries an order status, which is written onto the order, so the screen
  // learns of the expiry without a refresh.
  checkouts[0].complete(testing::invoiceCheckout({{"order_status", "expired"}}));
  settle();
  EXPECT_EQ(state().order.status, u"expired"_s);
  EXPECT_TRUE(isCommerceOrderUnavailable(state().order, paymentNow()));
  run(actions->_preparePayment());  // an unavailable order asks for nothing
  EXPECT_EQ(checkouts.size(), 1);

  // Taken as a baseline because the first half may have asked for a status already, and the list
  // carries over.
  const qsizetype statusesAsked = statuses.size();
  open(testing::commerceOrder());
  run(actions->_preparePayment());
  // With neither a deposit address nor an invoice page there is nothing to pay to, so the answer
  // is dropped and state().checkout stays empty. The order can then be started again.
  checkouts[1].complete(testing::invoiceCheckout({{"pay_address", ""}, {"payment_invoice_url", ""}}));
  settle();
  EXPECT_FALSE(state().checkout);
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(statuses.size(), statusesAsked);  // no instructions: no status
  EXPECT_EQ(snacks, QStringList{u"Payment details are incomplete. Tap Start payment to refresh."_s});
}

TEST_F(CommercePaymentActionsTest, FailuresShowTheUserTextOrTheGenericText) {
  // A known error code has its own text. An API error without a code, and an exception of another
  // type, both give the generic text; the raw messages "off", "boom" and "type error" never reach
  // the user.
  const struct {
    std::function<void(Completer<CommerceCryptoCheckoutResult>&)> fail;
    QString snack;
  } cases[] = {
      {[](auto& c) { c.fail(CommerceApiException(u"off"_s, u"err_commerce_disabled"_s, 422)); },
       u"This purchase option is not available right now."_s},
      {[](auto& c) { c.fail(CommerceApiException(u"boom"_s, std::nullopt, 502)); },
       u"Something went wrong. Please try again later."_s},
      {[](auto& c) { c.fail(std::runtime_error("type error")); }, u"Something went wrong. Please try again later."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snack.toStdString());
    open(testing::commerceOrder());
    // Snacks outlive open, so the text of the previous case is removed before the exact comparison
    // below.
    snacks.clear();
    run(actions->_preparePayment());
    // back() is the checkout of this pass; the earlier ones are still in the list.
    c.fail(checkouts.back());
    settle();
    EXPECT_FALSE(state().busy);
    EXPECT_FALSE(state().checkout);
    EXPECT_EQ(snacks, QStringList{c.snack});
  }
}

TEST_F(CommercePaymentActionsTest, TheHashIsSentTrimmedWithAFreshKeyEachTime) {
  open(testing::manualOrder());
  run(actions->_preparePayment());
  checkouts[0].complete(testing::manualCheckout());
  settle();

  // The length is judged after trimming: "abc" has three characters and is refused with the
  // prompt, while "abcd" with four is sent below.
  run(actions->_submitManualPayment(u"  abc  "_s));
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(snacks, QStringList{u"Enter the on-chain transaction hash (TxID)"_s});

  run(actions->_submitManualPayment(u" abcd "_s));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].reference, u"abcd"_s);
  EXPECT_EQ(sent[0].orderId, 7002);
  // The key is a random UUID, so it can't be derived from the order or the hash.
  EXPECT_EQ(QUuid::fromString(sent[0].key).version(), QUuid::Random);
  submissions[0].fail(CommerceApiException(u"late"_s, u"err_commerce_order_expired"_s, 409));
  settle();
  EXPECT_FALSE(state().busy);
  // A failed submission leaves the status pending, which is what allows the second try below.
  EXPECT_EQ(state().order.status, u"pending_payment"_s);

  run(actions->_submitManualPayment(u"abcd"_s));
  ASSERT_EQ(sent.size(), 2);
  // The same hash sent again gets a new key, so the retry counts as a submission of its own.
  EXPECT_NE(sent[1].key, sent[0].key);
  submissions[1].complete(CommercePaymentSubmissionResult{u"payment_submitted"_s});
  settle();
  EXPECT_EQ(state().order.status, u"payment_submitted"_s);
  EXPECT_EQ(snacks.last(), u"Submitted. We will confirm after review."_s);
  run(actions->_submitManualPayment(u"abcd"_s));  // no longer awaiting payment
  EXPECT_EQ(sent.size(), 2);
}

// The refresh ends first and must not clear the busy state that the checkout still needs. If it
// did, the button would come back and a second checkout could be started.
TEST_F(CommercePaymentActionsTest, ARefreshOverlappingACheckoutKeepsTheScreenBusyUntilBothEnded) {
  open(testing::commerceOrder());
  run(actions->_preparePayment());
  run(actions->_refreshOrder());
  orders[0].complete(testing::commerceOrder());
  settle();
  EXPECT_TRUE(state().busy);  // the checkout still runs: no second "Start payment"
  run(actions->_preparePayment());
  EXPECT_EQ(checkouts.size(), 1);
  checkouts[0].complete(testing::invoiceCheckout());
  settle();
  EXPECT_FALSE(state().busy);

  // A failed refresh: busy ends, nothing is said.
  run(actions->_refreshOrder());
  orders[1].fail(std::runtime_error("offline"));
  settle();
  EXPECT_FALSE(state().busy);
  EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(CommercePaymentActionsTest, NothingChangesWhenTheScreenIsGoneDuringAWait) {
  open(testing::manualOrder());
  run(actions->_preparePayment());
  shown = false;
  // Taken after the checkout began, so its own notifications are already counted; from here on, an
  // answer to a hidden screen must cause none.
  const int before = changes;
  checkouts[0].complete(testing::manualCheckout());
  settle();
  EXPECT_FALSE(state().checkout);
  EXPECT_EQ(changes, before);

  shown = true;
  open(testing::manualOrder());
  run(actions->_preparePayment());
  checkouts[1].complete(testing::manualCheckout());
  settle();
  run(actions->_submitManualPayment(u"abcd"_s));
  shown = false;
  // The submission succeeds, yet the local order stays pending and no snack appears, because the
  // guard is asked after the wait and before anything is written.
  submissions[0].complete(CommercePaymentSubmissionResult{u"payment_submitted"_s});
  settle();
  EXPECT_EQ(state().order.status, u"pending_payment"_s);
  EXPECT_TRUE(snacks.isEmpty());

  // The actions themselves gone: the flow ends quietly.
  shown = true;
  run(actions->_refreshOrder());
  // The refresh is still waiting when its actions are destroyed. Resuming it must not touch them;
  // nothing is expected here beyond reaching the end.
  actions.reset();
  orders[0].complete(testing::commerceOrder());
  settle();
}

TEST_F(CommercePaymentActionsTest, CopyingTrimsAndOpeningHandsOverTheTrimmedAddress) {
  open(testing::commerceOrder());
  actions->_copyToClipboard(u"   "_s, u"Amount copied"_s);
  EXPECT_TRUE(copied.isEmpty());
  EXPECT_TRUE(snacks.isEmpty());
  actions->_copyToClipboard(u" 23.7 "_s, u"Amount copied"_s);
  EXPECT_EQ(copied, QStringList{u"23.7"_s});
  EXPECT_EQ(snacks, QStringList{u"Amount copied"_s});
  shown = false;
  actions->_copyToClipboard(u"T1"_s, u"Address copied"_s);
  // With the screen gone the text is still copied, but the snack is left out, so the two counts
  // part.
  EXPECT_EQ(copied.size(), 2);
  EXPECT_EQ(snacks.size(), 1);

  run(actions->_openPaymentPage(u" https://pay.example/invoice/7001 "_s));
  EXPECT_EQ(openedUrls, QStringList{u"https://pay.example/invoice/7001"_s});
}

}  // namespace
}  // namespace brisvale
