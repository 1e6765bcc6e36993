// The reference program: a bare Qt Widgets window of the client's size that paints one line of
// Chinese text, so the fonts load as in the client.

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "first_paint_report.h"

namespace {

class BareWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF050712));
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(0xFFF7FAFF));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("连接主页即将在这里呈现"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window;
  window.setWindowTitle(QStringLiteral("Orvanta"));
  window.resize(1100, 760);
  new FirstPaintReport(window);
  window.show();
  return QApplication::exec();
}
