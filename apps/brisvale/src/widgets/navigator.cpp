/*
 * Keeps a stack of pages in routes_, mirrored in a QStackedLayout that shows the last one, and
 * gives each push a task that finishes when its page leaves. Pages enter through addRoute() and
 * leave through removeAt(), or through onPageDestroyed() when something else deletes them; each
 * path ends its waiter and calls showTop(). The public methods choose which routes go and emit
 * routesChanged() after the stack is settled. They never remove the first route.
 */
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStackedLayout>

#include <algorithm>

#include "platform/async/spawn.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/root_keys.h"

Q_LOGGING_CATEGORY(lcNavigator, "brisvale.widgets.navigator", QtWarningMsg)

namespace brisvale {

namespace {

// A task that is already complete, so a caller awaiting an ignored push goes on at once.
QCoro::Task<QVariant> noneAtOnce() {
  RouteCompletion completion;
  completion.complete();
  return completion.result();
}

// A widget counts as inside itself. isAncestorOf() stops at window borders, so a dialog is not
// inside the page that is its parent.
bool isInside(const QWidget* widget, const QWidget* ancestor) {
  return widget != nullptr && ancestor != nullptr && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

Navigator::Navigator(QWidget* home, QWidget* parent)
    : QWidget(parent), AccessibleSemantics(*this, QAccessible::Pane), stack_(new QStackedLayout(this)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  // A click can focus the navigator, but Tab does not stop at it.
  setFocusPolicy(Qt::ClickFocus);
  if (home == nullptr) {
    home = new QWidget;
  }
  addRoute(home);
}

Navigator::~Navigator() {
  for (Route& route : routes_) {
    if (route.page) {
      // The pages are children and are destroyed after this body has run; their destroyed signal
      // must not reach a half-destroyed navigator.
      disconnect(route.page, nullptr, this, nullptr);
    }
    // Ends the wait of whoever pushed the page, with no result.
    route.completion.complete();
  }
  routes_.clear();
}

QCoro::Task<QVariant> Navigator::push(QWidget* page) {
  if (page == nullptr || indexOf(page) >= 0) {
    qCWarning(lcNavigator) << "push of a page that is no new route ignored";
    return noneAtOnce();
  }
  addRoute(page);
  // Taken before the signal, since a handler may change the stack and the last route would then be
  // another.
  QCoro::Task<QVariant> result = routes_.back().completion.result();
  emit routesChanged();
  return result;
}

QCoro::Task<QVariant> Navigator::pushAndRemoveUntilFirst(QWidget* page) {
  // Has to be known before the push, after which the page is always found.
  const bool isNew = page != nullptr && indexOf(page) < 0;
  QCoro::Task<QVariant> result = push(page);
  if (isNew) {
    // Routes between the first and the new one go from the bottom up: home, a, b, new becomes
    // home, b, new and then home, new.
    while (depth() > 2) {
      removeAt(1, {});
    }
    emit routesChanged();
  }
  return result;
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget* page, QVariant result) {
  const bool isNew = page != nullptr && indexOf(page) < 0;
  // The index of the old top, which the push leaves in place: at depth 3 it is 2 and the new page
  // lands at 3. At depth 1 it is 0, so the first route stays and this is a plain push.
  const int replaced = depth() - 1;
  QCoro::Task<QVariant> pushed = push(page);
  if (isNew && replaced > 0) {
    removeAt(replaced, std::move(result));
    emit routesChanged();
  }
  return pushed;
}

void Navigator::pushWithoutResult(QWidget* page) { platform::spawn(push(page), QStringLiteral("page push")); }

bool Navigator::pop(QVariant result) {
  if (!canPop()) {
    return false;
  }
  removeAt(depth() - 1, std::move(result));
  emit routesChanged();
  return true;
}

bool Navigator::removeRoute(QWidget* page, QVariant result) {
  const int index = indexOf(page);
  // Refuses both an unknown page (-1) and the first route (0).
  if (index <= 0) {
    return false;
  }
  removeAt(index, std::move(result));
  emit routesChanged();
  return true;
}

void Navigator::popUntilFirst() {
  if (!canPop()) {
    return;
  }
  while (canPop()) {
    removeAt(depth() - 1, {});
  }
  emit routesChanged();
}

// Accepts any widget within a page, also one of a covered page. A page that is a RouteBackHandler
// decides for itself, and nothing is removed here.
void Navigator::goBack(const QWidget* widget) {
  QWidget* page = routeOf(widget);
  if (page == nullptr || indexOf(page) <= 0) {
    return;
  }
  if (auto* handler = dynamic_cast<RouteBackHandler*>(page)) {
    handler->handleBack();
    return;
  }
  removeRoute(page);
}

QWidget* Navigator::top() const { return routes_.empty() ? nullptr : routes_.back().page.data(); }

QWidget* Navigator::home() const { return routes_.empty() ? nullptr : routes_.front().page.data(); }

QList<QWidget*> Navigator::routes() const {
  QList<QWidget*> pages;
  for (const Route& route : routes_) {
    if (route.page) pages.append(route.page.data());
  }
  return pages;
}

// True for covered pages as well: it asks whether the page is in the stack, not whether it is
// visible.
bool Navigator::isShown(const QWidget* page) const { return page != nullptr && indexOf(page) >= 0; }

QWidget* Navigator::routeOf(const QWidget* widget) const {
  for (const Route& route : routes_) {
    if (route.page && isInside(widget, route.page.data())) {
      return route.page.data();
    }
  }
  return nullptr;
}

bool Navigator::canPopRouteOf(const QWidget* widget) const {
  const QWidget* page = routeOf(widget);
  return page != nullptr && indexOf(page) > 0;
}

Navigator* Navigator::of(const QWidget* widget) {
  // Walks up through parent widgets, across windows too, so a dialog finds the navigator of the
  // page it belongs to.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
      return navigator;
    }
  }
  return rootNavigatorKey().current();
}

void Navigator::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && canPop()) {
    // goBack() rather than pop(), so that a page with its own back handling is asked first.
    goBack(top());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The window's focus widget: it is known while the window is not the active one too.
    auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget());
    // Only a button of the top page is clicked; focus elsewhere in the window leaves the key to
    // the default handling.
    if (button != nullptr && button->isEnabled() && isInside(button, top())) {
      event->accept();
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

int Navigator::indexOf(const QWidget* page) const {
  const auto found =
      std::find_if(routes_.begin(), routes_.end(), [page](const Route& route) { return route.page.data() == page; });
  return found == routes_.end() ? -1 : static_cast<int>(found - routes_.begin());
}

void Navigator::addRoute(QWidget* page) {
  stack_->addWidget(page);
  connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
  routes_.push_back(Route{page, RouteCompletion()});
  showTop();
}

void Navigator::removeAt(int index, QVariant result) {
  Route route = std::move(routes_[static_cast<size_t>(index)]);
  // Erased before anything else, so the code below already sees the stack without this route.
  routes_.erase(routes_.begin() + index);
  if (QWidget* page = route.page.data()) {
    // Its later deletion would otherwise arrive in onPageDestroyed().
    disconnect(page, nullptr, this, nullptr);
    stack_->removeWidget(page);
    page->hide();
    // Deferred, because the call may come from a button inside this very page.
    page->deleteLater();
  }
  showTop();
  // Last, so a waiter that resumes here finds the page below already on top.
  route.completion.complete(std::move(result));
}

void Navigator::showTop() {
  QWidget* page = top();
  if (page == nullptr) {
    return;
  }
  // The keyboard focus moves to the navigator (so Escape reaches it, and Tab starts at the top
  // of the page) before the page below is hidden: hiding the focused widget would hand the
  // focus along the chain into the new page. Focus outside the navigator (a dialog over it)
  // stays where it is.
  QWidget* focus = window()->focusWidget();
  if (focus == nullptr || (isInside(focus, this) && !isInside(focus, page))) {
    setFocus(Qt::OtherFocusReason);
  }
  stack_->setCurrentWidget(page);
  accessibleTextChanged();  // named by the top page's title
}

void Navigator::pageTitleChanged() { accessibleTextChanged(); }

void Navigator::onPageDestroyed(QObject* page) {
  // Deleted from outside: the route goes, its waiter gets none.
  const auto gone = [page](const Route& route) {
    // The pointer may already be cleared when destroyed is emitted, so an empty one counts as gone
    // too.
    return route.page.isNull() || static_cast<QObject*>(route.page.data()) == page;
  };
  const bool homeGone = !routes_.empty() && gone(routes_.front());
  // Backwards, so erasing an entry does not shift those still to be checked.
  for (int i = depth() - 1; i >= 0; --i) {
    if (gone(routes_[static_cast<size_t>(i)])) {
      Route route = std::move(routes_[static_cast<size_t>(i)]);
      routes_.erase(routes_.begin() + i);
      route.completion.complete();
    }
  }
  if (homeGone) {
    qCWarning(lcNavigator) << "the first route was deleted";
  }
  showTop();
  emit routesChanged();
}

// The title of the page's app bar, or the window's title when there is no bar or its title is
// empty.
QString Navigator::accessibleText() const {
  if (const QWidget* page = top()) {
    if (const auto* bar = page->findChild<const AppBar*>(); bar && !bar->title().isEmpty()) return bar->title();
  }
  return window()->windowTitle();
}

}  // namespace brisvale
