#include "widgets/status_pill.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/elided_label.h"

namespace brisvale {
namespace {

TEST(StatusPillTest, ShowsItsLabelIconAndColourAndIsOnlyAsWideAsItsContent) {
  StatusPill pill(QStringLiteral("已连接"), QColor::fromRgba(AppThemeTokens::kGreen), AppIcons::checkCircle);
  pill.show();
  EXPECT_EQ(testing::visibleTexts(pill), QStringList{QStringLiteral("已连接")});
  EXPECT_EQ(pill.findChild<IconLabel*>()->colour(), QColor::fromRgba(AppThemeTokens::kGreen));
  EXPECT_EQ(pill.findChild<ElidedLabel*>()->colour(), QColor::fromRgba(AppThemeTokens::kGreen));
  const int narrow = pill.sizeHint().width();
  pill.setLabel(QStringLiteral("Connected and verified"));
  EXPECT_GT(pill.sizeHint().width(), narrow);
  EXPECT_EQ(pill.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
  pill.setColour(QColor::fromRgba(AppThemeTokens::kRed));
  EXPECT_EQ(pill.findChild<IconLabel*>()->colour(), QColor::fromRgba(AppThemeTokens::kRed));
}

}  // namespace
}  // namespace brisvale
