#include "widgets/app_icons.h"

#include <QFontDatabase>
#include <QLoggingCategory>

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

IconLabel::IconLabel(char16_t glyph, int pixelSize, const QColor& colour, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFont(AppIcons::font(pixelSize));
  setText(QString(QChar(glyph)));
  setAlignment(Qt::AlignCenter);
  setFixedSize(pixelSize, pixelSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setColour(colour);
}

void IconLabel::setColour(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
}

}  // namespace brisvale
