#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace brisvale {

class FitTextLabel;
class IconLabel;

// A short status label only as wide as its content (cut with an ellipsis when squeezed):
// fully rounded, tinted and bordered with its colour, the icon and the label in the colour.
class StatusPill final : public QWidget {
  Q_OBJECT

 public:
  StatusPill(const QString& label, const QColor& colour, char16_t icon, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(StatusPill)

  void setLabel(const QString& label);
  QString label() const;
  void setColour(const QColor& colour);
  const QColor& colour() const { return colour_; }
  void setIcon(char16_t icon);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FitTextLabel* label_;
  IconLabel* icon_;
  QColor colour_;
};

}  // namespace brisvale
