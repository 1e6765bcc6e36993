#pragma once

#include <QColor>
#include <QString>

#include "widgets/tappable.h"

namespace brisvale {

class StatusPill;

// A StatusPill that can be tapped (an account pill in a header): the Tappable finish (hand,
// tint, Tab focus and ring, Enter) on the pill's fully rounded shape; inert without an action.
class StatusPillButton final : public Tappable {
  Q_OBJECT

 public:
  StatusPillButton(const QString& label, const QColor& colour, char16_t icon, TapAction action = {},
                   QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(StatusPillButton)

  StatusPill& pill() const { return *pill_; }
  void setLabel(const QString& label);
  QString label() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  StatusPill* pill_;
};

}  // namespace brisvale
