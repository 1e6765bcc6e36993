/*
 * Checks that what a window draws and what a screen reader can learn about it agree. The
 * accessibility tree is flattened depth first into a list, with structural faults noted on the
 * way, while the window is rendered into a paint device that keeps nothing but its texts. Each
 * drawn text is then looked up in the visible nodes, and controls, focusable nodes and static
 * texts get their own checks. Parents come before their subtrees in the list, and the checks on
 * controls depend on that order. Faults are collected as readable strings instead of stopping at
 * the first one.
 */
#include "accessibility_tree.h"

#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "widgets/accessible_semantics.h"
#include "widgets/automation_key.h"

namespace brisvale::testing {

namespace {

// Records the text of every text item drawn; draws nothing.
class TextRecordingEngine final : public QPaintEngine {
 public:
  // Claiming all features keeps QPainter from emulating some of them, which could turn text into
  // other drawing before it gets here.
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Returning false would make `QPainter::begin` fail and nothing would be recorded.
  bool begin(QPaintDevice* /*device*/) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& /*state*/) override {}
  // Text laid out in several runs can arrive as several items; each becomes its own entry.
  void drawTextItem(const QPointF& /*position*/, const QTextItem& item) override { texts.append(item.text()); }
  // The empty overrides from here on also replace base versions that would pass a shape on to
  // another draw call.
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
  // Describes a 32-bit surface at 96 dpi and scale 1, so that layout and fonts have plausible
  // numbers to work with.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        // Pixels to millimetres at 96 dpi, 25.4 / 96 in whole numbers: 960 pixels give 254 mm.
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
        // This metric is fixed-point, so a ratio of 1 is reported as the scale factor itself.
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize size_;
  // Mutable because `paintEngine()` is const but has to hand out a writable engine.
  mutable TextRecordingEngine engine_;
};

// The icon font's glyphs sit in the private use area.
bool isIconGlyphs(const QString& text) {
  // Works on UTF-16 units, so a glyph outside the basic plane, stored as surrogates, does not
  // count as an icon. Empty or blank text passes; the caller drops it beforehand.
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    if (c.category() != QChar::Other_PrivateUse) return false;
  }
  return true;
}

// Names a node in fault messages, for example QLabel StaticText "Title". Just the first line of
// the name is used, and a node without an object shows a dash for its class.
QString describe(const QAccessibleInterface& node) {
  const QObject* object = node.object();
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
           qAccessibleRoleString(node.role()), node.text(QAccessible::Name).section(u'\n', 0, 0));
}

// A password field's mask is no text a reader reads.
bool isMask(const QString& text) {
  // Also true for empty text, which the caller has already filtered out.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QChar(0x2022) || c == u'*'; });
}

bool offersAnAction(QAccessibleInterface& node) {
  const QAccessibleActionInterface* actions = node.actionInterface();
  if (actions == nullptr) return false;
  const QStringList names = actions->actionNames();
  // Qt offers the set-focus action on widgets that merely take focus, so it does not show that a
  // node does something.
  return std::any_of(names.begin(), names.end(),
                     [](const QString& name) { return name != QAccessibleActionInterface::setFocusAction(); });
}

// Whether a reader hears anything of `node` or under it.
bool holdsText(QAccessibleInterface& node, int depth = 0) {
  if (!node.text(QAccessible::Name).isEmpty() || !node.text(QAccessible::Description).isEmpty() ||
      !node.text(QAccessible::Value).isEmpty()) {
    return true;
  }
  // The depth limit ends the recursion even if the tree loops back on itself.
  for (int i = 0; depth < 64 && i < node.childCount(); ++i) {
    QAccessibleInterface* child = node.child(i);
    if (child != nullptr && !child->state().invisible && holdsText(*child, depth + 1)) return true;
  }
  return false;
}

// Readers go through a node's children in order: one shown wholly above an earlier one (and
// beside it, not in another column) is heard after what it stands over.
void checkReadingOrder(QAccessibleInterface& node, const QString& path, QStringList& faults) {
  // Nodes without area or without any text are left out, since their position has no effect on
  // what is heard.
  QList<QAccessibleInterface*> shown;
  for (int i = 0; i < node.childCount(); ++i) {
    QAccessibleInterface* child = node.child(i);
    if (child != nullptr && !child->state().invisible && !child->rect().isEmpty() && holdsText(*child)) {
      shown.append(child);
    }
  }
  for (qsizetype later = 1; later < shown.size(); ++later) {
    const QRect after = shown[later]->rect();
    for (qsizetype earlier = 0; earlier < later; ++earlier) {
      const QRect before = shown[earlier]->rect();
      // `bottom()` is the last row inside the rectangle. A later child on rows 0 to 19 is above an
      // earlier one on rows 20 to 39; if they share a row it is not.
      const bool above = after.bottom() < before.top();
      // True when the two share at least one pixel column. Columns 0 to 49 and 50 to 99 do not
      // overlap, so side-by-side parts may come in either order.
      const bool sameColumn = after.left() <= before.right() && before.left() <= after.right();
      if (above && sameColumn) {
        faults.append(QStringLiteral("read after what it stands over: %1 after %2 in %3")
                          .arg(describe(*shown[later]), describe(*shown[earlier]), path));
        // One fault per misplaced child is enough.
        break;
      }
    }
  }
}

void collect(QAccessibleInterface& node, const QString& path, int depth, QList<AccessibleNode>& nodes,
             QStringList* faults) {
  const QString here = path.isEmpty() ? describe(node) : path + QStringLiteral(" > ") + describe(node);
  // Appended before its children are visited, which gives the parent-first order that
  // `checkControl` needs to find a subtree.
  nodes.append(AccessibleNode{node.role(), node.text(QAccessible::Name), node.text(QAccessible::Description),
                              node.text(QAccessible::Value), node.state(), here, depth, node.object(),
                              offersAnAction(node)});
  // Guards against endless trees: a node at depth 65 is still listed, but its children are not
  // visited.
  if (depth > 64) return;
  if (faults != nullptr) checkReadingOrder(node, here, *faults);
  for (int i = 0; i < node.childCount(); ++i) {
    QAccessibleInterface* child = node.child(i);
    if (child == nullptr) {
      if (faults != nullptr) {
        faults->append(QStringLiteral("child %1 of %2 counted but missing").arg(QString::number(i), here));
      }
      continue;
    }
    // A reader asks a node for its parent and its index there (AT-SPI: GetIndexInParent).
    if (faults != nullptr && (child->parent() != &node || node.indexOfChild(child) != i)) {
      faults->append(QStringLiteral("child %1 of %2 names another parent or index: %3")
                         .arg(QString::number(i), here, describe(*child)));
    }
    // Invisible children are listed too; the later checks skip them by their state.
    collect(*child, here, depth + 1, nodes, faults);
  }
}

// Other roles, such as text fields, are covered by the check for focusable nodes without a name.
bool isControl(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::PageTab || role == QAccessible::RadioButton ||
         role == QAccessible::CheckBox || role == QAccessible::ButtonMenu;
}

QStringList linesOf(const AccessibleNode& node) {
  QStringList lines = node.name.split(u'\n') + node.description.split(u'\n');
  for (QString& line : lines) line = line.trimmed();
  // Splitting an empty string yields one empty entry. Left in, it would match between nodes and be
  // reported as text read twice.
  lines.removeAll(QString());
  return lines;
}

// The texts the static texts under `widget` show, as they show them.
QStringList textsShownUnder(const QWidget& widget) {
  QStringList texts;
  for (const QWidget* part : widget.findChildren<const QWidget*>()) {
    // Visibility is judged relative to `widget`, so the result does not depend on the window being
    // on screen.
    if (!part->isVisibleTo(&widget)) continue;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(part)) {
      text = label->text();
    } else if (const auto* semantics = dynamic_cast<const AccessibleSemantics*>(part);
               semantics && semantics->accessibleRole() == QAccessible::StaticText) {
      text = semantics->accessibleText();
    }
    // Repeated texts are kept once, so the caller counts distinct texts.
    if (!text.trimmed().isEmpty() && !texts.contains(text.trimmed())) texts.append(text.trimmed());
  }
  return texts;
}

const QWidget* widgetOf(const AccessibleNode& node) {
  // `isWidgetType()` is what makes the static cast valid; nodes without an object, or with one
  // that is no widget, give null.
  return node.object != nullptr && node.object->isWidgetType() ? static_cast<const QWidget*>(node.object) : nullptr;
}

// The toolkit labels `widget` merges into `control`: their text changes reach no reader (only
// the kit's texts tell the control).
void collectToolkitLabels(const QWidget& control, const QWidget& widget, QStringList& labels) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    const auto* part = static_cast<const QWidget*>(child);
    if (part->isWindow() || !part->isVisibleTo(&control)) continue;
    // Skips the part together with everything below it.
    if (dynamic_cast<const AccessibleSemantics*>(part) != nullptr) continue;
    if (const auto* label = qobject_cast<const QLabel*>(part)) {
      labels.append(label->text());
    } else if (!isAccessibleNodeOfItsOwn(*part)) {
      collectToolkitLabels(control, *part, labels);
    }
  }
}

// What a control reads wrong: nothing to do with it, a name joined from the texts inside it, a
// text read again by a node under it (`nodes[at]` is the control, its subtree follows it).
void checkControl(const QList<AccessibleNode>& nodes, qsizetype at, QStringList& faults) {
  const AccessibleNode& control = nodes[at];
  // A disabled control may offer neither action nor focus, so it is exempt.
  if (!control.actionable && !control.state.focusable && !control.state.disabled) {
    faults.append(QStringLiteral("control that does nothing: %1").arg(control.path));
  }
  if (const QWidget* widget = widgetOf(control)) {
    const QStringList nameLines = control.name.split(u'\n');
    const QStringList inside = textsShownUnder(*widget);
    const auto joined =
        std::count_if(inside.begin(), inside.end(), [&](const QString& text) { return nameLines.contains(text); });
    // One match is fine, as a button may be named by its single label. A name with the lines
    // "Plan" and "Monthly" over two labels showing those texts counts 2 and is a fault.
    if (joined >= 2) {
      faults.append(QStringLiteral("control named by %1 texts inside it: %2").arg(joined).arg(control.path));
    }
  }
  if (const QWidget* widget = widgetOf(control); widget && dynamic_cast<const AccessibleSemantics*>(widget)) {
    QStringList labels;
    collectToolkitLabels(*widget, *widget, labels);
    for (const QString& label : labels) {
      faults.append(QStringLiteral("toolkit label \"%1\" read by a control: %2").arg(label, control.path));
    }
  }
  const QStringList read = linesOf(control);
  // The subtree ends at the first node that is no deeper than the control. With depths 2, 3, 4, 3,
  // 2 and the control first, the three nodes in the middle are visited.
  for (qsizetype i = at + 1; i < nodes.size() && nodes[i].depth > control.depth; ++i) {
    if (nodes[i].state.invisible) continue;
    for (const QString& line : linesOf(nodes[i])) {
      if (read.contains(line)) {
        faults.append(
            QStringLiteral("text read twice: \"%1\" by %2 and again by %3").arg(line, control.path, nodes[i].path));
      }
    }
  }
}

// A static text is named by what it shows; its key is for automation.
void checkStaticText(const AccessibleNode& node, QStringList& faults) {
  const QWidget* widget = widgetOf(node);
  // Without the check for an empty name, a widget with no object name would match it and be
  // reported.
  if (widget == nullptr || node.name.isEmpty()) return;
  if (node.name == automationKey(*widget) || node.name == widget->objectName()) {
    faults.append(QStringLiteral("static text named by its key: %1").arg(node.path));
  }
}

}  // namespace

// Runs the walk without fault checks. The nodes keep raw object pointers, so they must not be used
// after the window's widgets are destroyed.
QList<AccessibleNode> accessibleNodes(QWidget& window) {
  QList<AccessibleNode> nodes;
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window)) {
    collect(*root, {}, 0, nodes, nullptr);
  }
  return nodes;
}

QStringList drawnTexts(QWidget& window) {
  TextRecordingDevice device(window.size());
  window.render(&device);
  QStringList texts;
  for (const QString& text : device.texts()) {
    const QString trimmed = text.trimmed();
    // Icons and password masks are drawn as text but are not meant to be read out, so they must
    // not be searched for in the tree.
    if (trimmed.isEmpty() || isIconGlyphs(trimmed) || isMask(trimmed)) continue;
    texts.append(trimmed);
  }
  return texts;
}

TreeReport checkAccessibilityTree(QWidget& window) {
  TreeReport report;
  QList<AccessibleNode> nodes;
  // Without a root interface the list stays empty, and each drawn text is then reported as not in
  // the tree.
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window)) {
    collect(*root, {}, 0, nodes, &report.faults);
  }
  report.nodes = static_cast<int>(nodes.size());
  const QStringList drawn = drawnTexts(window);
  report.drawnTexts = static_cast<int>(drawn.size());
  for (const QString& text : drawn) {
    QString shown = text;
    // Elided text ends in an ellipsis that the full name lacks: "Long na…" is looked up as "Long
    // na".
    if (shown.endsWith(QChar(u'…'))) shown.chop(1);
    shown = shown.trimmed();
    // A substring match lets one wrapped line or text run be found inside the full text of a node.
    const bool held = std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& node) {
      return !node.state.invisible &&
             (node.name.contains(shown) || node.description.contains(shown) || node.value.contains(shown));
    });
    if (!held) report.faults.append(QStringLiteral("drawn text not in the tree: \"%1\"").arg(text));
  }
  // Loops by index because `checkControl` needs the control's position to reach the nodes after
  // it.
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const AccessibleNode& node = nodes[i];
    if (node.state.invisible) continue;
    if (isControl(node.role) && node.name.isEmpty()) {
      report.faults.append(QStringLiteral("button without a name: %1").arg(node.path));
    }
    // A focusable control without a name gets this fault in addition to the one above.
    if (node.state.focusable && node.name.isEmpty()) {
      report.faults.append(QStringLiteral("focusable node without a name: %1").arg(node.path));
    }
    if (isControl(node.role)) checkControl(nodes, i, report.faults);
    if (node.role == QAccessible::StaticText) checkStaticText(node, report.faults);
  }
  return report;
}

}  // namespace brisvale::testing
