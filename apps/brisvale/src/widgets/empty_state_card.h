#pragma once

#include <QString>

#include "widgets/glass_card.h"

namespace brisvale {

class ElidedLabel;
class IconLabel;

// The card shown for an empty list: a GlassCard with, centred, the icon in the muted colour,
// the title and the message in the muted colour (an empty one is left out).
class EmptyStateCard final : public QWidget {
  Q_OBJECT

 public:
  EmptyStateCard(const QString& title, const QString& message, char16_t icon, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(EmptyStateCard)

  void setTexts(const QString& title, const QString& message);
  QString title() const;
  QString message() const;
  GlassCard& card() const { return *card_; }

 private:
  GlassCard* card_;
  IconLabel* icon_;
  ElidedLabel* title_;
  ElidedLabel* message_;
};

}  // namespace brisvale
