/*
 * Checks how texts are wrapped and cut, first in the function layoutTextLines and then in the
 * label built on the same rules. The function turns a text, a font, a width and a line limit into
 * the lines to show and a flag telling whether something was cut. The label must show exactly
 * those lines at its own width, and its height must follow from their number.
 */
#include "widgets/elided_label.h"

#include <QFontMetricsF>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brisvale {
namespace {

// The font is the same for laying out and for measuring; with two different fonts the width check
// below would mean nothing.
QFont testFont() { return appTextFont(AppTextStyle::bodySmall); }

TEST(ElidedLabelTest, TextsAreCutAfterTheLastAllowedLineWithAnEllipsis) {
  const QString latin = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi");
  const QString chinese = QStringLiteral("连接期间我们会通过通知显示连接状态方便你随时返回和断开连接并查看线路状态");
  struct Case {
    QString text;
    int maxLines;
    int expectedLines;
    bool elided;
  };
  // A limit of 0 means no limit, and 0 expected lines marks that case, where only "more than two"
  // is checked. Line breaks count as well: "a\nb\nc" is cut at two lines although each line is far
  // narrower than the width, while "a\nb" just fits.
  const std::vector<Case> cases = {
      {latin, 2, 2, true},
      {latin, 0, 0, false},
      {chinese, 2, 2, true},
      {QStringLiteral("short"), 2, 1, false},
      {QStringLiteral("a\nb\nc"), 2, 2, true},
      {QStringLiteral("a\nb"), 2, 2, false},
  };
  const qreal width = 120;
  const QFontMetricsF metrics(testFont());
  for (const Case& c : cases) {
    const TextLines lines = layoutTextLines(c.text, testFont(), width, c.maxLines);
    if (c.expectedLines > 0) {
      EXPECT_EQ(lines.lines.size(), c.expectedLines) << c.text.toStdString();
    } else {
      EXPECT_GT(lines.lines.size(), 2) << "no limit: every line";
    }
    EXPECT_EQ(lines.elided, c.elided) << c.text.toStdString();
    // The ellipsis is the single character U+2026, and it must be there exactly when the flag says
    // so.
    EXPECT_EQ(lines.lines.last().endsWith(QChar(0x2026)), c.elided) << c.text.toStdString();
    for (const QString& line : lines.lines) {
      // Widths are fractional, so half a pixel is allowed for rounding. The ellipsis has to fit
      // within the width too.
      EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << line.toStdString();
    }
  }
}

TEST(ElidedLabelTest, TheCutNeverSplitsASurrogatePairOrAnEmoji) {
  // Emoji (surrogate pairs, some with a variation selector) end to end, far past two lines.
  QString emoji;
  // Each round adds three code points, or six UTF-16 units, so a cut made by counting units could
  // fall inside a pair.
  for (int i = 0; i < 40; ++i) emoji += QString::fromUtf16(u"\U0001F600\U0001F44D\U0001F3FD");
  const TextLines lines = layoutTextLines(emoji, testFont(), 90, 2);
  ASSERT_TRUE(lines.elided);
  const QString last = lines.lines.last();
  // Takes off the ellipsis, which is one UTF-16 unit.
  const QString beforeEllipsis = last.left(last.size() - 1);
  ASSERT_FALSE(beforeEllipsis.isEmpty());
  EXPECT_FALSE(beforeEllipsis.back().isHighSurrogate());
  // What stays is a whole number of the three-emoji groups' graphemes: a prefix of the text.
  EXPECT_TRUE(emoji.startsWith(lines.lines.first()));
  // The second line goes on exactly where the first one ends, so no emoji is lost or repeated at
  // the wrap.
  EXPECT_TRUE(emoji.mid(lines.lines.first().size()).startsWith(beforeEllipsis));
}

TEST(ElidedLabelTest, HeightFollowsTheLinesAndAnEmptyTextCanKeepItsLine) {
  ElidedLabel label(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa"),
                    AppTextStyle::bodySmall);
  label.setLineHeight(1.25);
  label.setMaxLines(2);
  const int box = label.lineBoxHeight();
  EXPECT_EQ(box, 15);  // 1.25 x 12 px
  // Room for the whole text: one line. At 100 it needs more than two, and the limit holds the
  // height at 2 x 15 = 30.
  EXPECT_EQ(label.heightForWidth(2000), box);
  EXPECT_EQ(label.heightForWidth(100), 2 * box);
  label.setText(QString());
  EXPECT_EQ(label.heightForWidth(100), 0);
  // An empty text takes no height by default; with this set it keeps one line box, so what lies
  // below does not move when a text arrives.
  label.setKeepsEmptyLine(true);
  EXPECT_EQ(label.heightForWidth(100), box);
}

// The label shows the lines the layout makes at its width, whether the text fits on one line
// (where it skips the layout) or wraps.
TEST(ElidedLabelTest, ShownLinesAreTheLayoutsAtEveryWidth) {
  const std::vector<QString> texts = {
      QStringLiteral("short"),
      QStringLiteral("trailing spaces   "),
      QStringLiteral("  leading and inner  spaces"),
      QStringLiteral("已连接 Tokyo 02"),
      QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"),
      QStringLiteral("a\nb"),
  };
  for (const QString& text : texts) {
    ElidedLabel label(text, AppTextStyle::bodySmall);
    label.setMaxLines(2);
    // Rounded up, so that the whole text fits at this width and no longer surely fits one pixel
    // below.
    const int natural = static_cast<int>(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(text)));
    // The widths lie closely around the point where the label changes from its short way to the
    // layout, since that is where the two could disagree; 60 and 1 force wrapping.
    for (const int width : {natural + 40, natural + 1, natural, natural - 1, 60, 1}) {
      label.resize(std::max(width, 1), 200);
      const TextLines expected = layoutTextLines(text, label.font(), label.contentsRect().width(), 2);
      const TextLines shown = label.displayedLines();
      EXPECT_EQ(shown.lines, expected.lines) << text.toStdString() << " at " << width;
      EXPECT_EQ(shown.elided, expected.elided) << text.toStdString() << " at " << width;
    }
  }
}

TEST(ElidedLabelTest, MarkupIsShownAsItStands) {
  // A rich text label would swallow the tags and show only "bold".
  const TextLines lines = layoutTextLines(QStringLiteral("<b>bold</b>"), testFont(), 400, 1);
  ASSERT_EQ(lines.lines.size(), 1);
  EXPECT_EQ(lines.lines.first(), QStringLiteral("<b>bold</b>"));
}

}  // namespace
}  // namespace brisvale
