#include "widgets/app_icons.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcIcons, "brisvale.widgets.icons", QtWarningMsg)

namespace brisvale {

namespace {

QString loadedFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/brisvale/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
      qCWarning(lcIcons) << "the embedded icon font could not be loaded";
      return QString();
    }
    return families.first();
  }();
  return family;
}

}  // namespace

QFont AppIcons::font(int pixelSize) {
  QFont font(loadedFamily());
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

bool AppIcons::isLoaded() { return !loadedFamily().isEmpty(); }

IconLabel::IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colour_(colour) {
  setFont(AppIcons::font(pixelSize));
  setFixedSize(pixelSize, pixelSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconLabel::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void IconLabel::setGlyph(char16_t glyph) {
  glyph_ = glyph;
  update();
}

void IconLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(colour_);
  painter.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
}

}  // namespace brisvale
