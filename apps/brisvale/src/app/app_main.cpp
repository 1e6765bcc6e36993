#include "app/app_main.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app_page_factories.h"
#include "controllers/app_lifecycle_refresh_provider.h"
#include "diagnostics/diagnostic_persistence.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "pages/window_close/windows_window_close_coordinator.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "platform/storage/json_file_preference_store.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/preference_store_source.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/plain_label.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcAppMain, "brisvale.app", QtWarningMsg)

// What the window shows when a start-up step failed: what failed, and a way out.
QWidget* makeStartupFailureView(const QString& error) {
  const auto localizations = lookupAppLocalizations(resolveAppLocale(std::nullopt, systemDisplayLocale()));
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("startupFailure"));
  view->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(40, 40, 40, 40);
  layout->setSpacing(12);
  layout->addStretch(1);
  layout->addWidget(
      new PlainLabel(zhOrEn(*localizations, QStringLiteral("无法启动"), QStringLiteral("Could not start")),
                     AppTextStyle::headlineMedium, view));
  auto* detail = new PlainLabel(error, AppTextStyle::bodyMedium, view);
  detail->setWordWrap(true);
  detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(detail);
  auto* quit = new QPushButton(zhOrEn(*localizations, QStringLiteral("退出"), QStringLiteral("Quit")), view);
  setStyleVariant(*quit, "filled");
  QObject::connect(quit, &QPushButton::clicked, view, [] { QCoreApplication::exit(1); });
  layout->addWidget(quit, 0, Qt::AlignLeft);
  layout->addStretch(2);
  return view;
}

// Loads the font database and the text faces on a thread of its own while the start-up waits
// on storage, so the first frame does not wait for them. (Qt's font database is shared between
// threads under its own lock.) The thread ends when done: Qt keeps font engines and faces per
// thread, and a pool thread would keep the face it opened (some 2.5 MiB) through its idle time.
// Only a running client warms up: a second start that hands over and ends must not leave a
// thread reading the font database while the application goes away.
std::unique_ptr<QThread> warmUpTextRendering() {
  std::unique_ptr<QThread> thread(QThread::create([] {
    QFontDatabase::families();
    // Measuring Latin and Chinese text fills the database's fallback lists of the text face
    // (shared between threads; the font engines themselves are made per thread).
    QFontMetricsF(appTextFont(AppTextStyle::bodyMedium)).horizontalAdvance(QStringLiteral("Aa 中文"));
  }));
  thread->setObjectName(QStringLiteral("text warm-up"));
  thread->start();
  return thread;
}

// Releases the process secret store on the event-loop turn after a widget of `window` first
// painted (whichever widget paints: opaque children leave their parents unpainted), then goes.
class ReleaseSecretsAfterFirstPaint final : public QObject {
 public:
  explicit ReleaseSecretsAfterFirstPaint(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        AuthTokenStore::releaseProcessSecretStore();
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
};

// Opens the store and notes in the diagnostics when its file had to be set aside.
QCoro::Task<void> openPreferenceStore(FilePreferenceStoreSource& source) {
  co_await source.obtain();
  if (const platform::JsonFilePreferenceStore* store = source.opened(); store && !store->setAsidePath().isEmpty()) {
    DiagnosticPersistence::instance().lineOnceRestored(
        QStringLiteral("startup"),
        QStringLiteral("preference file could not be read as a JSON object; set aside as %1, the preferences "
                       "start empty")
            .arg(QFileInfo(store->setAsidePath()).fileName()));
  }
}

// What the client left running when it closed (loads in flight, the store's open, their
// hand-overs) ends on an event loop of its own, until none of the tasks spawned after
// `started` runs: a few seconds at most.
void finishSpawnedTasks(platform::SpawnMark started) {
  const auto ended = [started] { return platform::runningSpawnedTasksSince(started) == 0; };
  if (ended()) {
    return;
  }
  QEventLoop loop;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  QObject::connect(&check, &QTimer::timeout, &loop, [&loop, ended] {
    if (ended()) {
      loop.quit();
    }
  });
  check.start(5);
  QTimer::singleShot(std::chrono::seconds(3), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  if (!ended()) {
    qCWarning(lcAppMain) << platform::runningSpawnedTasksSince(started) << "task(s) still running at exit";
  }
}

}  // namespace

VpnRootSeams clientRootSeams() {
  VpnRootSeams seams;
  seams.onLifecycleChanged = &forwardAppLifecycleState;
  seams.makeCloseCoordinator = &makeWindowsWindowCloseCoordinator;
  return seams;
}

struct ClientApplication::Preferences {
  // The process's preference store; goes after the window (pending writes are written).
  FilePreferenceStoreSource source;
  ScopedPreferenceStoreSource install{source};
};

ClientApplication::ClientApplication(AppRunOptions options)
    : options_(std::move(options)), tasksFrom_(platform::spawnMark()) {
  // The rest of the UI binding.
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
  QCoreApplication::setApplicationName(QStringLiteral("brisvale"));
  AppThemeTokens::darkTheme().applyTo(*qApp);
  // Nothing of the first frame needs the stored credential: its store opens after that frame.
  AuthTokenStore::holdProcessSecretStore();

  platform::RunnerOptions runner;
  // Only a running client opens the preference store: a second start hands over and ends.
  // The file is read on a worker while the window is made; the device identity step then
  // finds the store open.
  runner.onPrimary = [this] {
    preferences_ = std::make_unique<Preferences>();
    platform::spawn(openPreferenceStore(preferences_->source), QStringLiteral("preference store open"));
  };
  runner.windowTitle = appTitle(*lookupAppLocalizations(resolveAppLocale(std::nullopt, systemDisplayLocale())));
  runner.plugins = options_.plugins;
  // The window appears with its first content: the root, or what made the start-up fail.
  runner.showWindow = false;
  runner.onStarted = [this](QMainWindow& window, platform::DesktopEmbedding& embedding) {
    textWarmUp_ = warmUpTextRendering();
    // The plug-in's channels are reached through the application's end of the messenger.
    tarnwick_windows_vpn::TarnwickWindowsVpnPlatform::setDefaultMessenger(embedding.appMessenger());
    QPointer<QMainWindow> frame(&window);
    auto runRoot = [this, frame] {
      if (!frame) {
        return;
      }
      container_ = std::make_unique<platform::ProviderContainer>();
      useAppPageFactories(*container_);
      root_ = new VpnRoot(*container_, options_.rootSeams);
      frame->setCentralWidget(root_);
      new ReleaseSecretsAfterFirstPaint(*frame);
      frame->show();
      if (options_.onRootShown) {
        options_.onRootShown(*root_);
      }
    };
    // Both check the window first: it goes before this object does.
    auto onFailed = [this, frame](const QString& error) {
      if (!frame) {
        return;
      }
      startupFailure_ = error;
      AuthTokenStore::releaseProcessSecretStore();
      frame->setCentralWidget(makeStartupFailureView(error));
      frame->show();
      if (options_.onStartupFailed) {
        options_.onStartupFailed(error);
      }
    };
    platform::spawn(runStartup(options_.steps, runRoot, onFailed), QStringLiteral("start-up"));
  };
  runner_ = std::make_unique<platform::DesktopRunner>(std::move(runner));
}

ClientApplication::~ClientApplication() {
  runner_.reset();
  root_ = nullptr;
  container_.reset();
  // What is still running ends while the preference store is there to take its writes.
  finishSpawnedTasks(tasksFrom_);
  // Workers end before the application they use.
  if (textWarmUp_) {
    textWarmUp_->wait();
  }
  QThreadPool::globalInstance()->waitForDone();
  preferences_.reset();
  // A window that went before its first frame leaves the store to whatever comes next.
  AuthTokenStore::releaseProcessSecretStore();
}

bool ClientApplication::isPrimary() const { return runner_->isPrimary(); }

QMainWindow* ClientApplication::window() const { return runner_->window(); }

int runApplication(int argc, char** argv, AppRunOptions options) {
#ifdef __GLIBC__
  // The client's few worker threads share two allocator arenas: by default each new thread
  // gets one of its own, and what a thread frees there stays resident for it alone.
  mallopt(M_ARENA_MAX, 2);
#endif
  // 1. The UI binding.
  QApplication application(argc, argv);
  ClientApplication client(std::move(options));
  if (!client.isPrimary()) {
    return 0;
  }
  return QCoreApplication::exec();
}

}  // namespace brisvale
