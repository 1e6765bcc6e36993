/*
 * Turns the colour tokens and text styles into the palettes, fonts and style sheets Qt takes. An
 * AppTheme dresses the whole application, while the free functions dress single widgets from one
 * shared base font; both read the text styles from specOf(), so a change there reaches both. For
 * buttons, setStyleVariant() puts the rules on the widget and attaches FocusRingWatcher, which
 * switches the "focusRing" property that those rules select on.
 */
#include "widgets/app_theme_tokens.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace brisvale {

namespace {

// One row of the text style table: size in pixels, letter spacing in pixels, and which token
// colours the text. Colour::none means the widget keeps the colour it already has.
struct TextStyleSpec {
  int pixelSize;
  QFont::Weight weight;
  qreal letterSpacing;
  enum class Colour { main, muted, none } colour;
};

TextStyleSpec specOf(AppTextStyle style) {
  using C = TextStyleSpec::Colour;
  switch (style) {
    case AppTextStyle::headlineLarge:
      return {32, QFont::Black, -0.8, C::main};
    case AppTextStyle::headlineMedium:
      return {24, QFont::ExtraBold, -0.4, C::main};
    case AppTextStyle::titleLarge:
      return {20, QFont::ExtraBold, 0, C::main};
    case AppTextStyle::titleMedium:
      return {16, QFont::Bold, 0, C::main};
    case AppTextStyle::bodyLarge:
      return {16, QFont::Normal, 0, C::main};
    case AppTextStyle::bodyMedium:
      return {14, QFont::Normal, 0, C::main};
    case AppTextStyle::bodySmall:
      return {12, QFont::Normal, 0, C::muted};
    case AppTextStyle::labelLarge:
      return {14, QFont::ExtraBold, 0, C::none};
    case AppTextStyle::labelSmall:
      return {11, QFont::Bold, 0, C::none};
  }
  // Reached only by a value outside the enumerators; it gets the look of bodyMedium. The switch
  // has no default, so compilers can warn when a new style lacks a case.
  return {14, QFont::Normal, 0, C::main};
}

// Writes #AARRGGBB, which Qt style sheets read with the alpha first, so translucent tokens keep
// their opacity: 0x33FFFFFF becomes "#33ffffff".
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
  // The bevel shades derive from the surface, so they follow a change of that token. lighter(160)
  // multiplies the HSV value by 1.6, here from 51 to about 81; darker(130) divides it by 1.3, to
  // about 39.
  palette.setColor(QPalette::Light, surface.lighter(160));
  palette.setColor(QPalette::Midlight, surface.lighter(130));
  palette.setColor(QPalette::Mid, surface.darker(130));
  palette.setColor(QPalette::Dark, background);
  palette.setColor(QPalette::Shadow, Qt::black);
  // setColor() without a group fills every group, disabled included, so the muted text for
  // disabled widgets has to be set after the general colours.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, muted);
  }
  return palette;
}

// The rules of one variant; set on the widget itself (no style sheet for the whole
// application: it would slow the polish of every widget). Every pill keeps the same outer size
// with and without the focus ring: the ring replaces a transparent (or hairline) border of the
// same width, and the padding gives back what a wider border takes.
QString variantRules(const QString& variant, const std::optional<QColor>& foreground) {
  const QString text = foreground ? foreground->name(QColor::HexArgb) : hex(AppThemeTokens::kText);
  const QString hairline = hex(AppThemeTokens::kHairline);
  const QString ring = hex(AppThemeTokens::kAccent);
  const QColor second = QColor::fromRgba(AppThemeTokens::kSecondAccent);
  const bool compact = variant.endsWith(QLatin1String("-compact"));
  // Pill buttons are 40 px high with a radius of half that; compact ones 36 px.
  const int height = compact ? 36 : 40;
  // Distance from the outer edge to the label, border included. The rules below subtract the
  // border width from it to get the padding.
  const int across = compact ? 8 : 20;
  const QString font = compact ? QStringLiteral("font-size: 12px; font-weight: 600;") : QString();
  if (variant == QLatin1String("filled") || variant == QLatin1String("filled-compact")) {
    // The first arg() call fills %1 to %5, and each later one fills the lowest number left, so the
    // calls must follow the numbers. For a 40 px pill they give radius 20, min-height 36 and
    // padding 18. Min-height counts the content only: 36 plus two 2 px borders is 40. The compact
    // font comes last in its rule so that its weight 600 overrides the 800. The pressed rule
    // follows the hover rule because both match while the mouse is down and the later one wins.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %5; border: 2px solid transparent; border-radius: %6px;"
               " min-height: %7px; padding: 0px %8px; font-weight: 800; %9 }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:pressed { background-color: %3; }"
               "QPushButton[focusRing=\"true\"]:focus { border-color: %4; }"
               "QPushButton:disabled { background-color: #1FFFFFFF; color: #61F7FAFF; }")
        .arg(second.name(), second.lighter(112).name(), second.darker(115).name(), ring,
             foreground ? text : QStringLiteral("#FFFFFFFF"))
        .arg(height / 2)
        .arg(height - 4)
        .arg(across - 2)
        .arg(font);
  }
  if (variant == QLatin1String("outlined") || variant == QLatin1String("outlined-compact") ||
      variant == QLatin1String("destructive")) {
    const bool destructive = variant == QLatin1String("destructive");
    // A given foreground wins over the error colour, and it colours the border too. Without one,
    // "destructive" has text and border in the error colour, while "outlined" has main text and a
    // hairline border.
    const QString colour = destructive && !foreground ? hex(AppThemeTokens::kError) : text;
    const QString border = destructive || foreground ? colour : hairline;
    // At rest a 40 px pill has min-height 38 with 1 px borders and padding 19; focused it has
    // min-height 36 with 2 px borders and padding 18. Both add up to 40 high and 20 across, so the
    // label does not move. %9 is filled last although %8 stands earlier in the text than %7: only
    // the numbers count.
    return QStringLiteral(
               "QPushButton { background-color: transparent; color: %1; border: 1px solid %2;"
               " border-radius: %4px; min-height: %5px; padding: 0px %6px; font-weight: 700; %8 }"
               "QPushButton:hover { background-color: #14FFFFFF; }"
               "QPushButton[focusRing=\"true\"]:focus { border: 2px solid %3; min-height: %7px; padding: 0px %9px; }"
               "QPushButton:disabled { color: #61F7FAFF; border-color: #1FFFFFFF; }")
        .arg(colour, border, ring)
        .arg(height / 2)
        .arg(height - 2)
        .arg(across - 1)
        .arg(height - 4)
        .arg(font)
        .arg(across - 2);
  }
  if (variant == QLatin1String("text")) {
    // Here the sizes are written out: 36 plus two 2 px borders is again 40, with radius 20 as half
    // of that.
    return QStringLiteral(
               "QPushButton { background-color: transparent; color: %1; border: 2px solid transparent;"
               " border-radius: 20px; min-height: 36px; padding: 0px 12px; font-weight: 700; }"
               "QPushButton:hover { background-color: #14FFFFFF; }"
               "QPushButton[focusRing=\"true\"]:focus { border-color: %2; }"
               "QPushButton:disabled { color: #61F7FAFF; }")
        .arg(foreground ? text : hex(AppThemeTokens::kAccent), ring);
  }
  // A name that matches no variant, such as "text-compact", gets no rules, and the button keeps
  // the look of the application style.
  return {};
}

QFont darkBaseFont() {
  QFont font;
  // Latin first, then a CJK face per platform; Qt falls back glyph by glyph.
#ifdef Q_OS_WIN
  font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Microsoft YaHei UI")});
#else
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
#endif
  font.setPixelSize(14);
  return font;
}

QFont monospaceFont(int pixelSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
#ifdef Q_OS_WIN
  font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Microsoft YaHei UI")});
#else
  // font.family() is read before the list is replaced, so the system's own fixed font stays as the
  // last choice.
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"), font.family()});
#endif
  // Asks Qt for another fixed-pitch face when none of the named families is installed.
  font.setStyleHint(QFont::Monospace);
  font.setWeight(QFont::Normal);
  font.setPixelSize(pixelSize);
  return font;
}

QFont styledFont(const QFont& base, AppTextStyle style) {
  const TextStyleSpec spec = specOf(style);
  QFont font = base;
  font.setPixelSize(spec.pixelSize);
  font.setWeight(spec.weight);
  // Without a spacing of its own, the style keeps that of the base font. A negative value draws
  // the letters closer together.
  if (spec.letterSpacing != 0) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
  }
  return font;
}

std::optional<QColor> styleColour(AppTextStyle style) {
  switch (specOf(style).colour) {
    case TextStyleSpec::Colour::main:
      return AppThemeTokens::text();
    case TextStyleSpec::Colour::muted:
      return AppThemeTokens::mutedText();
    case TextStyleSpec::Colour::none:
      return std::nullopt;
  }
  return std::nullopt;
}

// Sets both text roles because labels paint with WindowText and input fields with Text. A style
// without a colour leaves the palette alone, so a colour set by an earlier call stays.
void applyStyle(QWidget& widget, const QFont& font, std::optional<QColor> colour) {
  widget.setFont(font);
  if (colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, *colour);
    palette.setColor(QPalette::Text, *colour);
    widget.setPalette(palette);
  }
}

// Built on the first call and kept from then on. That call must come after the application object
// exists, as QFont needs it.
const QFont& sharedBaseFont() {
  static const QFont base = darkBaseFont();
  return base;
}

// Sets the "focusRing" property of a variant button while it has the focus from the keyboard or
// from code, not from a click or the window getting its focus back, and restyles it.
class FocusRingWatcher final : public QObject {
 public:
  // One watcher serves all variant buttons; it can, because the ring state lives in each button's
  // property and not here. It is a child of the application, which must exist before the first
  // button is styled.
  static FocusRingWatcher& instance() {
    static FocusRingWatcher* watcher = new FocusRingWatcher(qApp);
    return *watcher;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
      bool ring = widget->property("focusRing").toBool();
      switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
          // The window lost or got back its focus: the ring stays as it was.
          break;
        // A click hides the ring in both directions, whether it brings the focus to this button or
        // takes it elsewhere.
        case Qt::MouseFocusReason:
          ring = false;
          break;
        // Tab, shortcuts and setFocus() from code end here: the ring comes with the focus and goes
        // with it.
        default:
          ring = event->type() == QEvent::FocusIn;
          break;
      }
      // Polishing again is costly, so it happens only when the state really changed.
      if (ring != widget->property("focusRing").toBool()) {
        widget->setProperty("focusRing", ring);
        // A changed property alone does not make Qt match the [focusRing="true"] selectors again;
        // taking the style off and putting it back does.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
      }
    }
    // The base class returns false, so the button still receives the focus event.
    return QObject::eventFilter(watched, event);
  }

 private:
  using QObject::QObject;
};

}  // namespace

QFont AppTheme::font(AppTextStyle style) const { return styledFont(baseFont, style); }

std::optional<QColor> AppTheme::color(AppTextStyle style) const { return styleColour(style); }

void AppTheme::applyTo(QApplication& application) const {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // The application takes ownership of the style. This comes before setPalette(), because
    // switching styles resets the palette.
    QApplication::setStyle(fusion);
  }
  QApplication::setPalette(palette);
  QApplication::setFont(baseFont);
  application.setStyleSheet(QString());
}

void AppTheme::applyTo(QWidget& widget, AppTextStyle style) const { applyStyle(widget, font(style), color(style)); }

QFont appTextFont(AppTextStyle style) { return styledFont(sharedBaseFont(), style); }

QFont appMonospaceFont(int pixelSize) { return monospaceFont(pixelSize); }

// Starts from the shared base font, where AppTheme::applyTo() starts from the theme's own
// baseFont; a theme with another base font has no effect here.
void applyTextStyle(QWidget& widget, AppTextStyle style) { applyStyle(widget, appTextFont(style), styleColour(style)); }

AppTheme AppThemeTokens::darkTheme() { return AppTheme{darkPalette(), darkBaseFont()}; }

QColor AppThemeTokens::withOpacity(const QColor& colour, int percent) {
  QColor result = colour;
  // Scales the opacity the colour already has: the hairline, at 20 %, becomes 10 % for percent 50.
  // Values outside 0 to 100 are clamped.
  result.setAlphaF(colour.alphaF() * std::clamp(percent, 0, 100) / 100.0);
  return result;
}

QString variantStyleSheet(const QString& variant, std::optional<QColor> foreground) {
  return variantRules(variant, foreground);
}

void setStyleVariant(QWidget& widget, const char* variant, std::optional<QColor> foreground) {
  const QString name = QString::fromLatin1(variant);
  widget.setProperty("variant", name);
  widget.setStyleSheet(variantRules(name, foreground));
  widget.setCursor(Qt::PointingHandCursor);
  widget.setFocusPolicy(Qt::TabFocus);
  // The function may be called again on the same button to change its variant or colour; removing
  // the filter first leaves it installed once.
  widget.removeEventFilter(&FocusRingWatcher::instance());
  widget.installEventFilter(&FocusRingWatcher::instance());
}

}  // namespace brisvale
