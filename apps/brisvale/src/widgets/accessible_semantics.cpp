#include "widgets/accessible_semantics.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace brisvale {

namespace {

AccessibleEventObserver eventObserver = nullptr;

AccessibleSemantics* semanticsOf(QObject* object) {
  return object && object->isWidgetType() ? dynamic_cast<AccessibleSemantics*>(static_cast<QWidget*>(object)) : nullptr;
}

const AccessibleSemantics* semanticsOf(const QWidget& widget) {
  return dynamic_cast<const AccessibleSemantics*>(&widget);
}

bool isControl(const QWidget& widget) {
  const AccessibleSemantics* semantics = semanticsOf(widget);
  return semantics && isAccessibleControlRole(semantics->accessibleRole());
}

// A node of its own inside a control: a kit widget that is no static text, or another widget
// that takes the focus or is a button (a field, a list, a toolkit button). The rest (plain
// containers, labels, icons, painted decorations) the control reads as its own.
bool isNodeOfItsOwn(const QWidget& widget) {
  if (const AccessibleSemantics* semantics = semanticsOf(widget)) {
    return semantics->accessibleRole() != QAccessible::StaticText;
  }
  if (qobject_cast<const QLabel*>(&widget)) return false;
  return widget.focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(&widget);
}

void collectHeldNodes(const QWidget& widget, QList<QWidget*>& nodes) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    auto* part = static_cast<QWidget*>(child);
    if (part->isWindow()) continue;
    if (isNodeOfItsOwn(*part)) {
      nodes.append(part);
    } else {
      collectHeldNodes(*part, nodes);
    }
  }
}

void collectTexts(const QWidget& control, const QWidget& widget, QStringList& texts) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    const auto* part = static_cast<const QWidget*>(child);
    if (part->isWindow() || !part->isVisibleTo(&control)) continue;
    if (const AccessibleSemantics* semantics = semanticsOf(*part)) {
      if (semantics->accessibleRole() == QAccessible::StaticText) texts.append(semantics->accessibleText());
      continue;
    }
    if (const auto* label = qobject_cast<const QLabel*>(part)) {
      texts.append(label->text());
      continue;
    }
    if (!isNodeOfItsOwn(*part)) collectTexts(control, *part, texts);
  }
}

// The control that reads `widget` (a text it merges, or a node it holds as a child): the
// nearest control above it with nothing but plain containers between; none when there is none.
QWidget* controlReading(const QWidget& widget) {
  if (widget.isWindow()) return nullptr;
  for (QWidget* outer = widget.parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
    if (isControl(*outer)) return outer;
    if (isNodeOfItsOwn(*outer) || outer->isWindow()) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool isAccessibleControlRole(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::PageTab || role == QAccessible::RadioButton ||
         role == QAccessible::CheckBox || role == QAccessible::ButtonMenu;
}

bool isAccessibleStaticText(const QWidget& widget) {
  if (qobject_cast<const QLabel*>(&widget)) return true;
  const AccessibleSemantics* semantics = semanticsOf(widget);
  return semantics && semantics->accessibleRole() == QAccessible::StaticText;
}

bool isAccessibleNodeOfItsOwn(const QWidget& widget) { return isNodeOfItsOwn(widget); }

QString textsReadBy(const QWidget& control) {
  QStringList texts;
  collectTexts(control, control, texts);
  texts.removeAll(QString());
  return texts.join(u'\n');
}

QList<QWidget*> nodesHeldBy(const QWidget& control) {
  QList<QWidget*> nodes;
  collectHeldNodes(control, nodes);
  return nodes;
}

// One interface for every widget with semantics; it reads them from the widget on each call
// (nothing cached: texts and states change in place), and nothing once the widget is being
// destroyed.
class SemanticsInterface final : public QAccessibleWidget {
 public:
  SemanticsInterface(QWidget* widget, AccessibleSemantics& semantics)
      : QAccessibleWidget(widget, semantics.accessibleRole()) {}

  QAccessible::Role role() const override {
    const AccessibleSemantics* semantics = this->semantics();
    return semantics ? semantics->accessibleRole() : QAccessibleWidget::role();
  }

  QString text(QAccessible::Text kind) const override {
    const AccessibleSemantics* semantics = this->semantics();
    if (!semantics || (kind != QAccessible::Name && kind != QAccessible::Description)) {
      return QAccessibleWidget::text(kind);
    }
    const bool name = kind == QAccessible::Name;
    const QString set = widget()->accessibleDescription();
    const QString key = widget()->accessibleName();
    const QAccessible::Role role = semantics->accessibleRole();
    if (role == QAccessible::StaticText) return name ? semantics->accessibleText() : set;
    if (role == QAccessible::Grouping) return name ? key : set;
    const QString texts = semantics->accessibleText();
    if (isAccessibleControlRole(role)) {
      if (name) return key.isEmpty() ? texts.section(u'\n', 0, 0) : key;
      if (!set.isEmpty()) return set;
      return key.isEmpty() ? texts.section(u'\n', 1) : texts;
    }
    // A dialog or a pane: named by its title.
    if (name) return key.isEmpty() ? texts : key;
    return set.isEmpty() && !key.isEmpty() ? texts : set;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const AccessibleSemantics* semantics = this->semantics();
    if (!semantics) return state;
    if (semantics->isAccessibleInert()) {
      state.disabled = true;
      state.focusable = false;
    }
    if (const std::optional<bool> checked = semantics->accessibleChecked()) {
      state.checkable = true;
      state.checked = *checked;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isDown()) {
      state.pressed = true;
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction() && pressable()) {
      static_cast<QAbstractButton*>(widget())->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  // A control's children are the nodes of their own it holds; its labels and icons it reads.
  int childCount() const override {
    return readsItsTexts() ? static_cast<int>(nodesHeldBy(*widget()).size()) : QAccessibleWidget::childCount();
  }

  QAccessibleInterface* child(int index) const override {
    if (!readsItsTexts()) return QAccessibleWidget::child(index);
    const QList<QWidget*> nodes = nodesHeldBy(*widget());
    return index >= 0 && index < nodes.size() ? QAccessible::queryAccessibleInterface(nodes[index]) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!readsItsTexts()) return QAccessibleWidget::indexOfChild(child);
    if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType()) return -1;
    return static_cast<int>(nodesHeldBy(*widget()).indexOf(static_cast<QWidget*>(child->object())));
  }

  // Held by a control: that control, which lists it.
  QAccessibleInterface* parent() const override {
    if (semantics() != nullptr && isNodeOfItsOwn(*widget())) {
      if (QWidget* control = controlReading(*widget())) return QAccessible::queryAccessibleInterface(control);
    }
    return QAccessibleWidget::parent();
  }

 private:
  AccessibleSemantics* semantics() const { return semanticsOf(object()); }

  bool readsItsTexts() const {
    const AccessibleSemantics* semantics = this->semantics();
    return semantics && isAccessibleControlRole(semantics->accessibleRole());
  }

  bool pressable() const {
    const AccessibleSemantics* semantics = this->semantics();
    return readsItsTexts() && qobject_cast<const QAbstractButton*>(widget()) && widget()->isEnabled() &&
           !semantics->isAccessibleInert();
  }
};

namespace {

QAccessibleInterface* semanticsFactory(const QString& /*className*/, QObject* object) {
  AccessibleSemantics* semantics = semanticsOf(object);
  return semantics ? new SemanticsInterface(static_cast<QWidget*>(object), *semantics) : nullptr;
}

bool readersListen() { return QAccessible::isActive() || eventObserver != nullptr; }

void notify(QAccessibleEvent& event) {
  if (eventObserver != nullptr) eventObserver(event);
  QAccessible::updateAccessibility(&event);
}

// Tells readers that the texts `reader` (a widget of the kit) shows have changed: a name
// change where they name it, a description change where they describe it; a dialog around it
// is named by its title, which may be one of them.
void announceTextsOf(QWidget& reader) {
  const auto send = [](QWidget& widget, QAccessible::Event type) {
    QAccessibleEvent event(&widget, type);
    notify(event);
  };
  const AccessibleSemantics* semantics = semanticsOf(reader);
  if (semantics == nullptr) return;
  const QAccessible::Role role = semantics->accessibleRole();
  const bool keyed = role != QAccessible::StaticText && !reader.accessibleName().isEmpty();
  if (!keyed) send(reader, QAccessible::NameChanged);
  if (keyed || isAccessibleControlRole(role)) send(reader, QAccessible::DescriptionChanged);
  for (QWidget* outer = reader.parentWidget(); outer; outer = outer->parentWidget()) {
    const AccessibleSemantics* around = semanticsOf(*outer);
    if (around && around->accessibleRole() == QAccessible::Dialog) {
      send(*outer, outer->accessibleName().isEmpty() ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
    }
  }
}

// A control's texts change too where no text of the kit says so: a part of it shown, hidden or
// removed (a line of a card, a row of pills, a deleted feature). Watches those events of the
// whole application while readers listen, and tells each control once per turn of the event
// loop, with its texts as they are by then.
class ShownTextsWatcher final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShowToParent && type != QEvent::HideToParent && type != QEvent::ChildRemoved) return false;
    if (!watched->isWidgetType() || !readersListen()) return false;
    auto& widget = *static_cast<QWidget*>(watched);
    if (type == QEvent::ChildRemoved) {
      // The removed child may be half destroyed: only its parent is looked at.
      mark(isControl(widget) ? &widget : readerOf(widget));
    } else if (!isNodeOfItsOwn(widget)) {
      mark(controlReading(widget));
    }
    return false;
  }

 private:
  static QWidget* readerOf(const QWidget& widget) { return isNodeOfItsOwn(widget) ? nullptr : controlReading(widget); }

  void mark(QWidget* control) {
    if (control == nullptr || pending_.contains(control)) return;
    pending_.append(control);
    if (pending_.size() == 1) QMetaObject::invokeMethod(this, &ShownTextsWatcher::tell, Qt::QueuedConnection);
  }

  void tell() {
    const QList<QPointer<QWidget>> controls = std::exchange(pending_, {});
    for (const QPointer<QWidget>& control : controls) {
      if (control) announceTextsOf(*control);
    }
  }

  QList<QPointer<QWidget>> pending_;
};

void watchShownTexts() {
  static QPointer<ShownTextsWatcher> watcher;
  QCoreApplication* application = QCoreApplication::instance();
  if (watcher || application == nullptr) return;
  watcher = new ShownTextsWatcher(application);
  application->installEventFilter(watcher);
}

class WatchWhileReadersListen final : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active) watchShownTexts();
  }
};

}  // namespace

AccessibleSemantics::AccessibleSemantics(QWidget& self, QAccessible::Role role) : self_(self), role_(role) {
  // Before any interface of such a widget can be asked for (GUI thread only).
  static const bool installed = [] {
    QAccessible::installFactory(&semanticsFactory);
    // Lives as long as the process: the toolkit keeps it until its own end.
    static auto* const observer = new WatchWhileReadersListen;
    QAccessible::installActivationObserver(observer);
    if (QAccessible::isActive()) watchShownTexts();
    return true;
  }();
  (void)installed;
}

void AccessibleSemantics::setAccessibleRole(QAccessible::Role role) { role_ = role; }

void AccessibleSemantics::setAccessibleChecked(std::optional<bool> checked) {
  if (checked == checked_) return;
  const bool wasChecked = checked_.value_or(false);
  checked_ = checked;
  if (!readersListen()) return;
  QAccessible::State changed;
  changed.checkable = true;
  changed.checked = wasChecked != checked_.value_or(false);
  QAccessibleStateChangeEvent event(&self_, changed);
  notify(event);
}

AccessibleEventObserver installAccessibleEventObserver(AccessibleEventObserver observer) {
  if (observer != nullptr) watchShownTexts();
  return std::exchange(eventObserver, observer);
}

void AccessibleSemantics::accessibleTextChanged() {
  // Nobody listens: spare the walk (and the interfaces Qt would make for the events).
  if (!readersListen()) return;
  // A text a control reads changes the control's texts, not a node of its own.
  QWidget* reader = &self_;
  if (role_ == QAccessible::StaticText) {
    if (QWidget* control = controlReading(self_)) reader = control;
  }
  announceTextsOf(*reader);
}

}  // namespace brisvale
