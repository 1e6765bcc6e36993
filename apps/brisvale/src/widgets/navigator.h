#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

#include "widgets/accessible_semantics.h"
#include "widgets/route_completion.h"

class QStackedLayout;

namespace brisvale {

// A page that decides itself what going back does (a wizard steps back before it leaves): the
// app bar's back button and Escape call handleBack instead of removing the page. The page
// removes itself when it is done (Navigator::removeRoute).
class RouteBackHandler {
 public:
  virtual ~RouteBackHandler() = default;
  virtual void handleBack() = 0;
};

// The page navigator: a stack of pages inside the main window, the first of which (the home
// screen) is never popped. Pages are built once and kept while they are routes; a page that
// is covered by another stays a route ("still shown"). A popped page is hidden at once and
// deleted later: the "still shown" test of code that awaited something is a ShownGuard
// (shown_guard.h), not whether the page still exists.
//
// Escape goes back from the top page when nothing inside it took the key (the back action:
// the page's RouteBackHandler when it is one, else the page is popped with none); Enter or
// Return that no widget took presses the focused button of the top page (Qt's buttons take
// only Space outside a dialog).
class Navigator final : public QWidget, public AccessibleSemantics {
  Q_OBJECT

 public:
  // `home` is the first route; the navigator takes ownership.
  explicit Navigator(QWidget* home, QWidget* parent = nullptr);
  // Routes still open complete with none.
  ~Navigator() override;
  Q_DISABLE_COPY_MOVE(Navigator)

  // Shows `page` on top and takes ownership. The task completes with the value the page is
  // popped with (none for the back action or when the navigator goes), after the page has
  // left the stack. A page that is a route already is not pushed again: none at once.
  QCoro::Task<QVariant> push(QWidget* page);
  // Pushes `page`, then removes every route below it except the first.
  QCoro::Task<QVariant> pushAndRemoveUntilFirst(QWidget* page);
  // Pushes `page` in place of the top route, whose push completes with `result` (none by
  // default): going back from `page` skips the page it replaced. On the first route it is a
  // plain push (the first route stays).
  QCoro::Task<QVariant> pushReplacement(QWidget* page, QVariant result = {});
  // Pushes `page` for a caller that does not wait for its result (the push goes through the
  // spawn boundary).
  void pushWithoutResult(QWidget* page);

  // Pops the top route with `result`; false (and nothing happens) when only the first is left.
  bool pop(QVariant result = {});
  // Removes the route of `page`, wherever it is in the stack; false for the first route or a
  // page that is no route.
  bool removeRoute(QWidget* page, QVariant result = {});
  // Pops every route above the first, each with none.
  void popUntilFirst();
  // The back action of the route holding `widget` (the app bar's back button, Escape): its
  // page's RouteBackHandler when it is one, else the route is removed with none. Nothing for
  // the first route.
  void goBack(const QWidget* widget);

  bool canPop() const { return routes_.size() > 1; }
  int depth() const { return static_cast<int>(routes_.size()); }
  QWidget* top() const;
  QWidget* home() const;
  // The routes' pages, the first route first.
  QList<QWidget*> routes() const;
  // True while `page` is a route of this navigator (not popped), covered or not.
  bool isShown(const QWidget* page) const;
  // The route (page) of this navigator that holds `widget`, or null.
  QWidget* routeOf(const QWidget* widget) const;
  // True when the route holding `widget` is one above the first (its back action can pop it).
  bool canPopRouteOf(const QWidget* widget) const;

  // The navigator whose page holds `widget` (its nearest ancestor); the root navigator when
  // there is none (widgets inside dialogs and sheets).
  static Navigator* of(const QWidget* widget);

  // The focus rests on the navigator after a push: readers hear the top page's title (its app
  // bar's), else the window's. A new top page or title tells them its new name.
  QString accessibleText() const override;
  void pageTitleChanged();

 signals:
  // After every push and pop.
  void routesChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Route {
    QPointer<QWidget> page;
    RouteCompletion completion;
  };

  int indexOf(const QWidget* page) const;
  void addRoute(QWidget* page);
  void removeAt(int index, QVariant result);
  void showTop();
  void onPageDestroyed(QObject* page);

  QStackedLayout* stack_;
  std::vector<Route> routes_;
};

}  // namespace brisvale
