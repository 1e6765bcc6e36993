/*
 * Builds the box shared by the dialogs and opens it through the window's OverlayHost. Both
 * constructors end in build(), which creates the buttons once; arrange() later changes only which
 * of them show, in what layout and in what Tab order. A press emits actionTriggered first and
 * then, if the action closes, passes its result to the host, and showAppDialog() completes with
 * that value.
 */
#include "widgets/app_dialog.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/overlay_host.h"

Q_LOGGING_CATEGORY(lcAppDialog, "brisvale.widgets.dialog", QtWarningMsg)

namespace brisvale {

AppDialogBox::AppDialogBox(const QString& title, const QString& message, const QList<AppDialogAction>& actions,
                           QWidget* parent)
    : QWidget(parent), AccessibleSemantics(*this, QAccessible::Dialog) {
  message_ = new ElidedLabel(message, AppTextStyle::bodyMedium);  // placed by build()
  message_->setColour(AppThemeTokens::mutedText());
  message_->setLineHeight(1.45);
  message_->setObjectName(QStringLiteral("appDialog.message"));
  build(title, message_, actions);
}

AppDialogBox::AppDialogBox(const QString& title, QWidget* content, const QList<AppDialogAction>& actions,
                           QWidget* parent)
    : QWidget(parent), AccessibleSemantics(*this, QAccessible::Dialog) {
  // message_ stays null on this path, so messageLabel() returns null for a dialog with a content
  // widget.
  build(title, content, actions);
}

void AppDialogBox::build(const QString& title, QWidget* body, const QList<AppDialogAction>& actions) {
  setObjectName(QStringLiteral("appDialog"));
  setMaximumWidth(kMaxWidth);
  title_ = new ElidedLabel(title, AppTextStyle::titleLarge, this);
  title_->setObjectName(QStringLiteral("appDialog.title"));
  // Readers follow the children's order: the title, the body, then the buttons.
  if (body != nullptr) body->setParent(this);
  actionsArea_ = new QWidget(this);
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const AppDialogAction& action = actions.at(i);
    auto* button = new QPushButton(action.label, actionsArea_);
    if (!action.key.isEmpty()) setAutomationKey(*button, action.key);
    setStyleVariant(*button, action.variant, action.colour);
    // The result and the flag are copied because `action` refers to the caller's list, which may
    // be gone by the time of a press. The host is looked up at the press, since the box can be
    // built before it is placed in an overlay. A slot on actionTriggered must leave the box alive
    // when the action closes, as `this` is used after the signal.
    connect(button, &QPushButton::clicked, this, [this, result = action.result, closes = action.closes] {
      emit actionTriggered(result);
      if (!closes) return;
      if (OverlayHost* host = OverlayHost::of(this)) {
        host->close(this, result);
      }
    });
    // Appending in action order makes a button's index equal to its action's index, which
    // arrange(), button() and setInitialFocus() rely on.
    buttons_.append(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(0);
  layout->addWidget(title_);
  if (body != nullptr) {
    layout->addSpacing(12);
    layout->addWidget(body);
  }
  layout->addSpacing(20);
  layout->addWidget(actionsArea_);
  QList<int> order;
  for (qsizetype i = 0; i < buttons_.size(); ++i) order.append(static_cast<int>(i));
  arrange(Arrangement::row, order);
}

void AppDialogBox::arrange(Arrangement arrangement, const QList<int>& order) {
  // Repeated calls with the same arguments, as during a window resize, cost nothing. The layout
  // test lets the first call through: with no actions, the row and the empty order already match
  // the initial values.
  if (actionsArea_->layout() != nullptr && arrangement == arrangement_ && order == order_) {
    return;
  }
  arrangement_ = arrangement;
  order_ = order;
  // A widget takes a new layout only once the old one is gone. The buttons survive this, being
  // children of actionsArea_ and not of the layout.
  delete actionsArea_->layout();
  QLayout* layout = nullptr;
  if (arrangement == Arrangement::row) {
    layout = new FlowLayout(actionsArea_, FlowLayout::Alignment::end, 8, 8);
  } else {
    auto* column = new QVBoxLayout(actionsArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    layout = column;
  }
  // Everything is hidden first, so a button that `order` leaves out stays hidden after the loop
  // below.
  for (QPushButton* button : buttons_) {
    button->hide();
  }
  QWidget* previous = nullptr;
  for (const int index : order) {
    QPushButton* button = this->button(index);
    if (button == nullptr) continue;
    layout->addWidget(button);
    button->show();
    // Neighbours are linked pair by pair: order {2, 1, 0} links 2 to 1, then 1 to 0.
    if (previous != nullptr) QWidget::setTabOrder(previous, button);
    previous = button;
  }
}

QString AppDialogBox::accessibleText() const { return title_ ? title_->text() : QString(); }

QList<QPushButton*> AppDialogBox::shownButtons() const {
  QList<QPushButton*> shown;
  for (const int index : order_) {
    if (QPushButton* b = button(index)) shown.append(b);
  }
  return shown;
}

QPushButton* AppDialogBox::button(int action) const {
  return action >= 0 && action < buttons_.size() ? buttons_.at(action) : nullptr;
}

// Focus given to the box passes on to this button. An index out of range yields null, which
// removes the proxy.
void AppDialogBox::setInitialFocus(int action) { setFocusProxy(button(action)); }

void AppDialogBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset centres the 1 px pen inside the edge pixels: a box 420 wide is outlined
  // from 0.5 to 419.5, so the border is not clipped.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
  painter.fillPath(shape, AppThemeTokens::surface());
  painter.setPen(QPen(AppThemeTokens::hairline(), 1));
  painter.drawPath(shape);
}

QCoro::Task<QVariant> showAppDialog(const QWidget* context, AppDialogBox* box, DialogBarrier barrier) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) {
    qCWarning(lcAppDialog) << "no overlay host to show a dialog in";
    // The box is owned from the call on, so it is deleted here too, where no overlay takes it
    // over.
    delete box;
    co_return QVariant();
  }
  DialogOptions options;
  options.barrierDismissible = barrier == DialogBarrier::dismissible;
  QCoro::Task<QVariant> shown = host->showDialog(box, options);
  co_return co_await std::move(shown);
}

}  // namespace brisvale
