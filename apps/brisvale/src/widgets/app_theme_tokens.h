#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

class QApplication;
class QWidget;

namespace brisvale {

// The text styles of the theme.
enum class AppTextStyle {
  headlineLarge,   // 32, heaviest, letter spacing -0.8
  headlineMedium,  // 24, extra bold, letter spacing -0.4
  titleLarge,      // 20, extra bold
  titleMedium,     // 16, bold
  bodyLarge,       // 16
  bodyMedium,      // 14
  bodySmall,       // 12, muted colour
  labelLarge,      // 14, extra bold, no colour of its own
  labelSmall,      // 11, bold, no colour of its own
};

// The dark theme as Qt wants it: a palette for the Fusion style and the fonts of the text
// styles. Button variants come as style sheets on the buttons themselves (setStyleVariant);
// cards, sheets and snack bars paint themselves (SurfaceFrame).
struct AppTheme final {
  QPalette palette;
  QFont baseFont;

  QFont font(AppTextStyle style) const;
  // The style's own colour; none for the two label styles (they take the colour of where they
  // are used).
  std::optional<QColor> color(AppTextStyle style) const;

  // Fusion style, palette and base font for the whole application.
  void applyTo(QApplication& application) const;
  // Font and, when the style has one, text colour of one widget.
  void applyTo(QWidget& widget, AppTextStyle style) const;
};

// The colour tokens every screen uses, and the dark theme built from them.
class AppThemeTokens final {
 public:
  static constexpr QRgb kAccent = 0xFF00D4FF;        // main accent
  static constexpr QRgb kSecondAccent = 0xFF6D5DFB;  // second accent; filled buttons
  static constexpr QRgb kSurface = 0xFF111A33;       // surface; cards at 72 % opacity
  static constexpr QRgb kError = 0xFFFF5C7A;         // error and destructive
  static constexpr QRgb kBackground = 0xFF050712;    // page background
  static constexpr QRgb kText = 0xFFF7FAFF;          // main text, app bars, outlined buttons
  static constexpr QRgb kMutedText = 0xFFABB8D6;     // small body text, hints
  static constexpr QRgb kHairline = 0x33FFFFFF;      // 1 px border of cards and outlined buttons
  static constexpr QRgb kCard = 0xB8111A33;          // the surface at 72 % opacity
  static constexpr QRgb kBarrier = 0x8A000000;       // dimming behind dialogs and sheets
  static constexpr QRgb kSnackBarBackground = 0xFF1C2747;
  static constexpr QRgb kDivider = 0x33FFFFFF;      // 1 px dividers inside cards
  static constexpr QRgb kHoverTint = 0x14FFFFFF;    // over a tappable card or row under the mouse
  static constexpr QRgb kPressedTint = 0x24FFFFFF;  // while it is pressed
  static constexpr int kCardRadius = 20;
  static constexpr int kFocusRingWidth = 2;  // keyboard focus, in the main accent

  // The state colours the screens share.
  static constexpr QRgb kViolet = 0xFF6D5DFB;  // idle, working
  static constexpr QRgb kCyan = 0xFF00D4FF;    // verifying, switching, information, accent
  static constexpr QRgb kGreen = 0xFF35E7A8;   // connected
  static constexpr QRgb kMint = 0xFF34F5C5;    // badges
  static constexpr QRgb kAmber = 0xFFFFB347;   // degraded, warnings, sign-in
  static constexpr QRgb kRed = 0xFFFF5C7A;     // failed
  static constexpr QRgb kTeal = 0xFF2EC4B6;    // free entitlements

  // Spacing the shared components use.
  static constexpr int kPagePadding = 20;  // around a page body
  static constexpr int kCardPadding = 16;  // inside a card, unless the caller gives its own
  static constexpr int kSectionGap = 12;   // between cards of one page

  static QColor accent() { return QColor::fromRgba(kAccent); }
  static QColor secondAccent() { return QColor::fromRgba(kSecondAccent); }
  static QColor surface() { return QColor::fromRgba(kSurface); }
  static QColor error() { return QColor::fromRgba(kError); }
  static QColor background() { return QColor::fromRgba(kBackground); }
  static QColor text() { return QColor::fromRgba(kText); }
  static QColor mutedText() { return QColor::fromRgba(kMutedText); }
  static QColor hairline() { return QColor::fromRgba(kHairline); }
  static QColor card() { return QColor::fromRgba(kCard); }
  static QColor divider() { return QColor::fromRgba(kDivider); }

  // `colour` at `percent` % opacity (the tints and borders of pills, badges and cards).
  static QColor withOpacity(const QColor& colour, int percent);

  // Built anew on each call; cheap.
  static AppTheme darkTheme();
};

// The font and colour of a text style on one widget, without building a whole theme.
QFont appTextFont(AppTextStyle style);
// The fixed-pitch face of technical text (identifiers, keys, logs) at `pixelSize`, with a
// fixed-pitch CJK face for Chinese in it.
QFont appMonospaceFont(int pixelSize);
void applyTextStyle(QWidget& widget, AppTextStyle style);

// The style-sheet variant of a button: "filled", "outlined", "text", "destructive" (outlined in
// the error colour), "filled-compact" and "outlined-compact" (12 px labels, padding 8 / 10).
// Sets the variant's rules on the button itself, a pointing
// hand cursor, and Tab focus only (a click does not take the focus). The focus ring, in the main
// accent, shows while the focus came from the keyboard or from code (a dialog's first button),
// not when the window got its focus back (property "focusRing"). `foreground` replaces the variant's text
// colour (and an outlined border).
void setStyleVariant(QWidget& widget, const char* variant, std::optional<QColor> foreground = std::nullopt);
QString variantStyleSheet(const QString& variant, std::optional<QColor> foreground = std::nullopt);

}  // namespace brisvale
