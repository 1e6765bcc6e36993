#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "l10n/app_locale.h"
#include "link_opener_fakes.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/core/json.h"
#include "platform/state/provider_container.h"

namespace platform {
class MemoryPreferenceStore;
}

namespace brisvale {

class FixedPreferenceStoreSource;
class Navigator;
class OverlayHost;
class VpnRoot;

namespace testing {

// A screen in the real frame for widget tests: the root view (navigator, overlay host,
// localisation scope) in a main window of a given size, over a state container with an
// in-memory preference store and a platform language the test picks, in virtual time, with a
// fake link opener installed (it answers "opened" and records; no browser starts).
//
//   ScreenHarness screen;                                  // Chinese, 1100 x 760
//   screen.container().overrideWithValue(someProvider, fake);
//   screen.start([](platform::ProviderContainer& c) { return new MyPage(c); });
//   click(findByKey(screen.window(), u"connect-button"));
//   screen.settle();
class ScreenHarness final {
 public:
  using HomeFactory = std::function<QWidget*(platform::ProviderContainer&)>;

  struct Options {
    AppLocale platformLocale = AppLocale(QStringLiteral("zh"));
    QSize windowSize{1100, 760};
    platform::Json preferences = platform::Json::object();
  };

  ScreenHarness();
  explicit ScreenHarness(Options options);
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  // Overrides go in before start().
  platform::ProviderContainer& container() { return *container_; }
  platform::VirtualScheduler& scheduler() { return scheduler_; }
  FakeLinkOpener& links() { return links_; }

  // Shows the root with `home` (none: an empty page) as its first route, and settles.
  void start(HomeFactory home = {});
  // Runs queued work and due virtual timers (no time passes).
  void settle();
  // Settles (with the wake-ups due now) and runs real events (sockets, a backend simulator's
  // answers) until `done` holds; once `timeout` of real time has passed, a failure naming
  // `what` and what the screen showed (describeScreen).
  ::testing::AssertionResult settleUntil(const std::function<bool()>& done, const QString& what,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The top page and the keys of the shown widgets, for failure messages.
  QString describeScreen() const;
  // Pushes `page` on the root navigator and settles; the push's result is dropped.
  void push(QWidget* page);
  void resize(QSize size);
  // Chooses the language ("zh" or "en") as the user would, and settles.
  void chooseLanguage(const QString& code);

  QMainWindow& window() { return *window_; }
  VpnRoot& root() { return *root_; }
  Navigator& navigator();
  OverlayHost& overlays();

 private:
  Options options_;
  platform::VirtualScheduler scheduler_;
  platform::ScopedScheduler useScheduler_{scheduler_};
  FakeLinkOpener links_;
  ScopedLinkOpener useLinks_;
  std::unique_ptr<platform::MemoryPreferenceStore> store_;
  std::unique_ptr<FixedPreferenceStoreSource> source_;
  std::unique_ptr<platform::ProviderContainer> container_;
  std::unique_ptr<QMainWindow> window_;
  VpnRoot* root_ = nullptr;
};

}  // namespace testing
}  // namespace brisvale
