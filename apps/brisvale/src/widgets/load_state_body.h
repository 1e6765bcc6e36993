#pragma once

#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

namespace brisvale {

class ProgressIndicator;
class RetryCard;
class VariantButton;

// What a screen that loads one thing shows in its body, in this order of precedence: the
// progress indicator while loading, the error card when the load failed, the content, or the
// empty card when there is nothing to show.
enum class LoadBodyMode { progress, error, content, empty, nothing };

// The body of such a screen: a centred progress indicator, a RetryCard (the error text in the
// error colour and its retry button, "retryCard.retry"), the caller's content and the caller's
// empty card, exactly one of them visible. All are built once; a mode switch only
// shows and hides them, so the content keeps its widgets (fields, drafts, expansion) across a
// reload.
class LoadStateBody final : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `content` and `empty` (either may be null).
  LoadStateBody(QWidget* content, QWidget* empty, const QString& retryLabel, TapAction retry,
                QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LoadStateBody)

  // `errorText` is used in the error mode only.
  void setMode(LoadBodyMode mode, const QString& errorText = {});
  LoadBodyMode mode() const { return mode_; }
  QString errorText() const;

  QWidget* content() const { return content_; }
  VariantButton& retryButton() const;

 private:
  LoadBodyMode mode_ = LoadBodyMode::nothing;
  QWidget* progress_;
  ProgressIndicator* indicator_;
  RetryCard* errorCard_;
  QWidget* content_;
  QWidget* empty_;
};

}  // namespace brisvale
