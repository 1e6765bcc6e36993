#pragma once

#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

// The cards a loading area shows instead of its content: a failed load with its retry, a value
// served from the cache after a failed refresh (an empty list: EmptyStateCard).
// Texts come from the caller in the active language and are shown as plain text.
namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconLabel;
class VariantButton;

// The title (none when empty), the whole error text under it in the muted colour, and an
// outlined button with a refresh icon that runs the retry action.
class RetryCard final : public QWidget {
  Q_OBJECT

 public:
  RetryCard(const QString& title, const QString& message, const QString& retryLabel, TapAction retry,
            QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(RetryCard)

  void setTexts(const QString& title, const QString& message, const QString& retryLabel);
  void setRetry(TapAction retry);
  // The message in another colour than the muted one (the error colour of a failed load).
  void setMessageColour(const QColor& colour);
  QString title() const;
  QString message() const;
  VariantButton& retryButton() const { return *button_; }

 private:
  ElidedLabel* title_;
  ElidedLabel* message_;
  VariantButton* button_;
};

// A cloud-off icon in orange and the text, on a card bordered in that orange at 35 %: what is
// shown comes from the cache.
class StaleHintCard final : public QWidget {
  Q_OBJECT

 public:
  explicit StaleHintCard(const QString& text, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(StaleHintCard)

  void setText(const QString& text);
  QString text() const;
  GlassCard& card() const { return *card_; }

 private:
  GlassCard* card_;
  ElidedLabel* text_;
};

}  // namespace brisvale
