/*
 * Drives the language sheet through taps and keys and checks its rows, the chosen locale and what
 * reaches the preference store. The window supplies the texts, the container holds the choice, and
 * a memory store behind an overridden provider records the writes. A tap changes the choice at
 * once, while storing it and closing the sheet wait for the virtual scheduler. Tests use that gap
 * to look at the sheet, or dismiss it, before the write is done.
 */
#include "widgets/app_language_picker.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "l10n/app_locale_provider.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "services/cache/preference_store_source.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/tappable.h"

namespace brisvale {
namespace {

// A window that provides the language the test sets, with an overlay host, as the root does.
class ScopeWindow final : public QWidget, public LocalizationScope {
 public:
  explicit ScopeWindow(platform::Scheduler& scheduler) : overlays(new OverlayHost(*this, scheduler)) {
    resize(800, 600);
  }
  std::shared_ptr<const AppLocalizations> localizations() const override { return active; }

  // A plain field: a test that changes the locale in the container has to set the matching texts
  // here itself.
  std::shared_ptr<const AppLocalizations> active = lookupAppLocalizations(AppLocale(QStringLiteral("zh")));
  OverlayHost* overlays;
};

class AppLanguagePickerTest : public ::testing::Test {
 protected:
  AppLanguagePickerTest() {
    // The override comes before a sheet is opened, so that choices are written to store_, where
    // their commits can be counted.
    container_.overrideWithValue(preferenceStoreSourceProvider, static_cast<PreferenceStoreSource*>(&source_));
    window_.show();
    scheduler_.runPending();
  }

  // Opens the sheet; the returned flag turns true when showAppLanguagePicker completes.
  std::shared_ptr<bool> open() {
    auto closed = std::make_shared<bool>(false);
    // The lambda captures nothing and gets the task and the flag as parameters. Parameters are
    // kept in the coroutine's frame, while captures would be gone with the temporary lambda once
    // this statement ends, before the sheet is closed.
    [](QCoro::Task<void> task, std::shared_ptr<bool> done) -> QCoro::Task<void> {
      co_await std::move(task);
      *done = true;
    }(showAppLanguagePicker(&window_, container_), closed);
    return closed;
  }

  Tappable* row(const char* name) const { return window_.findChild<Tappable*>(QString::fromLatin1(name)); }
  // Gives false both for a row without a check mark and for one whose mark is hidden.
  bool checked(const char* name) const {
    QWidget* check = window_.findChild<QWidget*>(QString::fromLatin1(name) + QStringLiteral(".check"));
    return check != nullptr && check->isVisibleTo(&window_);
  }
  QString text(const char* name) const { return row(name)->findChild<ElidedLabel*>()->text(); }

  // The order of these members matters: the scheduler comes first because the store, the scoped
  // scheduler and the window take it, and the source follows the store it wraps. Destruction runs
  // the other way, so the window goes first and the scheduler last.
  platform::VirtualScheduler scheduler_;
  platform::ScopedScheduler useScheduler_{scheduler_};
  platform::MemoryPreferenceStore store_{platform::Json::object(), scheduler_};
  FixedPreferenceStoreSource source_{store_};
  platform::ProviderContainer container_;
  ScopeWindow window_{scheduler_};
};

TEST_F(AppLanguagePickerTest, ThreeRowsWithTheCheckOnTheCurrentChoice) {
  open();
  ASSERT_NE(row("appLanguage.system"), nullptr);
  EXPECT_EQ(text("appLanguage.system"), QStringLiteral("跟随系统"));
  EXPECT_EQ(text("appLanguage.zh"), QStringLiteral("简体中文"));
  EXPECT_EQ(text("appLanguage.en"), QStringLiteral("English"));
  EXPECT_TRUE(checked("appLanguage.system"));
  EXPECT_FALSE(checked("appLanguage.zh"));
  EXPECT_FALSE(checked("appLanguage.en"));
  QWidget* system = row("appLanguage.system");
  QWidget* english = row("appLanguage.en");
  EXPECT_LT(system->mapTo(&window_, QPoint()).y(), english->mapTo(&window_, QPoint()).y());
  // Readers: choices named by their keys and described by their texts, the current one checked.
  QAccessibleInterface* englishNode = QAccessible::queryAccessibleInterface(english);
  EXPECT_EQ(englishNode->role(), QAccessible::PushButton);
  EXPECT_EQ(englishNode->text(QAccessible::Name), QStringLiteral("appLanguage.en"));
  EXPECT_EQ(englishNode->text(QAccessible::Description), QStringLiteral("English"));
  // The labels inside the row are not nodes of their own, so a reader meets one button per
  // language.
  EXPECT_EQ(englishNode->childCount(), 0);
  EXPECT_TRUE(englishNode->state().checkable);
  EXPECT_FALSE(englishNode->state().checked);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(system)->state().checked);
  // The account screen's subtitle of the language row, from the same scope.
  EXPECT_EQ(appLanguageSubtitle(system, std::nullopt), QStringLiteral("跟随系统"));
  // The region does not get in the way: en with US still reads as English.
  EXPECT_EQ(appLanguageSubtitle(system, AppLocale(QStringLiteral("en"), {}, QStringLiteral("US"))),
            QStringLiteral("English"));
}

TEST_F(AppLanguagePickerTest, TheFirstRowFollowsTheLanguageActiveAtOpeningAndTheCheckTheChoice) {
  scheduler_.run(
      container_.notifier(appLocaleProvider).setLocale(AppLocale(QStringLiteral("en"), {}, QStringLiteral("US"))));
  // Only the texts change here; the choice was made above. The first row is then in English, while
  // the check goes to the en row although the choice carries the region US.
  window_.active = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
  open();
  EXPECT_EQ(text("appLanguage.system"), QStringLiteral("Follow system"));
  EXPECT_TRUE(checked("appLanguage.en"));
  EXPECT_FALSE(checked("appLanguage.system"));
}

TEST_F(AppLanguagePickerTest, ATapMakesAndStoresTheChoiceThenClosesTheSheet) {
  auto closed = open();
  QTest::mouseClick(row("appLanguage.en"), Qt::LeftButton);
  // Read before the scheduler runs: the choice takes effect with the tap itself, ahead of the
  // store.
  EXPECT_EQ(container_.read(appLocaleProvider), AppLocale(QStringLiteral("en")));
  EXPECT_EQ(window_.overlays->modalCount(), 1) << "open until the choice is stored";
  scheduler_.runUntil([&] { return *closed; });
  EXPECT_TRUE(*closed);
  EXPECT_EQ(store_.getString(QStringLiteral("app_locale_code")), QStringLiteral("en"));
  EXPECT_EQ(window_.overlays->modalCount(), 0);

  closed = open();
  EXPECT_TRUE(checked("appLanguage.en"));
  QTest::mouseClick(row("appLanguage.system"), Qt::LeftButton);
  scheduler_.runUntil([&] { return *closed; });
  // Following the system is kept as no choice at all: the provider holds nullopt and the key is
  // removed from the store rather than set to a special value.
  EXPECT_EQ(container_.read(appLocaleProvider), std::nullopt);
  EXPECT_FALSE(store_.contains(QStringLiteral("app_locale_code")));
}

TEST_F(AppLanguagePickerTest, DismissingChangesNothing) {
  auto closed = open();
  // The key goes to a row that is not the current choice, so an Escape that also picked the row
  // would show up in the provider or in the commit count.
  QTest::keyClick(row("appLanguage.zh"), Qt::Key_Escape);
  scheduler_.runUntil([&] { return *closed; });
  EXPECT_TRUE(*closed);
  EXPECT_EQ(container_.read(appLocaleProvider), std::nullopt);
  EXPECT_EQ(store_.commitCount(), 0);
}

TEST_F(AppLanguagePickerTest, ASheetDismissedWhileTheChoiceIsStoredLeavesTheNextSheetOpen) {
  const auto first = open();
  QTest::mouseClick(row("appLanguage.en"), Qt::LeftButton);
  // The test does not run the scheduler between the tap and this key, so the sheet is dismissed
  // with the write still pending.
  QTest::keyClick(row("appLanguage.en"), Qt::Key_Escape);
  ASSERT_EQ(store_.commitCount(), 0) << "dismissed while the choice is being stored";
  scheduler_.runUntil([&] { return *first; });
  const auto second = open();
  ASSERT_EQ(window_.overlays->modalCount(), 1);

  // The write of the first sheet finishes while the second is open. The extra runPending() lets
  // whatever waits for that write go on, which is the moment when a close aimed at the top sheet
  // would hit the wrong one.
  scheduler_.runUntil([&] { return store_.commitCount() == 1; });
  scheduler_.runPending();
  EXPECT_EQ(store_.getString(QStringLiteral("app_locale_code")), QStringLiteral("en"));
  EXPECT_EQ(window_.overlays->modalCount(), 1) << "the later sheet is not closed by the earlier choice";
  EXPECT_FALSE(*second);
}

TEST_F(AppLanguagePickerTest, AChoiceThatCannotBeStoredHoldsAndTheSheetStaysOpen) {
  store_.setFailWrites(true);
  auto closed = open();
  QTest::mouseClick(row("appLanguage.zh"), Qt::LeftButton);
  scheduler_.runPending();
  // A second of virtual time gives a late close the chance to happen before the sheet is found
  // still open.
  scheduler_.advanceBy(std::chrono::seconds(1));
  EXPECT_FALSE(*closed);
  EXPECT_EQ(window_.overlays->modalCount(), 1);
  // The failed write does not undo the choice: the locale stays zh for the running app.
  EXPECT_EQ(container_.read(appLocaleProvider), AppLocale(QStringLiteral("zh")));

  store_.setFailWrites(false);
  // The sheet left open is still usable: with writes working again, another tap stores its choice
  // and closes it.
  QTest::mouseClick(row("appLanguage.en"), Qt::LeftButton);
  scheduler_.runUntil([&] { return *closed; });
  EXPECT_TRUE(*closed);
}

}  // namespace
}  // namespace brisvale
