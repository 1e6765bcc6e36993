#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace brisvale {

// Icons of the Material Design icon font, which the build embeds as a resource. A glyph is one
// code point of that font.
namespace AppIcons {

inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t home = 0xe88a;
inline constexpr char16_t language = 0xe894;

// The icon font at `pixelSize`; the font is loaded on first use.
QFont font(int pixelSize);
// True once the embedded font has been registered with the font database.
bool isLoaded();

}  // namespace AppIcons

// A label showing one glyph of the icon font in one colour.
class IconLabel final : public QLabel {
  Q_OBJECT

 public:
  IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(IconLabel)

  void setColour(const QColor& colour);
};

}  // namespace brisvale
