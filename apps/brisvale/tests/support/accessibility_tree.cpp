#include "accessibility_tree.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace brisvale::testing {

namespace {

// Records the text of every text item drawn; draws nothing.
class TextRecordingEngine final : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice* /*device*/) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& /*state*/) override {}
  void drawTextItem(const QPointF& /*position*/, const QTextItem& item) override { texts.append(item.text()); }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}
  Type type() const override { return QPaintEngine::User; }

  QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  explicit TextRecordingDevice(QSize size) : size_(size) {}

  QPaintEngine* paintEngine() const override { return &engine_; }
  const QStringList& texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        return size_.width() * 254 / 960;
      case PdmHeightMM:
        return size_.height() * 254 / 960;
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize size_;
  mutable TextRecordingEngine engine_;
};

// The icon font's glyphs sit in the private use area.
bool isIconGlyphs(const QString& text) {
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    if (c.category() != QChar::Other_PrivateUse) return false;
  }
  return true;
}

QString describe(const QAccessibleInterface& node) {
  const QObject* object = node.object();
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
           qAccessibleRoleString(node.role()), node.text(QAccessible::Name).section(u'\n', 0, 0));
}

// A password field's mask is no text a reader reads.
bool isMask(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QChar(0x2022) || c == u'*'; });
}

void collect(QAccessibleInterface& node, const QString& path, int depth, QList<AccessibleNode>& nodes) {
  const QString here = path.isEmpty() ? describe(node) : path + QStringLiteral(" > ") + describe(node);
  nodes.append(AccessibleNode{node.role(), node.text(QAccessible::Name), node.text(QAccessible::Description),
                              node.text(QAccessible::Value), node.state(), here});
  if (depth > 64) return;
  for (int i = 0; i < node.childCount(); ++i) {
    if (QAccessibleInterface* child = node.child(i)) collect(*child, here, depth + 1, nodes);
  }
}

bool isButton(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::PageTab || role == QAccessible::RadioButton ||
         role == QAccessible::CheckBox || role == QAccessible::ButtonMenu;
}

}  // namespace

QList<AccessibleNode> accessibleNodes(QWidget& window) {
  QList<AccessibleNode> nodes;
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window)) collect(*root, {}, 0, nodes);
  return nodes;
}

QStringList drawnTexts(QWidget& window) {
  TextRecordingDevice device(window.size());
  window.render(&device);
  QStringList texts;
  for (const QString& text : device.texts()) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || isIconGlyphs(trimmed) || isMask(trimmed)) continue;
    texts.append(trimmed);
  }
  return texts;
}

TreeReport checkAccessibilityTree(QWidget& window) {
  TreeReport report;
  const QList<AccessibleNode> nodes = accessibleNodes(window);
  report.nodes = static_cast<int>(nodes.size());
  const QStringList drawn = drawnTexts(window);
  report.drawnTexts = static_cast<int>(drawn.size());
  for (const QString& text : drawn) {
    QString shown = text;
    if (shown.endsWith(QChar(u'…'))) shown.chop(1);
    shown = shown.trimmed();
    const bool held = std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& node) {
      return node.name.contains(shown) || node.description.contains(shown) || node.value.contains(shown);
    });
    if (!held) report.faults.append(QStringLiteral("drawn text not in the tree: \"%1\"").arg(text));
  }
  for (const AccessibleNode& node : nodes) {
    if (node.state.invisible) continue;
    if (isButton(node.role) && node.name.isEmpty()) {
      report.faults.append(QStringLiteral("button without a name: %1").arg(node.path));
    }
    if (node.state.focusable && node.name.isEmpty()) {
      report.faults.append(QStringLiteral("focusable node without a name: %1").arg(node.path));
    }
  }
  return report;
}

}  // namespace brisvale::testing
