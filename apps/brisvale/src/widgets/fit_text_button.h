#pragma once

#include <QPushButton>
#include <QString>

#include "widgets/accessible_semantics.h"
#include "widgets/tappable.h"

namespace brisvale {

// A pill button of a style variant (setStyleVariant) whose label stays on one line and is
// scaled down to fit its width rather than wrapped or cut. Disabled without an action; the
// action runs once per click, Enter or Space and nothing it throws escapes.
class FitTextButton final : public QPushButton, public AccessibleSemantics {
  Q_OBJECT

 public:
  FitTextButton(const QString& label, const char* variant, TapAction action = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FitTextButton)

  void setLabel(const QString& label);
  const QString& label() const { return label_; }
  QString accessibleText() const override { return label_; }
  void setAction(TapAction action);
  // The scale the label is drawn at in the current width (1: it fits).
  qreal fittedScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRect labelRect() const;

  QString label_;
  QString variant_;
  TapAction action_;
};

}  // namespace brisvale
