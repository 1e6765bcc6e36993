#pragma once

#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class FitTextButton;
class GlassCard;

// The help centre's hero: a card (padding 12) with a 44 x 44 circle in the accent at 16 %
// (border at 28 %) holding a 24 px shield in the accent, then the title (title-medium, weight
// 700, line height 1.2) over the subtitle (body-small, muted, line height 1.35).
class SupportBrandHeroCard final : public QWidget {
  Q_OBJECT

 public:
  SupportBrandHeroCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SupportBrandHeroCard)

  void setTexts(const QString& title, const QString& subtitle);
  QString title() const;
  QString subtitle() const;

 private:
  ElidedLabel* title_;
  ElidedLabel* subtitle_;
};

// The help centre's contact card: a card (padding 12, border in the accent at 28 %) with a
// headset and the title, the body (muted), the badge (label-small, mint, weight 600), and two
// buttons of equal width: filled with the primary label, outlined with the secondary label,
// both compact, their labels on one line and scaled down to fit. A button without an action
// is disabled.
class SupportContactCard final : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString title;
    QString body;
    QString badge;
    QString primaryLabel;
    QString secondaryLabel;
  };

  SupportContactCard(const Texts& texts, TapAction primaryAction, TapAction secondaryAction, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SupportContactCard)

  void setTexts(const Texts& texts);
  FitTextButton& primaryButton() const { return *primary_; }
  FitTextButton& secondaryButton() const { return *secondary_; }

 private:
  ElidedLabel* title_;
  ElidedLabel* body_;
  ElidedLabel* badge_;
  FitTextButton* primary_;
  FitTextButton* secondary_;
};

}  // namespace brisvale
