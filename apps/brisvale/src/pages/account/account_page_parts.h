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

// A dismissible question over the main window with a cancel and a confirm button: true for
// confirm, false for cancel, none for Escape or a tap outside. The message is plain text.
QCoro::Task<std::optional<bool>> askAccountQuestion(const QWidget* context, QString title, QString message,
                                                    QString cancelLabel, QString confirmLabel,
                                                    const char* confirmVariant = "filled",
                                                    std::optional<QColor> confirmColour = std::nullopt);

}  // namespace brisvale
