#include "widgets/load_state_body.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/progress_indicator.h"
#include "widgets/variant_button.h"

namespace brisvale {

namespace {

constexpr int kProgressPadding = 48;

}  // namespace

LoadStateBody::LoadStateBody(QWidget* content, QWidget* empty, const QString& retryLabel, TapAction retry,
                             QWidget* parent)
    : QWidget(parent),
      progress_(new QWidget),
      indicator_(new ProgressIndicator),
      errorLabel_(new ElidedLabel(QString(), AppTextStyle::bodyMedium)),
      retry_(new VariantButton(retryLabel, "outlined", std::move(retry))),
      content_(content),
      empty_(empty) {
  auto* progressLayout = new QHBoxLayout(progress_);
  progressLayout->setContentsMargins(0, kProgressPadding, 0, kProgressPadding);
  progressLayout->addWidget(indicator_, 0, Qt::AlignCenter);

  errorLabel_->setColour(AppThemeTokens::error());
  setAutomationKey(*retry_, u"loadState.retry");
  auto* errorBox = new QWidget;
  auto* errorLayout = new QVBoxLayout(errorBox);
  errorLayout->setContentsMargins(0, 0, 0, 0);
  errorLayout->setSpacing(AppThemeTokens::kSectionGap);
  errorLayout->addWidget(errorLabel_);
  retry_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  retry_->setMinimumWidth(120);
  errorLayout->addWidget(retry_, 0, Qt::AlignLeft);
  errorCard_ = new GlassCard(errorBox);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* part : {progress_, static_cast<QWidget*>(errorCard_), content_, empty_}) {
    if (part == nullptr) continue;
    part->hide();
    layout->addWidget(part);
  }
  setMode(LoadBodyMode::nothing);
}

void LoadStateBody::setMode(LoadBodyMode mode, const QString& errorText) {
  mode_ = mode;
  if (mode == LoadBodyMode::error) errorLabel_->setText(errorText);
  progress_->setVisible(mode == LoadBodyMode::progress);
  errorCard_->setVisible(mode == LoadBodyMode::error);
  if (content_ != nullptr) content_->setVisible(mode == LoadBodyMode::content);
  if (empty_ != nullptr) empty_->setVisible(mode == LoadBodyMode::empty);
}

QString LoadStateBody::errorText() const { return mode_ == LoadBodyMode::error ? errorLabel_->text() : QString(); }

}  // namespace brisvale
