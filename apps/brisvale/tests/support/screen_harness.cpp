/*
 * Runs the app's root widget in a real window, over preferences held in memory and a scheduler the
 * test drives. The constructor prepares the store and the container's overrides, and start() then
 * builds the window and the root from that container. Overrides of a test's own belong between the
 * two; push(), resize() and the navigator need start() first. The methods that change the screen
 * end in settle(), so a test sees the result of the work then pending.
 */
#include "screen_harness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

#include "app/app_page_factories.h"
#include "app/vpn_root.h"
#include "l10n/app_locale_provider.h"
#include "platform/async/spawn.h"
#include "platform/storage/memory_preference_store.h"
#include "screen_wait.h"
#include "services/cache/preference_store_source.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale::testing {

ScreenHarness::ScreenHarness() : ScreenHarness(Options{}) {}

// links_ must be initialized before useLinks_, which takes its opener from it.
ScreenHarness::ScreenHarness(Options options) : options_(std::move(options)), useLinks_(links_.opener()) {
  // A static's initializer runs once, so the first harness themes the application for the whole
  // process; qApp must exist by then.
  static const bool themed = [] {
    AppThemeTokens::darkTheme().applyTo(*qApp);
    return true;
  }();
  (void)themed;
  store_ = std::make_unique<platform::MemoryPreferenceStore>(options_.preferences, scheduler_);
  source_ = std::make_unique<FixedPreferenceStoreSource>(*store_);
  container_ = std::make_unique<platform::ProviderContainer>();
  useAppPageFactories(*container_);
  // The container gets a plain pointer while source_ keeps the ownership. The cast makes the
  // value's type the interface, not the fixed source.
  container_->overrideWithValue(preferenceStoreSourceProvider, static_cast<PreferenceStoreSource*>(source_.get()));
  // A local copy, so the reader captures the value and not the harness.
  const AppLocale platformLocale = options_.platformLocale;
  container_->overrideWithValue(platformLocaleProvider,
                                PlatformLocaleReader([platformLocale] { return platformLocale; }));
}

ScreenHarness::~ScreenHarness() {
  // The order matters: the root holds on to the container, so the window goes first, then the
  // widgets left to deleteLater, and the container last.
  window_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  container_.reset();
}

void ScreenHarness::start(HomeFactory home) {
  VpnRootSeams seams;
  seams.makeHome = [home = std::move(home)](platform::ProviderContainer& container) -> QWidget* {
    // An empty factory gives a blank page, so a test can start without a home of its own.
    return home ? home(container) : new QWidget;
  };
  window_ = std::make_unique<QMainWindow>();
  window_->resize(options_.windowSize);
  root_ = new VpnRoot(*container_, std::move(seams));
  // The window takes ownership of the root here; root_ only points to it.
  window_->setCentralWidget(root_);
  // The pointer away from the window: nothing shows a hover it did not ask for.
  QCursor::setPos(-100, -100);
  window_->show();
  settle();
}

void ScreenHarness::settle() { scheduler_.runPending(); }

::testing::AssertionResult ScreenHarness::settleUntil(const std::function<bool()>& done, const QString& what,
                                                      std::chrono::milliseconds timeout) {
  // Each turn runs what is queued and the wake-ups due now (zero-delay ones, the stores').
  return waitFor(
      done, what, timeout, [this] { return describeScreen(); },
      [this] { scheduler_.advanceBy(std::chrono::milliseconds(0)); });
}

QString ScreenHarness::describeScreen() const {
  // Before start() there is no window to describe, so this returns early.
  if (root_ == nullptr) return QStringLiteral("not started");
  return testing::describeScreen(*window_, root_->navigator().top());
}

void ScreenHarness::push(QWidget* page) {
  // Spawned and not awaited, so push() can return while the page is still open.
  platform::spawn(navigator().push(page), QStringLiteral("test page"));
  settle();
}

void ScreenHarness::resize(QSize size) {
  window_->resize(size);
  settle();
}

void ScreenHarness::chooseLanguage(const QString& code) {
  scheduler_.run(container_->notifier(appLocaleProvider).setLocale(AppLocale(code)));
  settle();
}

Navigator& ScreenHarness::navigator() { return root_->navigator(); }

OverlayHost& ScreenHarness::overlays() { return root_->overlays(); }

}  // namespace brisvale::testing
