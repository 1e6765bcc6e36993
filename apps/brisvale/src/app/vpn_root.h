#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/toolkit_translations.h"
#include "models/app_lifecycle_state.h"
#include "pages/window_close/root_close_coordinator.h"
#include "platform/state/provider_watcher.h"
#include "widgets/global_key.h"

namespace brisvale {

class Navigator;
class OverlayHost;

// The parts other subsystems plug into the root.
struct VpnRootSeams {
  using CloseCoordinatorFactory = std::function<std::unique_ptr<RootCloseCoordinator>(
      platform::ProviderContainer&, GlobalKey<Navigator>& navigatorKey, GlobalKey<OverlayHost>& messengerKey)>;
  using LifecycleListener = std::function<void(platform::ProviderContainer&, AppLifecycleState)>;
  using HomeFactory = std::function<QWidget*(platform::ProviderContainer&)>;

  // None: no coordinator (the runner's interim answer closes the window).
  CloseCoordinatorFactory makeCloseCoordinator;
  // Hears every application lifecycle change; none: nothing listens.
  LifecycleListener onLifecycleChanged;
  // The home screen; none: HomePage.
  HomeFactory makeHome;
};

// The root view: the application frame inside the main window. It holds the one home screen
// in the root navigator and the overlay host (both bound to the process-wide keys), gives the
// window its title, installs Qt's own catalogues for the language, and is the localisation
// scope of everything inside it. Each build (on every change of the language choice) reads the
// frame's locale again; the first dependency change creates the close coordinator once.
// Application lifecycle changes go to the lifecycle listener for its whole life.
class VpnRoot final : public QWidget, public LocalizationScope {
  Q_OBJECT

 public:
  explicit VpnRoot(platform::ProviderContainer& container, VpnRootSeams seams = {}, QWidget* parent = nullptr);
  ~VpnRoot() override;
  Q_DISABLE_COPY_MOVE(VpnRoot)

  std::shared_ptr<const AppLocalizations> localizations() const override { return localizations_; }
  const AppLocale& locale() const { return locale_; }
  // "Orvanta" under Chinese texts, "Tarnwick Global" otherwise.
  QString title() const;

  Navigator& navigator() const { return *navigator_; }
  OverlayHost& overlays() const { return *overlays_; }
  RootCloseCoordinator* closeCoordinator() const { return closeCoordinator_.get(); }
  const ToolkitTranslations& toolkitTranslations() const { return toolkitTranslations_; }

  // The first call creates the close coordinator and starts its installation; later calls
  // (each build makes one) do nothing.
  void didChangeDependencies();
  // Forwards a lifecycle change to the lifecycle listener.
  void didChangeAppLifecycleState(AppLifecycleState state);

 signals:
  // After each build.
  void rebuilt();

 protected:
  bool event(QEvent* event) override;

 private:
  void build();
  void applyTitle();

  platform::ProviderContainer& container_;
  VpnRootSeams seams_;
  Navigator* navigator_;
  OverlayHost* overlays_;
  std::shared_ptr<const AppLocalizations> localizations_;
  AppLocale locale_;
  ToolkitTranslations toolkitTranslations_;
  std::unique_ptr<RootCloseCoordinator> closeCoordinator_;
  bool coordinatorCreated_ = false;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
