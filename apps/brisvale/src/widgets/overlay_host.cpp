/*
 * Shows modal dialogs, sheets and queued snack bars as child widgets of one host. Opening wraps
 * the content in a ModalLayer, records the current focus and appends the layer to layers_, whose
 * last entry is the top; the returned task completes when closeLayer removes that layer or the
 * OverlayHost is destroyed. Barrier clicks, Escape and close() all end in closeLayer. Snack bars
 * run apart from this: a request waits in snackQueue_, showNextSnackBar builds its bar and starts
 * snackTimer_, and the timer goes through hideCurrentSnackBar to the next request.
 */
#include "widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "widgets/app_theme_tokens.h"
#include "widgets/plain_label.h"
#include "widgets/root_keys.h"
#include "widgets/route_completion.h"
#include "widgets/surface_frame.h"

Q_LOGGING_CATEGORY(lcOverlay, "brisvale.widgets.overlay", QtWarningMsg)

namespace brisvale {

namespace detail {

// One dialog or sheet: the dimming barrier over the whole host, with the content on it.
class ModalLayer final : public QWidget {
 public:
  enum class Kind { dialog, sheet };

  ModalLayer(OverlayHost& owner, Kind kind, QWidget* content, DialogOptions options)
      : QWidget(&owner.host()), owner_(owner), kind_(kind), content_(content), options_(options) {
    setAttribute(Qt::WA_NoMousePropagation);
    // A click on the barrier leaves the focus where it is (on the dialog's button).
    setFocusPolicy(Qt::NoFocus);
    if (kind_ == Kind::sheet) {
      auto* frame = SurfaceFrame::sheet(this);
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(0, 12, 0, 16);
      // The layout makes the content a child of the frame, so box_ is the frame for a sheet but
      // the content itself for a dialog.
      layout->addWidget(content);
      box_ = frame;
    } else {
      content->setParent(this);
      box_ = content;
    }
    // The box hears of every size change inside it (its layout re-asks its children).
    box_->installEventFilter(this);
  }

  Kind kind() const { return kind_; }
  QWidget* content() const { return content_.data(); }
  RouteCompletion& completion() { return completion_; }
  QPointer<QWidget>& focusBefore() { return focusBefore_; }

  // No layout manages the layer or its box, so this must run again whenever the host's size or the
  // box's size needs change.
  void place() {
    setGeometry(owner_.host().rect());
    if (!box_) {
      return;
    }
    if (kind_ == Kind::sheet) {
      const int width = std::min(this->width(), OverlayHost::kMaxSheetWidth);
      // In a host of 1000 x 800 a sheet is 640 wide at x 180 and at most 720 high, resting on the
      // bottom edge.
      const int height = std::min(heightFor(*box_, width), this->height() * 9 / 10);
      box_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
      return;
    }
    const QRect available = rect().marginsRemoved(options_.insets);
    // QWIDGETSIZE_MAX means that no maximum was set. In a host 400 wide the default insets leave
    // 344: a maximum of 560 gives 344, one of 300 gives 300 at x 50. The lower bound of 0 covers a
    // host smaller than its insets.
    const int maxWidth = box_->maximumWidth() < QWIDGETSIZE_MAX ? box_->maximumWidth() : box_->sizeHint().width();
    const int width = std::max(0, std::min({available.width(), std::max(maxWidth, box_->minimumWidth())}));
    const int height = std::max(0, std::min(available.height(), heightFor(*box_, width)));
    box_->setGeometry(available.x() + (available.width() - width) / 2,
                      available.y() + (available.height() - height) / 2, width, height);
  }

  // The content's focus proxy, else its first focusable widget, else the barrier.
  void focusContent() {
    QWidget* content = content_.data();
    if (content != nullptr && content->focusProxy() != nullptr) {
      content->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (content != nullptr) {
      QList<QWidget*> candidates{content};
      candidates += content->findChildren<QWidget*>();
      for (QWidget* child : candidates) {
        // Widgets that take focus only by click are skipped. Visibility is tested relative to the
        // layer, so a window that is not on screen yet does not rule its widgets out.
        if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
          child->setFocus(Qt::OtherFocusReason);
          return;
        }
      }
    }
    // The NoFocus policy stops only clicks and Tab, so the barrier can still take the focus here
    // and receive Escape.
    setFocus(Qt::OtherFocusReason);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(AppThemeTokens::kBarrier));
  }

  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    // A press that the content ignores arrives here too, so the position decides whether it was on
    // the barrier.
    const bool outside = !box_ || !box_->geometry().contains(event->position().toPoint());
    if (outside && (kind_ == Kind::sheet || options_.barrierDismissible)) {
      owner_.closeLayer(this, {});
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      owner_.closeLayer(this, {});
      return;
    }
    // Enter presses the focused button, as Space does (outside a QDialog Qt's buttons take
    // only Space).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget());
      // The window's focus widget may lie outside this layer, and such a button must not be
      // pressed from here.
      if (button != nullptr && isAncestorOf(button) && button->isEnabled()) {
        event->accept();
        button->click();
        return;
      }
    }
    // Nothing below the barrier hears keys either.
    event->accept();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::LayoutRequest) {
      place();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  static int heightFor(const QWidget& widget, int width) {
    // Wrapped text gets taller as it gets narrower, so the height is asked for the final width.
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::max(height, widget.minimumHeight());
  }

  OverlayHost& owner_;
  Kind kind_;
  QPointer<QWidget> content_;
  QPointer<QWidget> box_;
  DialogOptions options_;
  RouteCompletion completion_;
  QPointer<QWidget> focusBefore_;
};

}  // namespace detail

using detail::ModalLayer;

OverlayHost::OverlayHost(QWidget& host, platform::Scheduler& scheduler)
    : QObject(&host), host_(host), scheduler_(scheduler) {
  host_.installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &OverlayHost::onFocusChanged);
}

OverlayHost::~OverlayHost() {
  snackTimer_.stop();
  // The stack is emptied before any completion runs, so a close() made in response finds no open
  // layer and returns false.
  const auto layers = std::exchange(layers_, {});
  for (const QPointer<ModalLayer>& layer : layers) {
    if (layer) {
      layer->completion().complete();
      delete layer.data();
    }
  }
  delete snackBar_.data();
}

QCoro::Task<QVariant> OverlayHost::showDialog(QWidget* content, DialogOptions options) {
  return openLayer(new ModalLayer(*this, ModalLayer::Kind::dialog, content, options));
}

QCoro::Task<QVariant> OverlayHost::showBottomSheet(QWidget* content) {
  // The default options have no effect here: a sheet ignores the insets and closes on a barrier
  // click regardless.
  return openLayer(new ModalLayer(*this, ModalLayer::Kind::sheet, content, {}));
}

QCoro::Task<QVariant> OverlayHost::openLayer(ModalLayer* layer) {
  layer->focusBefore() = QApplication::focusWidget();
  // The layer must be in the stack before it takes the focus; otherwise onFocusChanged would see
  // the old top layer and pull the focus back into it.
  layers_.emplace_back(layer);
  layer->place();
  layer->show();
  layer->raise();
  layer->focusContent();
  // Taken before the signal, because a slot may already close this layer.
  QCoro::Task<QVariant> result = layer->completion().result();
  emit modalsChanged();
  return result;
}

void OverlayHost::closeLayer(ModalLayer* layer, QVariant result) {
  // A layer that was closed before is no longer found, so closing it twice does nothing.
  const auto found = std::find(layers_.begin(), layers_.end(), layer);
  if (found == layers_.end()) {
    return;
  }
  const bool wasTop = found + 1 == layers_.end();
  // Erased before hiding, since hiding can move the focus and onFocusChanged would send it back
  // into the closing layer.
  layers_.erase(found);
  const QPointer<QWidget> focusBefore = layer->focusBefore();
  layer->hide();
  // Closing can start in the layer's own event handlers, so it must outlive this call;
  // completion() below also still needs it.
  layer->deleteLater();
  // Closing a covered layer leaves the focus alone. The remembered widget is used only when no
  // modal is left; otherwise the layer below picks its focus afresh.
  if (wasTop) {
    if (!layers_.empty() && layers_.back()) {
      layers_.back()->focusContent();
    } else if (focusBefore) {
      focusBefore->setFocus(Qt::OtherFocusReason);
    }
  }
  // Completed only now, so code that resumes finds the layer gone from the stack and the focus
  // already moved.
  layer->completion().complete(std::move(result));
  emit modalsChanged();
}

bool OverlayHost::close(const QWidget* widget, QVariant result) {
  ModalLayer* layer = layerHolding(widget);
  if (layer == nullptr) {
    return false;
  }
  closeLayer(layer, std::move(result));
  return true;
}

bool OverlayHost::isShown(const QWidget* widget) const { return layerHolding(widget) != nullptr; }

QWidget* OverlayHost::topModalContent() const {
  return layers_.empty() || !layers_.back() ? nullptr : layers_.back()->content();
}

ModalLayer* OverlayHost::layerHolding(const QWidget* widget) const {
  for (const QPointer<ModalLayer>& layer : layers_) {
    // A layer does not hold itself: only its descendants match.
    if (layer && widget != nullptr && layer->isAncestorOf(widget)) {
      return layer.data();
    }
  }
  return nullptr;
}

void OverlayHost::onFocusChanged(QWidget* /*previous*/, QWidget* now) {
  if (layers_.empty() || now == nullptr || !layers_.back()) {
    return;
  }
  ModalLayer* top = layers_.back().data();
  // Focus in other windows is left alone, since the host is no ancestor of their widgets. The
  // refocus enters this slot again, and a widget inside the top layer ends it there.
  if (now != top && !top->isAncestorOf(now) && host_.isAncestorOf(now)) {
    top->focusContent();
  }
}

void OverlayHost::showSnackBar(const QString& text, std::chrono::milliseconds duration) {
  snackQueue_.push_back(SnackRequest{text, duration});
  if (!snackBar_) {
    showNextSnackBar();
  }
}

void OverlayHost::hideCurrentSnackBar() {
  // Stopped for early hides as well, or the old timer would cut the next bar short.
  snackTimer_.stop();
  if (snackBar_) {
    snackBar_->hide();
    snackBar_->deleteLater();
    // Cleared by hand because the bar lives until its deferred deletion, and showSnackBar would
    // take it for one still on show.
    snackBar_.clear();
  }
  snackText_.clear();
  showNextSnackBar();
}

void OverlayHost::clearSnackBars() {
  // The queue goes first, or hiding the current bar would bring up the next one.
  snackQueue_.clear();
  hideCurrentSnackBar();
}

QString OverlayHost::currentSnackBarText() const { return snackBar_ ? snackText_ : QString(); }

QStringList OverlayHost::pendingSnackBarTexts() const {
  QStringList texts;
  for (const SnackRequest& request : snackQueue_) {
    texts << request.text;
  }
  return texts;
}

void OverlayHost::showNextSnackBar() {
  if (snackQueue_.empty()) {
    emit snackBarChanged();
    return;
  }
  const SnackRequest request = snackQueue_.front();
  snackQueue_.pop_front();

  auto* bar = SurfaceFrame::snackBar(&host_);
  bar->setObjectName(QStringLiteral("snackBar"));
  auto* layout = new QVBoxLayout(bar);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* label = new PlainLabel(request.text, AppTextStyle::bodyMedium, bar);
  label->setWordWrap(true);
  layout->addWidget(label);
  snackBar_ = bar;
  snackText_ = request.text;
  placeSnackBar();
  bar->show();
  // Below the dialogs and sheets, above the pages.
  bar->raise();
  // The oldest layer comes first, so going under the first live one puts the bar below them all.
  for (const QPointer<ModalLayer>& layer : layers_) {
    if (layer) {
      bar->stackUnder(layer.data());
      break;
    }
  }
  // Time runs from showing, not from queueing: of two bars queued together for 4000 ms each, the
  // second goes after about 8 seconds.
  snackTimer_ = scheduler_.singleShot(request.duration, [this] { hideCurrentSnackBar(); });
  emit snackBarChanged();
}

void OverlayHost::placeSnackBar() {
  if (!snackBar_) {
    return;
  }
  // A host 400 wide gives a bar of 368 with 16 at each side; one 1000 wide gives 560 at x 220.
  const int width = std::max(0, std::min(host_.width() - 32, 560));
  const int height = snackBar_->hasHeightForWidth() ? snackBar_->heightForWidth(width) : snackBar_->sizeHint().height();
  snackBar_->setGeometry((host_.width() - width) / 2, host_.height() - height - 24, width, height);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &host_ && event->type() == QEvent::Resize) {
    for (const QPointer<ModalLayer>& layer : layers_) {
      if (layer) {
        layer->place();
      }
    }
    placeSnackBar();
  }
  return QObject::eventFilter(watched, event);
}

OverlayHost* OverlayHost::of(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    // Only direct children are searched, as a deeper search could return the overlay host of an
    // unrelated branch.
    if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) {
      return host;
    }
  }
  return rootScaffoldMessengerKey().current();
}

}  // namespace brisvale
