/*
 * Builds the strip at the top of the home screen and keeps it in step with a plain value.
 * homeHeaderViewFor turns the language, account label and optional warning into a HomeHeaderView;
 * setView compares that with the stored view_ and pushes the texts into the child widgets. The
 * constructor creates those children with empty texts, so the header has no wording until setView
 * has run.
 */
#include "pages/home/home_header.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "widgets/status_pill_button.h"
#include "widgets/visibility.h"

namespace brisvale {

HomeHeaderView homeHeaderViewFor(const AppLocalizations& l10n, const QString& accountLabel,
                                 const std::optional<QString>& warning) {
  return {appTitle(l10n),
          zhOrEn(l10n, QStringLiteral("Orvanta-tarnwick · 安全连接 / 多地区线路"),
                 QStringLiteral("Tarnwick · Secure connection / Multiple locations")),
          accountLabel, warning};
}

HomeHeader::HomeHeader(TapAction accountAction, QWidget* parent) : QWidget(parent) {
  title_ = new PlainLabel(QString(), AppTextStyle::headlineMedium, this);
  title_->setObjectName(QStringLiteral("homeHeader.title"));
  tagline_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, this);
  tagline_->setColour(AppThemeTokens::mutedText());
  tagline_->setObjectName(QStringLiteral("homeHeader.tagline"));
  warning_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, this);
  warning_->setMaxLines(2);
  warning_->setColour(QColor::fromRgba(AppThemeTokens::kAmber));
  warning_->setObjectName(QStringLiteral("homeHeader.warning"));
  // Starts hidden to agree with the default view_, which has no warning: setView returns early for
  // an equal view and would leave an empty line showing.
  warning_->hide();
  pill_ = new StatusPillButton(QString(), QColor::fromRgba(AppThemeTokens::kMint), AppIcons::workspacePremium,
                               std::move(accountAction), this);
  pill_->setObjectName(QStringLiteral("homeHeader.account"));

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(tagline_);
  texts->addWidget(warning_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // The texts take the spare width; the pill has stretch 0 and stays in the top right corner when
  // the warning adds lines under the tagline.
  row->addLayout(texts, 1);
  row->addWidget(pill_, 0, Qt::AlignTop | Qt::AlignRight);
}

void HomeHeader::setView(const HomeHeaderView& view) {
  if (view == view_) return;
  view_ = view;
  title_->setText(view.title);
  tagline_->setText(view.tagline);
  warning_->setText(view.warning.value_or(QString()));
  setShown(*warning_, view.warning.has_value());
  pill_->setLabel(view.accountLabel);
}

}  // namespace brisvale
