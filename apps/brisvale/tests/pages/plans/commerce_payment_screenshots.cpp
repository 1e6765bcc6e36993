// Screenshots of the payment screen for a person to look at (label "screenshots"): an automatic
// invoice with its latest status, a manual transfer with the hash field (each also scrolled to
// its end), an order no longer payable and a plan not payable here; in both languages, wide and
// narrow, DPR 1 and 2.

#include <gtest/gtest.h>

#include <QScrollBar>

#include <optional>

#include "commerce_payment_test_support.h"
#include "pages/plans/commerce_payment_shell_page.h"
#include "platform/async/spawn.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

using platform::Json;
using testing::ShotLanguage;
using namespace Qt::Literals::StringLiterals;

// Calls that answer at once.
CommercePaymentActions::Seams answering(CommerceCryptoCheckoutResult checkout, CommercePaymentStatusResult status) {
  // Only the commerce calls and the clock are set; the screen, copy and open-address seams are
  // left at their defaults.
  CommercePaymentActions::Seams seams;
  seams.commerce.getOrder = [](qint64) -> QCoro::Task<CommerceOrder> { co_return testing::commerceOrder(); };
  seams.commerce.createCryptoCheckout = [checkout](qint64) -> QCoro::Task<CommerceCryptoCheckoutResult> {
    // The captured answer is copied into the coroutine and returned from there, so a further call
    // gets the same values again.
    CommerceCryptoCheckoutResult answer = checkout;
    co_return answer;
  };
  seams.commerce.getPaymentStatus = [status](qint64) -> QCoro::Task<CommercePaymentStatusResult> {
    CommercePaymentStatusResult answer = status;
    co_return answer;
  };
  seams.commerce.submitPayment = [](QString, qint64, QString) -> QCoro::Task<CommercePaymentSubmissionResult> {
    co_return CommercePaymentSubmissionResult{u"payment_submitted"_s};
  };
  seams.now = [] { return testing::paymentNow(); };
  return seams;
}

// The defaults describe a payable order opened and left alone, so each test names just what
// differs.
struct Scene {
  CommerceOrder order;
  bool directUsdt = true;
  bool pressStart = false;
  bool scrollToEnd = false;
};

void capture(const QString& name, const Scene& scene) {
  // The sample amounts agree with each other: 10 received and 13.70 missing make 23.70.
  const CommercePaymentStatusResult status = testing::paymentStatus(
      {{"order_status", "pending_payment"}, {"received_amount", "10"}, {"amount_delta", "13.70"}});
  // The scene and the status are captured by value, so each language and size starts from the same
  // data. The first callback builds the page, the second works on the finished window before the
  // picture.
  testing::captureScreens(
      u"pages/plans"_s, name,
      [=](const ShotLanguage&) {
        return testing::ScreenshotScene{
            {},
            [=](testing::ScreenHarness& screen) {
              // The checkout answer follows the order's provider, so a manual order never gets an
              // invoice.
              auto* page = new CommercePaymentShellPage(
                  screen.container(), scene.order, scene.directUsdt, std::nullopt,
                  answering(scene.order.isManualUsdtProvider() ? testing::manualCheckout() : testing::invoiceCheckout(),
                            status));
              screen.push(page);
              // Lets the page finish what it starts by itself, such as fetching manual
              // instructions, before the button is pressed.
              screen.settle();
              if (scene.pressStart) {
                platform::spawn(page->actions()._preparePayment(), "screenshot checkout");
                // The answers come at once, so after this the checkout and its status are both on
                // screen.
                screen.settle();
              }
            },
            {}};
      },
      [=](testing::ScreenHarness& screen, const ShotLanguage&) {
        // Besides taking pictures, each shot fails if a label is not set to plain text.
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
        if (scene.scrollToEnd) {  // at each size: its own end
          auto* page = screen.window().findChild<CommercePaymentShellPage*>();
          auto* body = page->findChild<ScrollBody*>();
          // The maximum depends on the layout, so it is read for each shot; a value kept from a
          // wide window would stop short in a narrow one.
          body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
          screen.settle();
        }
      });
}

TEST(CommercePaymentScreenshots, AutomaticInvoice) {
  // An automatic order waits for its button, so without the press the picture would show no
  // invoice.
  capture(u"payment-invoice"_s, {.order = testing::commerceOrder(), .pressStart = true});
  capture(u"payment-invoice-end"_s, {.order = testing::commerceOrder(), .pressStart = true, .scrollToEnd = true});
}

TEST(CommercePaymentScreenshots, ManualTransfer) {
  // No press is needed: a pending manual order asks for its instructions by itself.
  capture(u"payment-manual"_s, {.order = testing::manualOrder()});
  capture(u"payment-manual-end"_s, {.order = testing::manualOrder(), .scrollToEnd = true});
}

TEST(CommercePaymentScreenshots, NotPayable) {
  capture(u"payment-start"_s, {.order = testing::commerceOrder()});
  capture(u"payment-unavailable"_s, {.order = testing::commerceOrder({{"status", "expired"}})});
  // Has no deadline either, so this picture also covers an order card without that line.
  capture(u"payment-not-direct"_s, {.order = testing::commerceOrder({{"expires_at", nullptr}}), .directUsdt = false});
}

}  // namespace
}  // namespace brisvale
