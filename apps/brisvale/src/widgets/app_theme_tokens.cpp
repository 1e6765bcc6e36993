#include "widgets/app_theme_tokens.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace brisvale {

namespace {

struct TextStyleSpec {
  int pixelSize;
  QFont::Weight weight;
  qreal letterSpacing;
  enum class Colour { main, muted, none } colour;
};

TextStyleSpec specOf(AppTextStyle style) {
  using C = TextStyleSpec::Colour;
  switch (style) {
    case AppTextStyle::headlineLarge: return {32, QFont::Black, -0.8, C::main};
    case AppTextStyle::headlineMedium: return {24, QFont::ExtraBold, -0.4, C::main};
    case AppTextStyle::titleLarge: return {20, QFont::ExtraBold, 0, C::main};
    case AppTextStyle::titleMedium: return {16, QFont::Bold, 0, C::main};
    case AppTextStyle::bodyLarge: return {16, QFont::Normal, 0, C::main};
    case AppTextStyle::bodyMedium: return {14, QFont::Normal, 0, C::main};
    case AppTextStyle::bodySmall: return {12, QFont::Normal, 0, C::muted};
    case AppTextStyle::labelLarge: return {14, QFont::ExtraBold, 0, C::none};
    case AppTextStyle::labelSmall: return {11, QFont::Bold, 0, C::none};
  }
  return {14, QFont::Normal, 0, C::main};
}

QString hex(QRgb rgba) { return QColor::fromRgba(rgba).name(QColor::HexArgb); }

QPalette darkPalette() {
  const QColor background = AppThemeTokens::background();
  const QColor surface = AppThemeTokens::surface();
  const QColor text = AppThemeTokens::text();
  const QColor muted = AppThemeTokens::mutedText();
  QPalette palette;
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, surface);
  palette.setColor(QPalette::AlternateBase, surface.lighter(120));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::PlaceholderText, muted);
  palette.setColor(QPalette::Button, surface);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, AppThemeTokens::error());
  palette.setColor(QPalette::Highlight, AppThemeTokens::secondAccent());
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, AppThemeTokens::accent());
  palette.setColor(QPalette::ToolTipBase, surface);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Light, surface.lighter(160));
  palette.setColor(QPalette::Midlight, surface.lighter(130));
  palette.setColor(QPalette::Mid, surface.darker(130));
  palette.setColor(QPalette::Dark, background);
  palette.setColor(QPalette::Shadow, Qt::black);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, muted);
  }
  return palette;
}

QString darkStyleSheet() {
  // Pill buttons are 40 px high with a radius of half that; cards have the hairline border.
  return QStringLiteral(R"(
QPushButton[variant="filled"] {
  background-color: %1; color: #FFFFFFFF; border: none; border-radius: 20px;
  min-height: 40px; padding: 0px 20px; font-weight: 800;
}
QPushButton[variant="filled"]:hover { background-color: %2; }
QPushButton[variant="filled"]:pressed { background-color: %3; }
QPushButton[variant="filled"]:disabled { background-color: #1FFFFFFF; color: #61F7FAFF; }
QPushButton[variant="outlined"] {
  background-color: transparent; color: %4; border: 1px solid %5; border-radius: 20px;
  min-height: 38px; padding: 0px 20px; font-weight: 700;
}
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background-color: #14FFFFFF; }
QPushButton[variant="destructive"] {
  background-color: transparent; color: %6; border: 1px solid %6; border-radius: 20px;
  min-height: 38px; padding: 0px 20px; font-weight: 700;
}
QPushButton[variant="destructive"]:hover { background-color: #1AFF5C7A; }
QPushButton[variant="text"] {
  background-color: transparent; color: %7; border: none; border-radius: 20px;
  min-height: 40px; padding: 0px 14px; font-weight: 700;
}
QPushButton[variant="row"] { background-color: transparent; border: none; border-radius: 0px; text-align: left; }
QPushButton[variant="row"]:hover, QPushButton[variant="row"]:focus { background-color: #14FFFFFF; }
QFrame[variant="card"] { background-color: %8; border: 1px solid %5; border-radius: 20px; }
QFrame[variant="sheet"] {
  background-color: %9; border: 1px solid %5; border-bottom: none;
  border-top-left-radius: 24px; border-top-right-radius: 24px;
}
QFrame[variant="dialog"] { background-color: %9; border: 1px solid %5; border-radius: 24px; }
QFrame[variant="snackBar"] { background-color: %10; border: 1px solid %5; border-radius: 10px; }
QToolTip { background-color: %9; color: %4; border: 1px solid %5; }
)")
      .arg(hex(AppThemeTokens::kSecondAccent), QColor::fromRgba(AppThemeTokens::kSecondAccent).lighter(112).name(),
           QColor::fromRgba(AppThemeTokens::kSecondAccent).darker(115).name(), hex(AppThemeTokens::kText),
           hex(AppThemeTokens::kHairline), hex(AppThemeTokens::kError), hex(AppThemeTokens::kAccent),
           hex(AppThemeTokens::kCard), hex(AppThemeTokens::kSurface), hex(AppThemeTokens::kSnackBarBackground));
}

QFont darkBaseFont() {
  QFont font;
  // Latin first, then a CJK face per platform; Qt falls back glyph by glyph.
  font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Microsoft YaHei UI"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(14);
  return font;
}

QFont styledFont(const QFont& base, AppTextStyle style) {
  const TextStyleSpec spec = specOf(style);
  QFont font = base;
  font.setPixelSize(spec.pixelSize);
  font.setWeight(spec.weight);
  if (spec.letterSpacing != 0) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
  }
  return font;
}

std::optional<QColor> styleColour(AppTextStyle style) {
  switch (specOf(style).colour) {
    case TextStyleSpec::Colour::main: return AppThemeTokens::text();
    case TextStyleSpec::Colour::muted: return AppThemeTokens::mutedText();
    case TextStyleSpec::Colour::none: return std::nullopt;
  }
  return std::nullopt;
}

void applyStyle(QWidget& widget, const QFont& font, std::optional<QColor> colour) {
  widget.setFont(font);
  if (colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, *colour);
    palette.setColor(QPalette::Text, *colour);
    widget.setPalette(palette);
  }
}

const QFont& sharedBaseFont() {
  static const QFont base = darkBaseFont();
  return base;
}

}  // namespace

QFont AppTheme::font(AppTextStyle style) const { return styledFont(baseFont, style); }

std::optional<QColor> AppTheme::color(AppTextStyle style) const { return styleColour(style); }

void AppTheme::applyTo(QApplication& application) const {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  QApplication::setPalette(palette);
  QApplication::setFont(baseFont);
  application.setStyleSheet(styleSheet);
}

void AppTheme::applyTo(QWidget& widget, AppTextStyle style) const {
  applyStyle(widget, font(style), color(style));
}

QFont appTextFont(AppTextStyle style) { return styledFont(sharedBaseFont(), style); }

void applyTextStyle(QWidget& widget, AppTextStyle style) {
  applyStyle(widget, appTextFont(style), styleColour(style));
}

AppTheme AppThemeTokens::darkTheme() { return AppTheme{darkPalette(), darkStyleSheet(), darkBaseFont()}; }

void setStyleVariant(QWidget& widget, const char* variant) {
  widget.setProperty("variant", QString::fromLatin1(variant));
  widget.style()->unpolish(&widget);
  widget.style()->polish(&widget);
}

}  // namespace brisvale
