// The payment screen in the real window: an automatic invoice through the buttons (checkout,
// status, copy, the payment page through the one opener), a manual transfer asked for by itself
// and reported through the hash field, the page closed while a request runs, and the manual
// transfer against the backend simulator over HTTPS.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <memory>

#include "../../services/account_api_test_support.h"
#include "commerce_payment_test_support.h"
#include "completer.h"
#include "pages/page_factories.h"
#include "pages/plans/commerce_payment_shell_page.h"
#include "platform/http/testing/gtest_support.h"
#include "providers/account_providers.h"
#include "qt_printers.h"
#include "screen_harness.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/commerce_area.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/payment_qr_panel.h"
#include "widgets/primary_action_button.h"
#include "widgets/selectable_text_block.h"

namespace brisvale {
namespace {

using platform::Json;
using testing::Completer;
using testing::ScreenHarness;
using namespace Qt::Literals::StringLiterals;

// Each test's expected texts depend on this locale: "en" gives the English screen, "zh" the
// Chinese one.
ScreenHarness::Options inLanguage(const char* code) {
  ScreenHarness::Options options;
  options.platformLocale = AppLocale(QString::fromLatin1(code));
  return options;
}

// A widget that was not built and one that is built but hidden both give false, so a false result
// does not tell which of the two happened.
bool shown(const QWidget& page, QStringView key) {
  QWidget* widget = testing::findByKey(page, key);
  return widget != nullptr && widget->isVisible();
}

bool textShown(const QWidget& page, const QString& text) { return testing::visibleTexts(page).contains(text); }

// A click as the user makes it: the page scrolled to the widget first.
void tap(const QWidget& page, QStringView key) {
  // A failed ASSERT_NE leaves this helper and not the calling test, which runs on with the failure
  // recorded.
  QWidget* widget = testing::findByKey(page, key);
  ASSERT_NE(widget, nullptr);
  // The walk goes up to the window instead of stopping at the first scroll area, so nested areas
  // are each scrolled to the widget.
  for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(widget, 0, 0);
  }
  // Pending layout and scroll events run before the click, so that it is aimed at the widget's
  // settled position.
  QCoreApplication::processEvents();
  testing::click(widget);
}

// Commerce calls held until the test answers them.
struct HeldCalls {
  // One completer per call, in call order: a list's size counts the requests the page has made,
  // and its index picks the one to answer.
  QList<Completer<CommerceCryptoCheckoutResult>> checkouts;
  QList<Completer<CommercePaymentStatusResult>> statuses;
  QList<Completer<CommercePaymentSubmissionResult>> submissions;
  // The references as the page passed them on, one for each entry of submissions.
  QStringList references;

  // The callbacks capture this object, so it has to outlive the page that holds the seams.
  CommercePaymentActions::Seams seams() {
    CommercePaymentActions::Seams held;
    // There is no co_await in this lambda, so the exception leaves the call itself instead of
    // waiting in a returned task.
    held.commerce.getOrder = [](qint64) -> QCoro::Task<CommerceOrder> { throw std::logic_error("not here"); };
    held.commerce.createCryptoCheckout = [this](qint64) {
      // The completer is stored before its task is handed out, so the request stays open until the
      // test answers this entry.
      checkouts.append(Completer<CommerceCryptoCheckoutResult>());
      return checkouts.back().task();
    };
    held.commerce.getPaymentStatus = [this](qint64) {
      statuses.append(Completer<CommercePaymentStatusResult>());
      return statuses.back().task();
    };
    held.commerce.submitPayment = [this](QString, qint64, QString reference) {
      references.append(reference);
      submissions.append(Completer<CommercePaymentSubmissionResult>());
      return submissions.back().task();
    };
    // With the clock fixed at 10:00, the default order's expiry at 12:30 stays two and a half
    // hours ahead, whenever the test runs.
    held.now = [] { return testing::paymentNow(); };
    return held;
  }

  // Ends every wait left open.
  void endAll() {
    // Entries stay in the lists afterwards, and completers already answered are failed as well, so
    // this relies on a second answer having no effect.
    for (auto& c : checkouts) c.fail(std::runtime_error("end"));
    for (auto& c : statuses) c.fail(std::runtime_error("end"));
    for (auto& c : submissions) c.fail(std::runtime_error("end"));
  }
};

class CommercePaymentShellPageTest : public ::testing::Test {
 protected:
  // Open requests are ended first and the screen settled next, so the page's waiting coroutines
  // finish while the page and its harness still exist.
  ~CommercePaymentShellPageTest() override {
    calls.endAll();
    if (screen) screen->settle();
  }

  // Starts a fresh harness in the given language and shows the order's page in it. It may be
  // called repeatedly in one test; a pointer from an earlier call must not be used after the next
  // one, since its harness is gone.
  CommercePaymentShellPage* open(const char* language, const CommerceOrder& order) {
    // The previous page's requests end while its harness can still run what follows from them;
    // resetting the screen first would leave them waiting on a page that is gone.
    calls.endAll();
    if (screen) screen->settle();
    screen.reset();  // one harness at a time: each installs its own scheduler and opener
    screen = std::make_unique<ScreenHarness>(inLanguage(language));
    screen->start();
    auto* page = new CommercePaymentShellPage(screen->container(), order, true, std::nullopt, calls.seams());
    screen->push(page);
    screen->settle();
    return page;
  }

  // Declared before the screen and so destroyed after it, because the page's callbacks point into
  // this object.
  HeldCalls calls;
  std::unique_ptr<ScreenHarness> screen;
};

TEST_F(CommercePaymentShellPageTest, AnInvoiceThroughTheButtons) {
  CommercePaymentShellPage* page = open("en", testing::commerceOrder());
  EXPECT_TRUE(calls.checkouts.isEmpty());  // an automatic payment waits for the button
  EXPECT_TRUE(textShown(*page, u"USDT automatic payment"_s));
  tap(*page, u"payment.startButton");
  screen->settle();
  // The request is held unanswered here, which keeps the page in its progress state for the next
  // check.
  ASSERT_EQ(calls.checkouts.size(), 1);
  EXPECT_TRUE(shown(*page, u"payment.startProgress"));

  calls.checkouts[0].complete(testing::invoiceCheckout());
  screen->settle();
  // The page asks for the payment status by itself once the checkout is answered; no tap comes
  // between.
  ASSERT_EQ(calls.statuses.size(), 1);
  // A partial payment: 10 USDT have arrived and the order is still pending, so the page goes on
  // showing the invoice with the received amount beside it.
  calls.statuses[0].complete(testing::paymentStatus({{"order_status", "pending_payment"}, {"received_amount", "10"}}));
  screen->settle();
  EXPECT_FALSE(shown(*page, u"payment.start"));
  auto* qr = testing::findByKey<PaymentQrPanel>(*page, u"payment.qr");
  ASSERT_NE(qr, nullptr);
  EXPECT_TRUE(qr->isVisible());
  // The code carries the payment page's URL, although the same checkout also names a deposit
  // address.
  EXPECT_EQ(qr->payload(), u"https://pay.example/invoice/7001"_s);
  // Taken from the display amount and currency, 23.7 and USDT, and not from the raw pair in the
  // same answer, 23.61 and usdttrc20.
  EXPECT_TRUE(textShown(*page, u"23.7 USDT"_s));
  EXPECT_TRUE(textShown(*page, u"Received: 10 USDT"_s));
  EXPECT_EQ(testing::findByKey<SelectableTextBlock>(*page, u"payment.address")->text(),
            u"TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7"_s);

  tap(*page, u"payment.copyAmount");
  screen->settle();
  // The bare number is copied, without the currency shown next to it on the page.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"23.7"_s);
  EXPECT_EQ(screen->overlays().currentSnackBarText(), u"Amount copied"_s);
  screen->scheduler().advanceBy(std::chrono::seconds(5));  // the snack bar gone

  tap(*page, u"payment.openPage");
  screen->settle();
  ASSERT_EQ(screen->links().opened().size(), 1);
  EXPECT_EQ(screen->links().opened()[0], QUrl(u"https://pay.example/invoice/7001"_s));
}

TEST_F(CommercePaymentShellPageTest, APaymentPageThatIsNoWebAddressIsNeverOpened) {
  // Two schemes that are not web addresses, and an https URL with an empty host: a check of the
  // scheme alone would let the third one through.
  for (const char* url : {"file:///C:/Windows/System32/calc.exe", "javascript:alert(1)", "https:///nohost"}) {
    SCOPED_TRACE(url);
    // A new harness on each pass starts with an empty record of opened links. The held calls are
    // shared by the passes, which is why the newest checkout is taken with back().
    CommercePaymentShellPage* page = open("en", testing::commerceOrder());
    tap(*page, u"payment.startButton");
    screen->settle();
    calls.checkouts.back().complete(testing::invoiceCheckout({{"payment_invoice_url", url}}));
    screen->settle();
    // The button is shown even for such an address, so the refusal has to come from the tap.
    // Without this assertion a missing button could pass for a refusal.
    ASSERT_TRUE(shown(*page, u"payment.openPage"));
    tap(*page, u"payment.openPage");
    screen->settle();
    EXPECT_TRUE(screen->links().opened().isEmpty());
  }
}

TEST_F(CommercePaymentShellPageTest, AManualTransferIsAskedForByItselfAndReportedByItsHash) {
  CommercePaymentShellPage* page = open("zh", testing::manualOrder());
  ASSERT_EQ(calls.checkouts.size(), 1);  // after the first frame, without a tap
  calls.checkouts[0].complete(testing::manualCheckout());
  screen->settle();
  EXPECT_TRUE(textShown(*page, u"USDT 人工付款"_s));
  // The checkout answer leaves the network empty, so this name is filled in by the app.
  EXPECT_TRUE(textShown(*page, u"网络: USDT-TRC20"_s));
  // The answer holds " 89.99 " with spaces around it; the page trims it and puts the dollar sign
  // in front.
  EXPECT_TRUE(textShown(*page, u"$89.99"_s));

  auto* field = testing::findByKey<QLineEdit>(*page, u"payment.hashInput");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), u"填写链上交易哈希（TxID）"_s);
  field->setFocus();
  // The keyboard route: Return reports like the button does. This text is refused before a request
  // is made, and the snack bar repeats the field's own prompt.
  QTest::keyClicks(field, u" abc "_s);
  QTest::keyClick(field, Qt::Key_Return);
  screen->settle();
  EXPECT_TRUE(calls.submissions.isEmpty());
  EXPECT_EQ(screen->overlays().currentSnackBarText(), u"填写链上交易哈希（TxID）"_s);
  screen->scheduler().advanceBy(std::chrono::seconds(5));

  // Replaces the refused text completely. The spaces around the hash are dropped on the way to the
  // request, which receives "0xabcd1234".
  field->setText(u" 0xabcd1234 "_s);
  auto* submit = testing::findByKey<PrimaryActionButton>(*page, u"payment.submitHash");
  tap(*page, u"payment.submitHash");
  screen->settle();
  ASSERT_EQ(calls.references, QStringList{u"0xabcd1234"_s});
  // The submission has not been answered yet, so the button must still be busy.
  EXPECT_TRUE(submit->isBusy());
  // The status in this answer replaces pending_payment on the page, which hides the hash field and
  // shows the waiting text.
  calls.submissions[0].complete(CommercePaymentSubmissionResult{u"payment_submitted"_s});
  screen->settle();
  EXPECT_FALSE(shown(*page, u"payment.hashInput"));  // no longer awaiting payment
  EXPECT_TRUE(textShown(*page, u"等待确认"_s));
  EXPECT_EQ(field->text(), u" 0xabcd1234 "_s);  // the field keeps its text
  EXPECT_EQ(screen->overlays().currentSnackBarText(), u"已提交，确认后将开通权益。"_s);
}

TEST_F(CommercePaymentShellPageTest, ThePageClosedDuringTheCheckoutIsLeftAlone) {
  // The returned pointer is dropped on purpose, as the page is popped before the test could use it
  // again.
  open("en", testing::manualOrder());
  ASSERT_EQ(calls.checkouts.size(), 1);
  screen->navigator().pop(QVariant());
  screen->settle();
  // The answer reaches a page that has already left the stack. Even a changed order status must
  // then neither move the navigator nor raise a message.
  calls.checkouts[0].complete(testing::manualCheckout({{"order_status", "expired"}}));
  screen->settle();
  EXPECT_EQ(screen->navigator().depth(), 1);
  EXPECT_EQ(screen->overlays().currentSnackBarText(), QString());
}

// The page over the real client and the simulator: the manual order's instructions after the
// first frame, then the hash moves it to review.
TEST(CommercePaymentShellPageSimulatorTest, AManualTransferReportedToTheBackend) {
  // Declared first and so destroyed last: the simulator and the credentials must outlive the
  // screen whose client uses them.
  devstack::BackendSimulator sim;
  platform::testing::failTestOnUnexpectedRequests(sim.server());
  auto* commerce = &sim.addArea(std::make_unique<devstack::CommerceArea>());
  // The same token is accepted by the simulator and held by the client's credentials; the two have
  // to match for the client to count as signed in.
  sim.state().acceptToken(u"good-token"_s);
  testing::MemoryCredentials credentials;
  credentials.signIn(u"good-token"_s);
  ScreenHarness screen(inLanguage("en"));
  // Both overrides are set before start(), so that nothing reads the default token store or
  // endpoint first.
  screen.container().overrideWithValue(authTokenStoreProvider, &credentials.tokens);
  screen.container().overrideWithValue(backendEndpointProvider,
                                       BackendEndpoint{sim.origin(), sim.clientConfiguration()});
  screen.start();
  // The order goes through the backend's JSON and the client's parser, so page and simulator start
  // from the same record.
  const CommerceOrder order = CommerceOrder::fromJson(
      devstack::CommerceArea::orderJson(*commerce->order(devstack::CommerceArea::kManualOrder)));
  platform::ProviderContainer& c = screen.container();
  // The page comes from the app's own factory, which wires it to the real client; the cast gives
  // access to its view() and actions().
  auto* page =
      qobject_cast<CommercePaymentShellPage*>(c.read(pageFactoriesProvider).paymentPage(c, order, true, std::nullopt));
  ASSERT_NE(page, nullptr);
  screen.push(page);
  // Answers come over a real connection after an unknown number of event loop turns, so the test
  // waits for a state of the page instead of settling once.
  ASSERT_TRUE(screen.settleUntil([page] { return page->view().body == PaymentBody::details; },
                                 u"the transfer's instructions"_s));
  EXPECT_TRUE(textShown(*page, u"Network: USDT-TRC20"_s));
  EXPECT_EQ(testing::findByKey<SelectableTextBlock>(*page, u"payment.address")->text(),
            u"TManualDepositAddress0000000000001"_s);

  testing::findByKey<QLineEdit>(*page, u"payment.hashInput")->setText(u"  0xfeedbeef  "_s);
  tap(*page, u"payment.submitHash");
  ASSERT_TRUE(screen.settleUntil([page] { return page->actions().state().order.status == u"payment_submitted"; },
                                 u"the order in review"_s));
  ASSERT_EQ(commerce->submissionBodies().size(), 1);
  EXPECT_EQ(commerce->submissionBodies()[0]["submitted_reference"], "0xfeedbeef");
  // Page and backend are checked separately: the page could show the new status without the
  // simulator's order having changed.
  EXPECT_EQ(commerce->order(devstack::CommerceArea::kManualOrder)->status, u"payment_submitted"_s);
  EXPECT_FALSE(shown(*page, u"payment.hashInput"));
}

}  // namespace
}  // namespace brisvale
