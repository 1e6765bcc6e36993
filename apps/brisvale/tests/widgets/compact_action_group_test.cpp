/*
 * Checks action rows and the group that holds them, side by side with account entries where the
 * two kinds share behaviour or part ways. The tests look at dividers, at the height a subtitle
 * costs, at how a long subtitle is cut and at where a tap may land. Heights are compared through
 * heightForWidth(), which needs no shown widget.
 */
#include "widgets/compact_action_group.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "widget_finder.h"
#include "widgets/account_grouped_entries.h"
#include "widgets/app_icons.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"

namespace brisvale {
namespace {

CompactActionRow* row(
    const QString& title, const QString& subtitle, TapAction action = [] {}) {
  return new CompactActionRow(AppIcons::privacyTip, title, subtitle, std::move(action), AppIcons::openInNew);
}

TEST(CompactActionGroupTest, DividersIndented48SitOnlyBetweenRows) {
  // An empty group and a single row have nothing to separate, and three rows need two dividers.
  // The max() below keeps a count of 0 from asking for -1.
  for (const int count : {0, 1, 3}) {
    QList<CompactActionRow*> rows;
    for (int i = 0; i < count; ++i) rows.append(row(QStringLiteral("row %1").arg(i), QString()));
    CompactActionGroup group(rows);
    const QList<Divider*> dividers = group.findChildren<Divider*>();
    EXPECT_EQ(dividers.size(), std::max(0, count - 1)) << count;
    for (const Divider* divider : dividers) EXPECT_EQ(divider->indent(), 48);
  }
}

// The two row kinds differ in one rule: an empty subtitle.
TEST(CompactActionGroupTest, AnEmptySubtitleTakesNoLineInAnActionRowAndKeepsOneInAnAccountEntry) {
  const int width = 320;
  CompactActionRow* titleOnly = row(QStringLiteral("Privacy policy"), QString());
  CompactActionRow* withSubtitle = row(QStringLiteral("Privacy policy"), QStringLiteral("How we collect data"));
  AccountGroupedEntry emptyEntry(
      AppIcons::info, QStringLiteral("About"), QString(), [] {}, false);
  AccountGroupedEntry fullEntry(
      AppIcons::info, QStringLiteral("About"), QStringLiteral("Version"), [] {}, false);
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  layout->addWidget(titleOnly);
  layout->addWidget(withSubtitle);
  host.show();
  EXPECT_FALSE(titleOnly->subtitleLabel().isVisibleTo(titleOnly));
  EXPECT_TRUE(withSubtitle->subtitleLabel().isVisibleTo(withSubtitle));
  EXPECT_LT(titleOnly->heightForWidth(width), withSubtitle->heightForWidth(width));
  // An entry without a subtitle is as high as one with it, so entries in a list keep the same
  // height.
  EXPECT_EQ(emptyEntry.heightForWidth(width), fullEntry.heightForWidth(width));
}

TEST(CompactActionGroupTest, ASubtitleOfThreeLinesIsCutAfterTheSecondInBothRowKinds) {
  const QString longText = QStringLiteral(
      "客服联系方式与常见问题，客服联系方式与常见问题，客服联系方式与常见问题，客服联系方式与常见问题，客服联系方式");
  CompactActionRow* action = row(QStringLiteral("帮助与支持"), longText);
  AccountGroupedEntry entry(
      AppIcons::info, QStringLiteral("帮助与支持"), longText, [] {}, false);
  // An account entry contains its row instead of being one, so row() is used to bring both kinds
  // to the common base.
  for (CompactRow* r : {static_cast<CompactRow*>(action), &entry.row()}) {
    // The height is worked out for the same 260 that the row gets, because the wrapping and thus
    // the number of lines depend on the width.
    r->resize(260, r->heightForWidth(260));
    r->show();
    const TextLines lines = r->subtitleLabel().displayedLines();
    EXPECT_EQ(lines.lines.size(), 2);
    EXPECT_TRUE(lines.elided);
  }
  // This row was given to no layout or group, so the test deletes it itself.
  delete action;
}

TEST(CompactActionGroupTest, ATapAnywhereOnTheRowRunsItsActionOnce) {
  int taps = 0;
  CompactActionRow* r = row(QStringLiteral("Terms"), QStringLiteral("Terms and conditions"), [&] { ++taps; });
  CompactActionGroup group({r});
  group.resize(320, group.sizeHint().height());
  group.show();
  // The clicks go to the children, not to the row, and must still reach its action. Two clicks and
  // a total of 2 mean one run for each.
  testing::click(&r->subtitleLabel());
  testing::click(&r->trailingIcon());
  EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace brisvale
