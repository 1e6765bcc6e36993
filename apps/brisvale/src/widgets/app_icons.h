#pragma once

#include <QColor>
#include <QRawFont>
#include <QWidget>

namespace brisvale {

// Icons of the Material Design icon font, which the build embeds as a resource. A glyph is one
// code point of that font.
namespace AppIcons {

inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t home = 0xe88a;
inline constexpr char16_t language = 0xe894;

// The icon font at `pixelSize`, straight from the embedded data (not registered with the
// font database, which would scan every glyph of it at start-up). Invalid when the data is
// missing.
QRawFont rawFont(int pixelSize);
bool isAvailable();

}  // namespace AppIcons

// One glyph of the icon font in one colour, painted by itself (style sheets and palettes of
// the widgets around it do not change it). Transparent for the mouse.
class IconLabel final : public QWidget {
  Q_OBJECT

 public:
  IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(IconLabel)

  void setColour(const QColor& colour);
  void setGlyph(char16_t glyph);
  QColor colour() const { return colour_; }
  char16_t glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char16_t glyph_;
  QColor colour_;
  int pixelSize_;
};

}  // namespace brisvale
