/*
 * The constructor puts the possible parts into one layout, all hidden, and setMode() then decides
 * which of them shows. Hidden parts take no room, so the visible one fills the body. The mode is
 * remembered because the error card keeps its last text after it is hidden.
 */
#include "widgets/load_state_body.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/progress_indicator.h"
#include "widgets/status_cards.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

constexpr int kProgressPadding = 48;

}  // namespace

LoadStateBody::LoadStateBody(QWidget* content, QWidget* empty, const QString& retryLabel, TapAction retry,
                             QWidget* parent)
    : QWidget(parent),
      progress_(new QWidget),
      indicator_(new ProgressIndicator),
      errorCard_(new RetryCard(QString(), QString(), retryLabel, std::move(retry))),
      content_(content),
      empty_(empty) {
  auto* progressLayout = new QHBoxLayout(progress_);
  progressLayout->setContentsMargins(0, kProgressPadding, 0, kProgressPadding);
  progressLayout->addWidget(indicator_, 0, Qt::AlignCenter);

  errorCard_->setMessageColour(AppThemeTokens::error());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* part : {progress_, static_cast<QWidget*>(errorCard_), content_, empty_}) {
    // A caller without content or an empty card passes null; that mode then shows nothing.
    if (part == nullptr) continue;
    // Hidden explicitly, so that showing the body does not show every part with it.
    part->hide();
    layout->addWidget(part);
  }
  setMode(LoadBodyMode::nothing);
}

void LoadStateBody::setMode(LoadBodyMode mode, const QString& errorText) {
  mode_ = mode;
  // The card takes all its texts together, so the button's present label is passed back to keep
  // it. This happens before the card shows, so an old message never appears.
  if (mode == LoadBodyMode::error) errorCard_->setTexts(QString(), errorText, errorCard_->retryButton().text());
  setShown(*progress_, mode == LoadBodyMode::progress);
  setShown(*errorCard_, mode == LoadBodyMode::error);
  if (content_ != nullptr) setShown(*content_, mode == LoadBodyMode::content);
  if (empty_ != nullptr) setShown(*empty_, mode == LoadBodyMode::empty);
}

// Outside the error mode the card may still hold the message of an earlier failure.
QString LoadStateBody::errorText() const { return mode_ == LoadBodyMode::error ? errorCard_->message() : QString(); }

VariantButton& LoadStateBody::retryButton() const { return errorCard_->retryButton(); }

}  // namespace brisvale
