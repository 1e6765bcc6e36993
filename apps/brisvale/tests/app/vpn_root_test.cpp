/*
 * Tests the root widget inside a real main window, from its language handling and window title to
 * its navigator, overlays, lifecycle events and painted pixels. The fixture puts an in-memory
 * store, a changeable platform locale and a fixed home state into a provider container, then shows
 * the root and runs the pending work in virtual time. Tests act through the container's locale
 * notifier or the root itself, then run the scheduler before they look at the result. The painting
 * tests grab the window and count pixels, so they depend on the fixed window size and the dark
 * theme.
 */
#include "app/vpn_root.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "l10n/app_locale_provider.h"
#include "pages/home/home_page.h"
#include "pages/home/home_snapshot_provider.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "services/cache/preference_store_source.h"
#include "widgets/app_language_picker.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/root_keys.h"

namespace brisvale {
namespace {

using platform::Json;

AppLocale tag(const char* text) { return AppLocale::fromTag(QString::fromLatin1(text)); }

class CountingCoordinator final : public RootCloseCoordinator {
 public:
  // Keeps a reference to the test's counter, since the root owns the coordinator and the test
  // could not otherwise read the count.
  explicit CountingCoordinator(int& installs) : installs_(installs) {}
  QCoro::Task<void> installIfNeeded() override {
    ++installs_;
    co_return;
  }

 private:
  int& installs_;
};

// The root in a main window of the runner's size, over an in-memory preference store and a
// platform locale the test sets, in virtual time.
class VpnRootTest : public ::testing::Test {
 protected:
  // The theme is set on the application once for the suite, before any window exists; the pixel
  // checks count light text on a dark background.
  static void SetUpTestSuite() { AppThemeTokens::darkTheme().applyTo(*qApp); }

  // Builds the whole setup afresh, so a test may call it again after TearDown. The overrides go in
  // before the root is made, because the root reads the container from then on. The defaults mean
  // no stored choice and no seams.
  void start(AppLocale platformLocale, Json stored = Json::object(), VpnRootSeams seams = {}) {
    platformLocale_ = std::move(platformLocale);
    store_ = std::make_unique<platform::MemoryPreferenceStore>(std::move(stored), scheduler_);
    source_ = std::make_unique<FixedPreferenceStoreSource>(*store_);
    container_ = std::make_unique<platform::ProviderContainer>();
    // The cast gives the pointer the base type the provider holds; the source itself stays owned
    // by the fixture.
    container_->overrideWithValue(preferenceStoreSourceProvider, static_cast<PreferenceStoreSource*>(source_.get()));
    // The reader looks up the member on every call, so a test can change the platform language
    // after the start by assigning platformLocale_.
    container_->overrideWithValue(platformLocaleProvider, PlatformLocaleReader([this] { return platformLocale_; }));
    // The home shows a fixed state (signed out, lines loading): no backend, no tunnel service.
    container_->overrideWithValue(homeSnapshotProvider, HomeSnapshot{});
    window_ = std::make_unique<QMainWindow>();
    window_->resize(1100, 760);
    root_ = new VpnRoot(*container_, std::move(seams));
    // The window takes ownership of the root here, which leaves root_ as a plain observer.
    window_->setCentralWidget(root_);
    window_->show();
    // Runs the work queued by showing the root, such as taking the stored language, so tests see
    // the settled state.
    scheduler_.runPending();
  }

  void TearDown() override {
    // The window goes first, since it owns the root, which refers to the container. Tests that
    // loop call this by hand and the framework calls it once more at the end; resetting an empty
    // pointer does nothing. root_ dangles until the next start.
    window_.reset();
    container_.reset();
  }

  AppLocaleNotifier& choice() { return container_->notifier(appLocaleProvider); }

  platform::VirtualScheduler scheduler_;
  // Declared after the scheduler it refers to, so it is destroyed before it.
  platform::ScopedScheduler useScheduler_{scheduler_};
  AppLocale platformLocale_;
  std::unique_ptr<platform::MemoryPreferenceStore> store_;
  std::unique_ptr<FixedPreferenceStoreSource> source_;
  std::unique_ptr<platform::ProviderContainer> container_;
  std::unique_ptr<QMainWindow> window_;
  VpnRoot* root_ = nullptr;
};

TEST_F(VpnRootTest, TheTitleFollowsThePlatformLanguageWhenNoneIsChosen) {
  struct Case {
    const char* platform;
    const char* title;
    const char* language;
  };
  // Only English keeps its own title. The regional tag "en-GB" is reduced to "en", "zh-Hant-TW" to
  // "zh", and the unsupported "fr-FR" and "iw" fall back to "zh".
  const Case cases[] = {
      {"fr-FR", "Orvanta", "zh"},
      {"en-GB", "Tarnwick Global", "en"},
      {"zh-Hant-TW", "Orvanta", "zh"},
      {"iw", "Orvanta", "zh"},
  };
  for (const Case& c : cases) {
    start(tag(c.platform));
    EXPECT_EQ(window_->windowTitle(), QLatin1String(c.title)) << c.platform;
    EXPECT_EQ(root_->localizations()->localeName(), QLatin1String(c.language)) << c.platform;
    // Looks the texts up from the home page too, which shows that pages below the root get the
    // same language as the root itself.
    EXPECT_EQ(AppLocalizations::of(root_->navigator().home())->localeName(), QLatin1String(c.language)) << c.platform;
    // Destroys this case's window and container, so the next one starts without the previous
    // language.
    TearDown();
  }
}

TEST_F(VpnRootTest, ChoosingALanguageRebuildsAtOnceAndClearingReturnsToThePlatform) {
  start(tag("zh-CN"));
  int builds = 0;
  QObject::connect(root_, &VpnRoot::rebuilt, root_, [&] { ++builds; });
  // The task is held and not yet waited for: the checks below show that the interface changes
  // after the pending work alone. It is run to its end afterwards, so the choice is complete
  // before it is cleared.
  auto setting = choice().setLocale(tag("en-US"));
  scheduler_.runPending();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tarnwick Global"));
  EXPECT_EQ(root_->locale(), tag("en-US"));
  // English needs no Qt catalogue, as Qt's own texts are in English.
  EXPECT_TRUE(root_->toolkitTranslations().installedCatalogue().isEmpty());
  scheduler_.run(std::move(setting));

  // Changed while English is still chosen, so only clearing the choice can bring it into view. The
  // result "zh" also proves that the platform is read again and not remembered from the start.
  platformLocale_ = tag("zh-TW");
  scheduler_.run(choice().clearLocale());
  scheduler_.runPending();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Orvanta"));
  // The frame's locale is the supported one, language only.
  EXPECT_EQ(root_->locale(), tag("zh"));
  EXPECT_EQ(root_->toolkitTranslations().installedCatalogue(), QStringLiteral("qtbase_zh_CN"));
  // One rebuild for the choice and one for the clearing; a third would mean that a change was
  // handled twice.
  EXPECT_EQ(builds, 2);
  // The home page updates its texts in place.
  EXPECT_EQ(root_->findChild<PlainLabel*>(QStringLiteral("homeHeader.title"))->text(), QStringLiteral("Orvanta"));
}

TEST_F(VpnRootTest, TheStoredChoiceIsTakenRightAfterTheFirstFrame) {
  // The stored "en" has to win over the platform's "zh-CN", with no further step than the pending
  // work that start runs.
  start(tag("zh-CN"), Json{{"app_locale_code", "en"}});
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tarnwick Global"));
}

TEST_F(VpnRootTest, TheCloseCoordinatorIsMadeAndInstalledOnce) {
  int made = 0;
  int installs = 0;
  VpnRootSeams seams;
  // Called by the root with its two keys. The checks inside require that the navigator and the
  // overlay host are already bound, so the coordinator can use them as soon as it is made.
  seams.makeCloseCoordinator = [&](platform::ProviderContainer&, GlobalKey<Navigator>& navigatorKey,
                                   GlobalKey<OverlayHost>& messengerKey) -> std::unique_ptr<RootCloseCoordinator> {
    ++made;
    EXPECT_NE(navigatorKey.current(), nullptr);
    EXPECT_NE(messengerKey.current(), nullptr);
    return std::make_unique<CountingCoordinator>(installs);
  };
  start(tag("zh"), Json::object(), std::move(seams));
  // Two language changes and a direct call to didChangeDependencies each give the root a chance to
  // make a second coordinator; both counters must stay at one.
  scheduler_.run(choice().setLocale(tag("en")));
  scheduler_.run(choice().setLocale(tag("zh")));
  root_->didChangeDependencies();
  scheduler_.runPending();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(installs, 1);
  EXPECT_NE(root_->closeCoordinator(), nullptr);
}

TEST_F(VpnRootTest, LifecycleChangesReachTheListenerInOrder) {
  std::vector<AppLifecycleState> seen;
  VpnRootSeams seams;
  seams.onLifecycleChanged = [&](platform::ProviderContainer&, AppLifecycleState state) { seen.push_back(state); };
  start(tag("zh"), Json::object(), std::move(seams));
  // Showing the window may already have made the application active.
  seen.clear();
  for (const Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationSuspended, Qt::ApplicationActive}) {
    // Calls the handler directly, without changing the real application state, so the sequence
    // does not depend on the window system.
    root_->didChangeAppLifecycleState(appLifecycleStateFrom(state));
  }
  // Suspended maps to paused and active to resumed; the list also fails on a lost, repeated or
  // reordered notice.
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::inactive, AppLifecycleState::paused,
                                                  AppLifecycleState::resumed}));
  // Hidden is checked through the mapping alone and is not sent to the root.
  EXPECT_EQ(appLifecycleStateFrom(Qt::ApplicationHidden), AppLifecycleState::hidden);
}

TEST_F(VpnRootTest, TheRootBindsTheKeysAndHoldsTheHomeAsItsOnlyFirstRoute) {
  start(tag("zh"));
  // The global keys must point at this root's own objects, not at those of a root from an earlier
  // test.
  EXPECT_EQ(rootNavigatorKey().current(), &root_->navigator());
  EXPECT_EQ(rootScaffoldMessengerKey().current(), &root_->overlays());
  EXPECT_EQ(root_->navigator().depth(), 1);
  EXPECT_NE(qobject_cast<HomePage*>(root_->navigator().home()), nullptr);
  EXPECT_EQ(Navigator::of(root_->navigator().home()), &root_->navigator());
}

// Pixels inside `area` at least as light as text of the theme's muted colour.
int textPixels(const QImage& image, const QRect& area) {
  int count = 0;
  // Both ends are included because QRect's bottom() is top + height - 1, and right() likewise.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      count += image.pixelColor(x, y).lightness() > 140 ? 1 : 0;
    }
  }
  return count;
}

TEST_F(VpnRootTest, TheRootPaintsInBothLanguages) {
  QTemporaryDir temporary;
  // With the variable set the pictures are kept in that folder; otherwise they go to a temporary
  // one that is removed with the test.
  const QString folder = qEnvironmentVariableIsSet("BRISVALE_SCREENSHOT_DIR")
                             ? qEnvironmentVariable("BRISVALE_SCREENSHOT_DIR")
                             : temporary.path();
  QDir().mkpath(folder);
  QImage shots[2];
  const char* languages[] = {"zh", "en"};
  for (int i = 0; i < 2; ++i) {
    start(tag(languages[i]));
    QImage image = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Fatal, because the coordinates below count on one image pixel per window unit. On a scaled
    // display the grab would be larger and the check stops the test.
    ASSERT_EQ(image.size(), QSize(1100, 760));
    const QString path = QDir(folder).filePath(QStringLiteral("root-%1.png").arg(QLatin1String(languages[i])));
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    // The themed background: dark everywhere away from the glows, never the default grey.
    const QColor corner = image.pixelColor(image.width() / 2, image.height() - 5);
    EXPECT_LT(corner.lightness(), 60);
    // The title and the line below it were painted in the text colour.
    auto* title = root_->findChild<PlainLabel*>(QStringLiteral("homeHeader.title"));
    auto* subtitle = root_->findChild<QWidget*>(QStringLiteral("homeHeader.tagline"));
    // Translates the label's own origin into window coordinates, which are the image's coordinates
    // too.
    const QRect titleArea(title->mapTo(window_.get(), QPoint()), title->size());
    const QRect subtitleArea(subtitle->mapTo(window_.get(), QPoint()), subtitle->size());
    // The limits are lower bounds, not exact counts, so they hold for different fonts while an
    // empty or dark-on-dark label still fails.
    EXPECT_GT(textPixels(image, titleArea), 300) << languages[i];
    EXPECT_GT(textPixels(image, subtitleArea), 150) << languages[i];
    shots[i] = image;
    TearDown();
  }
  // Identical pictures would mean that the language never reached the painting.
  EXPECT_NE(shots[0], shots[1]);
}

TEST_F(VpnRootTest, TheLanguageSheetPaintsOverTheRoot) {
  start(tag("zh"));
  // Spawned and not run to its end, so the sheet is still open when the window is grabbed.
  platform::spawn(showAppLanguagePicker(root_->navigator().home(), *container_), QStringLiteral("sheet"));
  scheduler_.runPending();
  // Exactly one modal must be open, or the picture would not show the sheet.
  ASSERT_EQ(root_->overlays().modalCount(), 1);
  const QImage image = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (qEnvironmentVariableIsSet("BRISVALE_SCREENSHOT_DIR")) {
    image.save(
        QDir(qEnvironmentVariable("BRISVALE_SCREENSHOT_DIR")).filePath(QStringLiteral("root-zh-language-sheet.png")));
  }
  QWidget* check = root_->findChild<QWidget*>(QStringLiteral("appLanguage.system.check"));
  ASSERT_NE(check, nullptr);
  const QRect checkArea(check->mapTo(window_.get(), QPoint()), check->size());
  int accent = 0;
  for (int y = checkArea.top(); y <= checkArea.bottom(); ++y) {
    for (int x = checkArea.left(); x <= checkArea.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Strong blue and green with little red. White text has full red and is not counted, nor is
      // the dark background, which lacks blue and green.
      accent += (c.blue() > 150 && c.green() > 120 && c.red() < 90) ? 1 : 0;
    }
  }
  EXPECT_GT(accent, 20) << "the check mark in the accent colour";
  // The sheet's rows are ordered top to bottom in the lower part of the window.
  const QWidget* english = root_->findChild<QWidget*>(QStringLiteral("appLanguage.en"));
  // The English row must start below y = 380, half of the 760 high window.
  EXPECT_GT(english->mapTo(window_.get(), QPoint()).y(), 760 / 2);
}

// Chinese text needs a CJK face: two different words must not paint the same (missing-glyph
// boxes would).
TEST(ChineseGlyphs, AreAvailableForTheTextStyles) {
  const QFont font = appTextFont(AppTextStyle::headlineLarge);
  // Each text is painted in the same font, place and size, so two pictures can differ only through
  // the glyphs.
  const auto paint = [&font](const QString& text) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
  };
  EXPECT_NE(paint(QStringLiteral("连接")), paint(QStringLiteral("主页")));
  // Compares with blanks as well, since a word that paints nothing would otherwise go unnoticed.
  EXPECT_NE(paint(QStringLiteral("连接")), paint(QStringLiteral("  ")));
}

}  // namespace
}  // namespace brisvale
