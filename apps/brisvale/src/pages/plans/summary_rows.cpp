/*
 * Shows label/value rows from a pool of lines that grows to the largest row count seen and never
 * shrinks. setRows first adds the missing lines, then fills the used ones and hides the rest.
 */
#include "pages/plans/summary_rows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"
#include "widgets/visibility.h"

namespace brisvale {

SummaryRows::SummaryRows(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
}

void SummaryRows::setRows(const QList<Row>& rows) {
  // The cast relies on the constructor having installed a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(layout());
  while (lines_.size() < rows.size()) {
    Line line;
    line.divider = new Divider(0, AppThemeTokens::divider(), this);
    setShown(*line.divider, !lines_.isEmpty());
    column->addWidget(line.divider);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    line.label = new ElidedLabel(QString(), AppTextStyle::bodyMedium, this);
    line.label->setColour(AppThemeTokens::mutedText());
    line.label->setMaxLines(2);
    line.value = new ElidedLabel(QString(), AppTextStyle::bodyMedium, this);
    line.value->setAlignment(Qt::AlignRight);
    line.value->setMaxLines(3);
    row->addWidget(line.label, 2);
    row->addWidget(line.value, 3);
    column->addLayout(row);
    lines_.append(line);
  }
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    const bool used = i < rows.size();
    // The first line has no divider. After three rows, a call with two hides the third line
    // together with its divider, so no hairline trails at the end.
    setShown(*line.divider, used && i > 0);
    setShown(*line.label, used);
    setShown(*line.value, used);
    if (!used) continue;
    const Row& row = rows[i];
    line.label->setText(row.label);
    line.value->setText(row.value);
    // Style and colour are set in both cases because a reused line may have been emphasised
    // before.
    line.value->setTextStyle(row.emphasised ? AppTextStyle::labelLarge : AppTextStyle::bodyMedium);
    line.value->setColour(row.emphasised ? AppThemeTokens::accent() : AppThemeTokens::text());
    setAutomationKey(*line.value, row.key);
  }
}

}  // namespace brisvale
