/*
 * Builds the page frame: a bar with back button, title and actions above a padded body, over a
 * painted background. The bar looks up its navigator through Navigator::of whenever it needs one
 * and keeps no pointer to it. Once shown under a navigator, it follows routesChanged to show or
 * hide the back button.
 */
#include "widgets/gradient_scaffold.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/gradient_background.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/visibility.h"

namespace brisvale {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      back_(new IconButton(AppIcons::arrowBack, QStringLiteral("返回"), this)),
      title_(new ElidedLabel(title, AppTextStyle::titleLarge, this)),
      actions_(new QWidget(this)) {
  setObjectName(QStringLiteral("appBar"));
  setFixedHeight(kHeight);
  back_->setObjectName(QStringLiteral("appBar.back"));
  back_->setAction([this] {
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->goBack(this);
    }
  });
  // Hidden until updateBack finds a route that can be popped.
  back_->hide();
  title_->setObjectName(QStringLiteral("appBar.title"));
  title_->setMaxLines(1);
  auto* actionsLayout = new QHBoxLayout(actions_);
  actionsLayout->setContentsMargins(0, 0, 0, 0);
  actionsLayout->setSpacing(4);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 12, 0);
  layout->setSpacing(4);
  layout->addWidget(back_);
  layout->addSpacing(8);
  layout->addWidget(title_, 1, Qt::AlignVCenter);
  layout->addWidget(actions_);
}

void AppBar::setTitle(const QString& title) {
  // An unchanged title ends here, so the navigator is told only of real changes.
  if (title == title_->text()) return;
  title_->setText(title);
  if (Navigator* navigator = Navigator::of(this)) navigator->pageTitleChanged();
}

void AppBar::setBackLabel(const QString& label) { back_->setToolTip(label); }

QString AppBar::title() const { return title_->text(); }

// Adding to the layout also makes the action a child of the actions widget, which then owns it.
void AppBar::addAction(QWidget* action) { actions_->layout()->addWidget(action); }

void AppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The bar may be built before it is placed under a navigator, so the connection waits for a
  // show. If none is found, the next show tries again; the flag keeps later shows from connecting
  // twice.
  if (!watching_) {
    if (Navigator* navigator = Navigator::of(this)) {
      watching_ = true;
      connect(navigator, &Navigator::routesChanged, this, &AppBar::updateBack);
    }
  }
  // Runs on each show, connected or not, since the signal reports later changes but not the
  // present state.
  updateBack();
}

void AppBar::updateBack() {
  const Navigator* navigator = Navigator::of(this);
  setShown(*back_, navigator != nullptr && navigator->canPopRouteOf(this));
}

GradientScaffold::GradientScaffold(AppBar* appBar, QWidget* body, QMargins padding, QWidget* parent)
    : QWidget(parent), appBar_(appBar), body_(body) {
  // Qt does not clear the area first, so both branches of paintEvent have to fill the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Without an app bar the body frame takes the full height.
  if (appBar_ != nullptr) {
    layout->addWidget(appBar_);
  }
  // After the app bar: readers follow the children's order.
  bodyFrame_ = new QWidget(this);
  auto* frameLayout = new QVBoxLayout(bodyFrame_);
  frameLayout->setContentsMargins(padding);
  if (body_ != nullptr) {
    frameLayout->addWidget(body_);
  }
  // The stretch gives the frame all the height left under the bar, which has a fixed height.
  layout->addWidget(bodyFrame_, 1);
}

// The padding is stored nowhere but in the frame's layout margins, and padding() reads it back
// from there.
void GradientScaffold::setPadding(QMargins padding) { bodyFrame_->layout()->setContentsMargins(padding); }

QMargins GradientScaffold::padding() const { return bodyFrame_->layout()->contentsMargins(); }

void GradientScaffold::setBackground(ScaffoldBackground background) {
  background_ = background;
  update();
}

void GradientScaffold::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (background_ == ScaffoldBackground::plain) {
    painter.fillRect(rect(), AppThemeTokens::background());
    return;
  }
  paintAppBackground(painter, QRectF(rect()));
}

}  // namespace brisvale
