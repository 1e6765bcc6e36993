/*
 * Checks how a cached state is copied and compared. The first test takes one state that already
 * holds an error and runs a table of changes over it, looking at all four fields of each copy. The
 * second builds a state without a save time and compares it with an equal one and with copies that
 * differ from it.
 */
#include "services/cache/cached_load_state.h"

#include <gtest/gtest.h>

namespace brisvale {
namespace {

using State = CachedLoadState<QString>;

TEST(CachedLoadState, CopyWithCarriesDataAndSaveTimeButNeverThePreviousError) {
  const platform::UtcTime savedAt = *platform::parseIso(u"2026-06-26T08:00:00.5Z");
  const State failed(QStringLiteral("plan"), false, savedAt, QStringLiteral("网络异常，已显示上次会员状态"));

  struct Case {
    const char* name;
    State::Change change;
    bool isFromCache;
    std::optional<QString> lastError;
  };
  // The copy's error comes from the change alone: the text held by the failed state survives in no
  // row, and even {} drops it while isFromCache stays false.
  const Case cases[] = {
      {"only isFromCache drops the error", {.isFromCache = true}, true, std::nullopt},
      {"revalidating", {.isFromCache = true, .clearLastError = true}, true, std::nullopt},
      {"failed refresh",
       {.isFromCache = true, .lastError = QStringLiteral("offline")},
       true,
       QStringLiteral("offline")},
      {"clearLastError wins over a given error",
       {.lastError = QStringLiteral("x"), .clearLastError = true},
       false,
       std::nullopt},
      {"nothing given keeps isFromCache", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const State copy = failed.copyWith(c.change);
    EXPECT_EQ(copy.data(), QStringLiteral("plan")) << c.name;
    EXPECT_EQ(copy.savedAt(), savedAt) << c.name;
    EXPECT_EQ(copy.isFromCache(), c.isFromCache) << c.name;
    EXPECT_EQ(copy.lastError(), c.lastError) << c.name;
  }
}

TEST(CachedLoadState, PlaceholdersHaveNoSaveTimeAndEqualityCoversEveryField) {
  const State placeholder(QStringLiteral("signed out"), false);
  EXPECT_FALSE(placeholder.savedAt().has_value());
  EXPECT_FALSE(placeholder.lastError().has_value());
  EXPECT_EQ(placeholder, State(QStringLiteral("signed out"), false));
  // Each copy changes one field, so the comparison has to look at that field.
  EXPECT_NE(placeholder, placeholder.copyWith({.isFromCache = true}));
  EXPECT_NE(placeholder, placeholder.copyWith({.lastError = QStringLiteral("e")}));
}

}  // namespace
}  // namespace brisvale
