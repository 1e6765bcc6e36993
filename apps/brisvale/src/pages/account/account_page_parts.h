#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "widgets/tappable.h"

namespace brisvale {

class AppBar;
class ElidedLabel;
class ScrollBody;
class VariantButton;

// What the account screens share besides the kit: the page frame, the retry block and the
// yes/no question.

// A page's frame: `page` gets the scaffold (padding 20) with `appBar` on top and a scrolling
// column as its body, which is returned.
ScrollBody* setupAccountPageFrame(QWidget& page, AppBar* appBar);

// The message and an outlined "重试" with the refresh icon (the device list's retry state, an
// invitation section's error block).
class RetryBlock final : public QWidget {
  Q_OBJECT

 public:
  RetryBlock(const QString& retryKey, TapAction retry, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(RetryBlock)

  void setMessage(const QString& message);
  QString message() const;
  VariantButton& retryButton() const { return *button_; }

 private:
  ElidedLabel* message_;
  VariantButton* button_;
};

// A button whose label gives way to an 18 x 18 circular progress indicator while busy (then
// disabled): "加载更多" of the invitees, the code screens' resend button. The key goes on
// button().
class SpinnerButton final : public QWidget {
  Q_OBJECT

 public:
  SpinnerButton(const QString& label, const char* variant, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SpinnerButton)

  // Disabled without an action.
  void setAction(TapAction action);
  void setLabel(const QString& label);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  VariantButton& button() const { return *button_; }

 private:
  void apply();

  VariantButton* button_;
  QWidget* spinner_;
  QString label_;
  TapAction action_;
  bool busy_ = false;
};

// A dismissible question over the main window with a cancel and a confirm button: true for
// confirm, false for cancel, none for Escape or a tap outside. The message is plain text.
QCoro::Task<std::optional<bool>> askAccountQuestion(const QWidget* context, QString title, QString message,
                                                    QString cancelLabel, QString confirmLabel,
                                                    const char* confirmVariant = "filled",
                                                    std::optional<QColor> confirmColour = std::nullopt);

}  // namespace brisvale
