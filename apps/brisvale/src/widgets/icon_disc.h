#pragma once

#include <QColor>
#include <QGradientStops>
#include <QWidget>

namespace brisvale {

// A filled circle with one icon glyph centred in it (the round badge before a card's title):
// a plain fill, or a linear gradient from the top-left to the bottom-right corner.
// Transparent for the mouse.
class IconDisc final : public QWidget {
  Q_OBJECT

 public:
  IconDisc(int diameter, char16_t glyph, int glyphSize, const QColor& glyphColour, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(IconDisc)

  void setFill(const QColor& colour);
  void setGradient(const QGradientStops& stops);
  void setGlyph(char16_t glyph);
  char16_t glyph() const { return glyph_; }
  void setGlyphColour(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char16_t glyph_;
  int glyphSize_;
  QColor glyphColour_;
  QColor fill_;
  QGradientStops stops_;
};

}  // namespace brisvale
