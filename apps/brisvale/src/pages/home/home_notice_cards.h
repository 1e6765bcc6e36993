#pragma once

#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class IconButton;
class VariantButton;

struct LoginRequiredCardTexts {
  QString title;
  QString text;
  QString signIn;

  bool operator==(const LoginRequiredCardTexts&) const = default;
};

LoginRequiredCardTexts loginRequiredCardTexts(const AppLocalizations& l10n);

// "请先登录后再连接" in an amber-bordered card with a lock and "去登录" ("homeLogin.signIn").
class LoginRequiredCard final : public QWidget {
  Q_OBJECT

 public:
  explicit LoginRequiredCard(TapAction signIn, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LoginRequiredCard)

  void setTexts(const LoginRequiredCardTexts& texts);
  const LoginRequiredCardTexts& texts() const { return texts_; }

 private:
  LoginRequiredCardTexts texts_;
  ElidedLabel* title_;
  ElidedLabel* text_;
  VariantButton* signIn_;
};

struct UserNoticeCardView {
  QString text;     // the localised notice (outside text: plain)
  QString dismiss;  // the close button's tooltip

  bool operator==(const UserNoticeCardView&) const = default;
};

UserNoticeCardView userNoticeCardViewFor(const AppLocalizations& l10n, const QString& notice);

// The one-off notice of the connection state in a cyan-bordered card, with a close button
// ("homeNotice.dismiss") that runs the dismiss action.
class UserNoticeCard final : public QWidget {
  Q_OBJECT

 public:
  explicit UserNoticeCard(TapAction dismiss, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(UserNoticeCard)

  void setView(const UserNoticeCardView& view);
  const UserNoticeCardView& view() const { return view_; }

 private:
  UserNoticeCardView view_;
  ElidedLabel* text_;
  IconButton* dismiss_;
};

}  // namespace brisvale
