#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "widgets/accessible_semantics.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

// One line of plain text that is scaled down, never wrapped or cut, when its width is too
// narrow for it (and never scaled up). Centred by default. Transparent for the mouse (a button
// around it gets the clicks). Readers get the text as it stands.
class FitTextLabel final : public QWidget, public AccessibleSemantics {
  Q_OBJECT

 public:
  explicit FitTextLabel(QWidget* parent = nullptr);
  FitTextLabel(const QString& text, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FitTextLabel)

  void setText(const QString& text);
  const QString& text() const { return text_; }
  QString accessibleText() const override { return text_; }
  void setTextStyle(AppTextStyle style);
  void setColour(const QColor& colour);
  void setAlignment(Qt::Alignment alignment);

  // The scale the text is drawn at in the current width: 1 when it fits, else below 1.
  qreal fittedScale() const;
  // The text's width at full size.
  qreal naturalWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
};

}  // namespace brisvale
