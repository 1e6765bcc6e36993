/*
 * Lays out pairs of label and value in two columns without a QLayout. setFacts fills a pool of
 * label widgets, labelColumnWidth derives the first column from the texts, and place sets the
 * geometry of the rows in use. heightForWidth repeats the arithmetic of place without moving
 * anything, so the two must change together.
 */
#include "widgets/fact_list.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

constexpr qreal kMaxLabelShare = 0.36;
// A label's longest word may widen the column up to this share rather than break inside.
constexpr qreal kMaxWordShare = 0.45;
constexpr int kPreferredWidth = 360;

}  // namespace

FactList::FactList(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FactList::setFacts(const QList<Fact>& facts) {
  facts_ = facts;
  // The pool grows and never shrinks, so rows_ is at least as long as facts_ and the other methods
  // can index it by fact.
  while (rows_.size() < static_cast<std::size_t>(facts_.size())) {
    Row row{new ElidedLabel(QString(), AppTextStyle::bodyMedium, this),
            new ElidedLabel(QString(), AppTextStyle::bodyMedium, this)};
    row.label->setColour(AppThemeTokens::mutedText());
    rows_.push_back(row);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool shown = i < static_cast<std::size_t>(facts_.size());
    if (shown) {
      rows_[i].label->setText(facts_[static_cast<qsizetype>(i)].label);
      rows_[i].value->setText(facts_[static_cast<qsizetype>(i)].value);
    }
    setShown(*rows_[i].label, shown);
    setShown(*rows_[i].value, shown);
  }
  // The parent layout learns that the wanted height may differ. place is called directly as well,
  // since a resize event comes only when the size really changes.
  updateGeometry();
  place();
}

int FactList::labelColumnWidth(int width) const {
  qreal longest = 0;
  qreal longestWord = 0;
  for (qsizetype i = 0; i < facts_.size(); ++i) {
    const QFontMetricsF metrics(rows_[static_cast<std::size_t>(i)].label->font());
    longest = std::max(longest, metrics.horizontalAdvance(facts_[i].label));
    for (const QString& word : facts_[i].label.split(u' ', Qt::SkipEmptyParts)) {
      longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    }
  }
  // At a width of 300 the shares are 108 and 135. A longest word of 120 lifts the cap to 120,
  // while one of 150 lifts it only to 135. A longest label of 80 still gives a column of 80.
  const qreal cap = std::max(width * kMaxLabelShare, std::min(std::ceil(longestWord), width * kMaxWordShare));
  return std::max(0, static_cast<int>(std::floor(std::min(std::ceil(longest), cap))));
}

int FactList::heightForWidth(int width) const {
  const int labelWidth = labelColumnWidth(width);
  const int valueWidth = std::max(1, width - labelWidth - kColumnGap);
  int height = 0;
  for (qsizetype i = 0; i < facts_.size(); ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    height += std::max(row.label->heightForWidth(std::max(1, labelWidth)), row.value->heightForWidth(valueWidth));
    // The gap stands between rows only: heights of 20 and 40 give 20 + 8 + 40 = 68.
    if (i > 0) height += kRowGap;
  }
  return height;
}

QSize FactList::sizeHint() const { return QSize(kPreferredWidth, heightForWidth(kPreferredWidth)); }

QSize FactList::minimumSizeHint() const { return QSize(0, 0); }

void FactList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void FactList::place() {
  const int labelWidth = labelColumnWidth(width());
  const int valueLeft = labelWidth + kColumnGap;
  // The same floor of 1 as in heightForWidth, so a list narrower than its label column still gets
  // a positive value width.
  const int valueWidth = std::max(1, width() - valueLeft);
  int top = 0;
  for (qsizetype i = 0; i < facts_.size(); ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    const int labelHeight = row.label->heightForWidth(std::max(1, labelWidth));
    const int valueHeight = row.value->heightForWidth(valueWidth);
    row.label->setGeometry(0, top, labelWidth, labelHeight);
    row.value->setGeometry(valueLeft, top, valueWidth, valueHeight);
    top += std::max(labelHeight, valueHeight) + kRowGap;
  }
}

}  // namespace brisvale
