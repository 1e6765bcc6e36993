/*
 * Changes the label, width and colour of one pill in turn and reads the outcome from its child
 * labels. The width hint follows the text, and a pill squeezed below that hint scales its line
 * down while the full text stays.
 */
#include "widgets/status_pill.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/fit_text_label.h"

namespace brisvale {
namespace {

TEST(StatusPillTest, ShowsItsLabelIconAndColourAndIsOnlyAsWideAsItsContent) {
  StatusPill pill(QStringLiteral("已连接"), QColor::fromRgba(AppThemeTokens::kGreen), AppIcons::checkCircle);
  pill.show();
  EXPECT_EQ(testing::visibleTexts(pill), QStringList{QStringLiteral("已连接")});
  EXPECT_EQ(pill.findChild<IconLabel*>()->colour(), QColor::fromRgba(AppThemeTokens::kGreen));
  // ASSERT ends the test here if the label is missing, before the next check dereferences it.
  ASSERT_NE(pill.findChild<FitTextLabel*>(), nullptr);
  EXPECT_EQ(pill.findChild<FitTextLabel*>()->palette().color(QPalette::WindowText),
            QColor::fromRgba(AppThemeTokens::kGreen));
  const int narrow = pill.sizeHint().width();
  pill.setLabel(QStringLiteral("Connected and verified"));
  EXPECT_GT(pill.sizeHint().width(), narrow);
  // Maximum makes the hint an upper bound: a layout may shrink the pill but not stretch it.
  EXPECT_EQ(pill.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
  // Narrower than its label: the one line is drawn smaller, never cut.
  pill.resize(pill.sizeHint().width() / 2, pill.sizeHint().height());
  // Lets pending layout work run, so that the text label has its reduced width before its scale is
  // read.
  QApplication::processEvents();
  EXPECT_LT(pill.findChild<FitTextLabel*>()->fittedScale(), 1.0);
  EXPECT_EQ(testing::visibleTexts(pill), QStringList{QStringLiteral("Connected and verified")});
  pill.setColour(QColor::fromRgba(AppThemeTokens::kRed));
  EXPECT_EQ(pill.findChild<IconLabel*>()->colour(), QColor::fromRgba(AppThemeTokens::kRed));
}

}  // namespace
}  // namespace brisvale
