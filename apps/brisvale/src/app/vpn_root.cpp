/*
 * Builds the widget tree of the root view and keeps its language, window title and close
 * coordinator up to date. The constructor sets the order: navigator, overlays, key binding,
 * coordinator, then the locale watch that drives build().
 */
#include "app/vpn_root.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/home/home_page.h"
#include "platform/async/spawn.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/root_keys.h"

namespace brisvale {

VpnRoot::VpnRoot(platform::ProviderContainer& container, VpnRootSeams seams, QWidget* parent)
    : QWidget(parent), container_(container), seams_(std::move(seams)), watcher_(container) {
  setObjectName(QStringLiteral("vpnRoot"));
  setAutoFillBackground(true);
  QWidget* home = seams_.makeHome ? seams_.makeHome(container_) : new HomePage(container_);
  navigator_ = new Navigator(home, this);
  navigator_->setObjectName(QStringLiteral("rootNavigator"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  // Created after the navigator, so its overlays stack above the pages.
  overlays_ = new OverlayHost(*this);
  // Bound before didChangeDependencies() below, which hands both keys to the coordinator factory.
  rootNavigatorKey().bind(navigator_);
  rootScaffoldMessengerKey().bind(overlays_);

  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { didChangeAppLifecycleState(appLifecycleStateFrom(state)); });

  // The toolkit's order: the first dependency change, then the first build.
  didChangeDependencies();
  watcher_.watch(activeAppLocaleProvider, [this](const AppLocale&) { build(); });
}

VpnRoot::~VpnRoot() = default;

// Empty until a build has read the texts.
QString VpnRoot::title() const { return localizations_ ? appTitle(*localizations_) : QString(); }

void VpnRoot::didChangeDependencies() {
  if (coordinatorCreated_) {
    return;
  }
  // Set before the factory runs, so neither a nested call nor a factory that returns null leads to
  // a second attempt.
  coordinatorCreated_ = true;
  if (!seams_.makeCloseCoordinator) {
    return;
  }
  closeCoordinator_ = seams_.makeCloseCoordinator(container_, rootNavigatorKey(), rootScaffoldMessengerKey());
  if (closeCoordinator_) {
    platform::spawn(closeCoordinator_->installIfNeeded(), QStringLiteral("window close coordinator installation"));
  }
}

void VpnRoot::didChangeAppLifecycleState(AppLifecycleState state) {
  if (seams_.onLifecycleChanged) {
    seams_.onLifecycleChanged(container_, state);
  }
}

void VpnRoot::build() {
  // A rebuild is also a dependency change; only the first one acts.
  didChangeDependencies();
  locale_ = container_.read(activeAppLocaleProvider);
  localizations_ = container_.read(appLocalizationsProvider);
  toolkitTranslations_.apply(locale_);
  applyTitle();
  // Sent last, so listeners find the new locale, texts and title in place.
  emit rebuilt();
}

void VpnRoot::applyTitle() {
  const QString text = title();
  setWindowTitle(text);
  // Without a parent, window() is the root itself, which already has the title.
  if (QWidget* frame = window(); frame != this) {
    frame->setWindowTitle(text);
  }
}

// ClientApplication makes the root without a parent, so a title applied before setCentralWidget()
// cannot reach the main window. The reparenting event applies it there.
bool VpnRoot::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange) {
    applyTitle();
  }
  return handled;
}

}  // namespace brisvale
