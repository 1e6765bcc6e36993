/*
 * Checks how a stored language preference becomes the app's locale choice, and how that choice, or
 * else the platform's locale, drives the active locale and the texts. The fixture joins a provider
 * container to an in-memory store and a platform locale the tests can change. Store work waits for
 * the virtual scheduler, so a test can look at the state before a read or write has finished and
 * again after it. A restart replaces the container alone, so what comes back afterwards comes from
 * the store.
 */
#include "l10n/app_locale_provider.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/virtual_scheduler.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "services/cache/preference_store_source.h"

namespace brisvale {
namespace {

using platform::Json;

const QString kKey = QStringLiteral("app_locale_code");

// A container over an in-memory preference store, in virtual time; "restart" makes a new
// container over the same store.
class AppLocaleNotifierTest : public ::testing::Test {
 protected:
  explicit AppLocaleNotifierTest(Json stored = Json::object()) : store_(std::move(stored), scheduler_) { restart(); }

  // The default platform locale is French, which the app has no texts for, so Chinese or English
  // in a test comes from a choice or from the fallback.
  void restart(AppLocale platformLocale = AppLocale(QStringLiteral("fr"), {}, QStringLiteral("FR"))) {
    container_ = std::make_unique<platform::ProviderContainer>();
    container_->overrideWithValue(preferenceStoreSourceProvider, static_cast<PreferenceStoreSource*>(&source_));
    platformLocale_ = platformLocale;
    // The reader looks at the member when it is called, so a test can change platformLocale_
    // without a new override; the change shows once the provider is built again.
    container_->overrideWithValue(platformLocaleProvider, PlatformLocaleReader([this] { return platformLocale_; }));
  }

  std::optional<AppLocale> choice() { return container_->read(appLocaleProvider); }
  AppLocaleNotifier& notifier() { return container_->notifier(appLocaleProvider); }

  // The order matters: the members below take references to the scheduler and the store.
  // Destruction runs in reverse, so the container goes first, while everything it uses still
  // exists.
  platform::VirtualScheduler scheduler_;
  platform::ScopedScheduler useScheduler_{scheduler_};
  platform::MemoryPreferenceStore store_;
  FixedPreferenceStoreSource source_{store_};
  AppLocale platformLocale_;
  std::unique_ptr<platform::ProviderContainer> container_;
};

// The match is exact: "ZH", "zh_CN" and " en" give no choice, so neither case, region nor blanks
// are forgiven. The null row stands for a missing preference.
TEST_F(AppLocaleNotifierTest, OnlyExactlyZhOrEnIsTakenFromThePreference) {
  struct Case {
    Json stored;
    std::optional<AppLocale> choice;
  };
  const Case cases[] = {
      {"zh", AppLocale(QStringLiteral("zh"))},
      {"en", AppLocale(QStringLiteral("en"))},
      {"fr", std::nullopt},
      {"ZH", std::nullopt},
      {"zh_CN", std::nullopt},
      {" en", std::nullopt},
      {1, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    store_.setFailWrites(false);
    // The store is shared by the rows and the one before leaves the integer 1 under the key, so
    // the key must be removed to test a missing preference.
    if (c.stored.is_null()) {
      scheduler_.run(store_.remove(kKey));
    } else if (c.stored.is_string()) {
      scheduler_.run(store_.setString(kKey, QString::fromStdString(c.stored.get<std::string>())));
    } else {
      scheduler_.run(store_.setInt(kKey, c.stored.get<int>()));
    }
    restart();
    EXPECT_EQ(choice(), std::nullopt) << c.stored.dump() << ": none until the stored one is read";
    scheduler_.runPending();
    EXPECT_EQ(choice(), c.choice) << c.stored.dump();
  }
}

TEST_F(AppLocaleNotifierTest, SetLocaleTakesEffectAtOnceStoresTheLanguageAndSurvivesARestart) {
  scheduler_.runPending();
  const AppLocale englishUs(QStringLiteral("en"), {}, QStringLiteral("US"));
  // The returned work is held back and the choice checked before the scheduler runs it, which
  // shows that the state changes ahead of the write.
  auto setting = notifier().setLocale(englishUs);
  EXPECT_EQ(choice(), englishUs);
  scheduler_.run(std::move(setting));
  EXPECT_EQ(store_.getString(kKey), QStringLiteral("en"));

  restart();
  EXPECT_EQ(choice(), std::nullopt);
  scheduler_.runPending();
  // Only the language was stored, so en_US comes back as plain en after the restart.
  EXPECT_EQ(choice(), AppLocale(QStringLiteral("en")));

  auto clearing = notifier().clearLocale();
  EXPECT_EQ(choice(), std::nullopt);
  scheduler_.run(std::move(clearing));
  EXPECT_FALSE(store_.contains(kKey));
}

TEST_F(AppLocaleNotifierTest, AChoiceMadeBeforeTheStoredOneIsReadWins) {
  scheduler_.run(store_.setString(kKey, QStringLiteral("zh")));
  restart();
  // Read for its effect: the provider is in use with the stored zh still unread when setLocale is
  // called. The late zh must not replace en.
  choice();
  auto setting = notifier().setLocale(AppLocale(QStringLiteral("en")));
  scheduler_.run(std::move(setting));
  EXPECT_EQ(choice(), AppLocale(QStringLiteral("en")));
}

TEST_F(AppLocaleNotifierTest, AFailedStoreKeepsTheNewChoiceForThisRun) {
  scheduler_.runPending();
  store_.setFailWrites(true);
  // The write error reaches whoever waits for setLocale, but the choice is not rolled back.
  EXPECT_THROW(scheduler_.run(notifier().setLocale(AppLocale(QStringLiteral("zh")))), platform::PreferenceWriteError);
  EXPECT_EQ(choice(), AppLocale(QStringLiteral("zh")));
}

TEST_F(AppLocaleNotifierTest, TheFrameFollowsTheChoiceAndElseThePlatform) {
  scheduler_.runPending();
  std::vector<QString> titles;
  auto subscription = container_->listen(appLocalizationsProvider,
                                         [&](const auto&, const auto& next) { titles.push_back(appTitle(*next)); });
  // Without a choice the platform's fr_FR resolves to Chinese.
  EXPECT_EQ(container_->read(activeAppLocaleProvider), AppLocale(QStringLiteral("zh")));
  EXPECT_TRUE(isZh(*container_->read(appLocalizationsProvider)));

  scheduler_.run(notifier().setLocale(AppLocale(QStringLiteral("en"), {}, QStringLiteral("US"))));
  EXPECT_EQ(container_->read(activeAppLocaleProvider), AppLocale(QStringLiteral("en"), {}, QStringLiteral("US")));
  EXPECT_EQ(container_->read(appLocalizationsProvider)->localeName(), QStringLiteral("en"));

  // Clearing reads the platform again at that rebuild.
  platformLocale_ = AppLocale(QStringLiteral("en"), {}, QStringLiteral("GB"));
  scheduler_.run(notifier().clearLocale());
  // A platform locale is cut to its language, so en_GB gives en, while the explicit choice above
  // kept its US region.
  EXPECT_EQ(container_->read(activeAppLocaleProvider), AppLocale(QStringLiteral("en")));
  scheduler_.runPending();
  // One title since listening began, from zh to en; the later change of locale gave listeners
  // nothing new.
  EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Tarnwick Global")})) << "en_US to en keeps the texts";

  platformLocale_ = AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW"));
  scheduler_.run(notifier().setLocale(AppLocale(QStringLiteral("zh"))));
  scheduler_.runPending();
  EXPECT_EQ(titles.back(), QStringLiteral("Orvanta"));
}

}  // namespace
}  // namespace brisvale
