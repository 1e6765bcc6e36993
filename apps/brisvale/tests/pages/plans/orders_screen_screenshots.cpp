// Screenshots of the orders screen for a person to look at (label "screenshots"): requests and
// lines, the requests expanded, the empty card and the error card; in both languages, wide and
// narrow, DPR 1 and 2.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pages/page_factories.h"
#include "plans_test_support.h"
#include "screen_capture.h"
#include "services/membership_api_exception.h"
#include "widget_finder.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;
using namespace Qt::Literals::StringLiterals;

// Captures the orders page with prepared store data, once per scene. DataHome is the widget under
// the page and keeps the store data alive as long as it exists; capture() then pushes the orders
// page over it, lets it load, runs an optional further action and checks the window's labels. The
// tests differ only in the store they pass and in that action.
class DataHome final : public QWidget {
 public:
  DataHome(platform::ProviderContainer& container, PlansStoreFactory stores)
      : data_(container, testing::sources(MembershipInfo::signedOut()), std::move(stores)) {}

 private:
  testing::PlansScreenData data_;
};

// The store factory and the action are copied into the scene's functions, so these can run for
// several sizes and languages without depending on the arguments of this call.
void capture(const QString& name, PlansStoreFactory stores, std::function<void(testing::ScreenHarness&)> after = {}) {
  testing::CaptureOptions options;
  options.sizes = {QSize(1100, 760), QSize(420, 760)};
  testing::captureScreens(
      u"pages/plans"_s, name, options,
      [=](const ShotLanguage&) {
        return testing::ScreenshotScene{[=](platform::ProviderContainer& c) { return new DataHome(c, stores); },
                                        [=](testing::ScreenHarness& screen) {
                                          platform::ProviderContainer& c = screen.container();
                                          screen.push(c.read(pageFactoriesProvider).ordersPage(c));
                                          // The page has to finish loading before the further
                                          // action runs, because that action may click a widget
                                          // which appears only with the data.
                                          screen.scheduler().advanceBy(std::chrono::milliseconds(1));
                                          screen.settle();
                                          // An empty std::function is false here; calling it would
                                          // throw std::bad_function_call.
                                          if (after) after(screen);
                                        }};
      },
      [](testing::ScreenHarness& screen, const ShotLanguage&) {
        // Comparing with an empty list, rather than checking for emptiness, prints the offending
        // labels when the check fails.
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
      });
}

DedicatedLists sampleOrders() {
  DedicatedLists lists;
  // Requests are built through fromJson, so the sample depends on the JSON keys and not on how the
  // struct is laid out.
  const auto order = [](int id, const char* status, const char* type, int cents, const char* created) {
    return DedicatedOrder::fromJson(platform::Json{{"order_id", id},
                                                   {"product_code", "dedi_personal_overseas_1m"},
                                                   {"status", status},
                                                   {"price_cents", cents},
                                                   {"dedicated_type", type},
                                                   {"created_at", created}});
  };
  // Three requests are one more than the collapsed list shows, so the toggle has something to
  // reveal. They run from newest to oldest with three different statuses, and the rejected one has
  // a price of 0.
  lists.orders = {order(1021, "pending_payment", "personal", 2999, "2026-06-26T08:00:00Z"),
                  order(1020, "provisioning", "team", 26999, "2026-06-20T08:00:00Z"),
                  order(1007, "rejected", "personal", 0, "2026-05-02T08:00:00Z")};
  const auto line = [](const char* type, const char* status, const char* scope, const char* expires) {
    return DedicatedInstance::fromJson(platform::Json{
        {"dedicated_type", type}, {"status", status}, {"region_scope", scope}, {"expires_at_display", expires}});
  };
  // The two lines differ in type, status and region scope, so one shot shows both variants.
  lists.instances = {line("team", "active", "overseas", "2027-02-01"), line("personal", "ready", "domestic", "")};
  return lists;
}

TEST(OrdersScreenScreenshots, RequestsAndLines) {
  capture(u"orders"_s, testing::fixedStores(sampleOrders()));
  capture(u"orders-expanded"_s, testing::fixedStores(sampleOrders()), [](testing::ScreenHarness& screen) {
    // The toggle exists only once the requests are on the page, which capture() has ensured by the
    // time this runs.
    testing::click(testing::findByKey(screen.window(), u"orders.requests.toggle"));
    screen.settle();
  });
}

TEST(OrdersScreenScreenshots, EmptyAndFailed) {
  // Empty braces give default lists, with neither requests nor lines.
  capture(u"orders-empty"_s, testing::fixedStores({}));
  const PlansStoreFactory failing = [] {
    // Only the order list fails; products, instances and teams load as empty lists, so the error
    // card comes from this single failure.
    struct Failing final : PlansStore {
      QCoro::Task<QList<DedicatedProduct>> listProducts() override { co_return {}; }
      // Without co_return this is an ordinary function, so the exception leaves the call itself
      // and not the awaiting of its task.
      QCoro::Task<QList<DedicatedOrder>> listOrders() override { throw MembershipApiException(u"未登录"_s); }
      QCoro::Task<QList<DedicatedInstance>> listInstances() override { co_return {}; }
      QCoro::Task<QList<DedicatedTeam>> listTeams() override { co_return {}; }
      QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder) override {
        throw std::runtime_error("no");
      }
    };
    return std::unique_ptr<PlansStore>(std::make_unique<Failing>());
  };
  capture(u"orders-failed"_s, failing);
}

}  // namespace
}  // namespace brisvale
