// The payment page's address leaves the application only as an https or http address with a
// host, through the one opener; anything else does nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "link_opener_fakes.h"
#include "pages/plans/payment_page_opener.h"
#include "platform/async/wait_for.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Sends a table of addresses through openPaymentPage with a fake opener and compares the returned
// flag with what the fake recorded. An accepted address must be opened exactly once; a refused one
// must open nothing and get no result from paymentPageAddress either.
TEST(PaymentPageOpenerTest, OnlyWebAddressesWithAHostAreOpened) {
  const struct {
    QString url;
    std::optional<QString> opened;
  } cases[] = {
      {u"  https://pay.example/invoice/7001  "_s, u"https://pay.example/invoice/7001"_s},
      {u"http://pay.example/p?id=1"_s, u"http://pay.example/p?id=1"_s},
      {u"file:///C:/Windows/System32/calc.exe"_s, std::nullopt},
      {u"javascript:alert(1)"_s, std::nullopt},
      {u"https:///no-host"_s, std::nullopt},
      {u"mailto:pay@pay.example"_s, std::nullopt},
      {u"ms-settings:network"_s, std::nullopt},
      {u"pay.example/invoice"_s, std::nullopt},
      {u""_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    // A new fake for each row keeps the count of 1 free of earlier openings.
    testing::FakeLinkOpener fake;
    const bool opened = platform::waitForTask(openPaymentPage(nullptr, c.url, u"无法打开"_s, fake.opener()));
    EXPECT_EQ(opened, c.opened.has_value());
    if (c.opened) {
      ASSERT_EQ(fake.opened().size(), 1);
      EXPECT_EQ(fake.opened()[0].toString(), *c.opened);
    } else {
      EXPECT_TRUE(fake.opened().isEmpty());
      EXPECT_FALSE(paymentPageAddress(c.url).has_value());
    }
  }
}

}  // namespace
}  // namespace brisvale
