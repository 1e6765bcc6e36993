#pragma once

#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

class QPushButton;

namespace brisvale {

class PlainLabel;

// The error box of the account forms: one row of an error icon, the message (plain text,
// wrapping, taking the free width) and a text button "重试" that runs the retry action. Padding
// 12, radius 20, filled with the error colour at 14 % and bordered with it at 35 %. Named
// "auth-error-box"; its button "auth-error-retry".
class AuthErrorBox final : public QWidget {
  Q_OBJECT

 public:
  AuthErrorBox(const QString& message, TapAction retry, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AuthErrorBox)

  void setMessage(const QString& message);
  QString message() const;
  void setRetry(TapAction retry);
  QPushButton& retryButton() const { return *retry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlainLabel* message_;
  QPushButton* retry_;
  TapAction action_;
};

}  // namespace brisvale
