/*
 * Builds the widget tree once and afterwards shows, hides and refills parts of it. A change of the
 * device list or the sign-in state leads through watcher_ to update(), which has a plain view
 * worked out and copies it into the widgets. Taps go the other way: an unbind button starts a flow
 * in actions_, retry and refresh invalidate the providers, and the sign-in button opens the login
 * page. When the caller passes no seams, pageSeams() ties the flow to this page.
 */
#include "pages/account/device_management_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controllers/auth_actions.h"
#include "pages/account/account_page_parts.h"
#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/status_pill.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

const QColor kGreen = QColor::fromRgba(AppThemeTokens::kGreen);

// A card's row: the icon, a column of a title and a muted line, and a trailing widget.
QWidget* deviceRow(char16_t glyph, const QColor& colour, ElidedLabel* title, ElidedLabel* detail, QWidget* trailing) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(new IconLabel(glyph, 24, colour), 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  // The column has no parent widget yet; addLayout() below hands the title and the detail to the
  // row, which then owns them. The stretch of 1 gives the column the spare width and so keeps the
  // trailing widget at the right edge.
  detail->setColour(AppThemeTokens::mutedText());
  column->addWidget(title);
  column->addWidget(detail);
  layout->addLayout(column, 1);
  if (trailing != nullptr) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

StatusPill* currentDevicePill() { return new StatusPill(QStringLiteral("当前设备"), kGreen, AppIcons::check); }

}  // namespace

// pageSeams() runs while members are still being initialised. It needs container_, which is
// declared before actions_, and otherwise only stores `this` in functions that are called later.
DeviceManagementPage::DeviceManagementPage(platform::ProviderContainer& container,
                                           std::optional<DeviceManagementActions::Seams> seams, QWidget* parent)
    : QWidget(parent), container_(container), actions_(seams ? *std::move(seams) : pageSeams()), watcher_(container) {
  setObjectName(QStringLiteral("deviceManagementPage"));
  ScrollBody* body = setupAccountPageFrame(*this, new AppBar(QStringLiteral("设备管理")));
  progress_ = new IndeterminateProgressBar;
  retry_ = new RetryBlock(QStringLiteral("device-retry-button"), [this] { reload(); });
  retryCard_ = new GlassCard(retry_);
  body->addWidget(progress_);
  body->addWidget(retryCard_);
  body->addWidget(setupContent());
  body->contentLayout().addStretch(1);
  // Watched last, because update() dereferences the progress bar, the retry card and the widgets
  // made in setupContent().
  watcher_.watch(deviceListProvider, [this](const auto&) { update(); });
  watcher_.watch(isLoggedInProvider, [this](const auto&) { update(); });
}

DeviceManagementActions::Seams DeviceManagementPage::pageSeams() {
  // The flow keeps its copies of these functions after the page may have gone. The request
  // therefore captures the container and not `this`; the question is asked before the flow's first
  // wait, and the snack bar only after its shown check, so those two can use `this`.
  platform::ProviderContainer* container = &container_;
  return DeviceManagementActions::Seams{
      .confirmUnbind = [this](QString name) -> QCoro::Task<std::optional<bool>> {
        return askAccountQuestion(this, QStringLiteral("解绑设备？"), deviceUnbindQuestion(name),
                                  QStringLiteral("取消"), QStringLiteral("解绑"));
      },
      .unbind = [container](QString id) { return container->read(authActionsProvider)->deleteDevice(std::move(id)); },
      .showSnackBar =
          [this](QString text) {
            if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(text);
          },
      .watchShown = [this] { return [guard = ShownGuard(this)] { return guard.isShown(); }; },
  };
}

QWidget* DeviceManagementPage::setupContent() {
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* rule = new ElidedLabel(QString::fromUtf16(kDeviceRuleText), AppTextStyle::bodySmall);
  rule->setColour(AppThemeTokens::mutedText());
  rule->setLineHeight(1.4);
  column->addWidget(rule);
  remaining_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium);
  remaining_->setColour(QColor::fromRgba(AppThemeTokens::kCyan));
  column->addWidget(remaining_);
  thisDevice_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  auto* thisCard = new GlassCard(deviceRow(AppIcons::phoneAndroid, kGreen,
                                           new ElidedLabel(QStringLiteral("本机"), AppTextStyle::titleMedium),
                                           thisDevice_, currentDevicePill()));
  setAutomationKey(*thisCard, u"device-this-device");
  column->addWidget(thisCard);
  // Starts empty; showRows() fills it. It shares the place below this device's card with the two
  // empty states, of which update() shows at most one.
  rows_ = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows_);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(10);
  column->addWidget(rows_);
  empty_ = makeEmptyState(QStringLiteral("当前暂无其他绑定设备。连接一次 VPN 会自动记录本机。"), QStringLiteral("刷新"),
                          QStringLiteral("device-refresh-button"), [this] { reload(); });
  signedOut_ = makeEmptyState(QStringLiteral("登录后可查看已绑定设备并解绑旧设备。"), QStringLiteral("去登录"),
                              QStringLiteral("device-sign-in-button"), [this] { signIn(); });
  column->addWidget(empty_);
  column->addWidget(signedOut_);
  return content_;
}

QWidget* DeviceManagementPage::makeEmptyState(const QString& message, const QString& actionLabel, const QString& key,
                                              TapAction action) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new IconLabel(AppIcons::devicesOther, 28, QColor::fromRgba(AppThemeTokens::kAmber)), 0,
                    Qt::AlignLeft);
  auto* text = new ElidedLabel(message, AppTextStyle::bodyMedium);
  text->setLineHeight(1.4);
  column->addWidget(text);
  auto* button = new VariantButton(actionLabel, "outlined", std::move(action));
  setAutomationKey(*button, key);
  column->addWidget(button, 0, Qt::AlignLeft);
  return new GlassCard(inner);
}

// Hides QWidget::update(), so an unqualified update() in this class refreshes the content and does
// not ask for a repaint. The device id is read but not watched: a change of it alone shows at the
// next change of the list or the sign-in state.
void DeviceManagementPage::update() {
  view_ = buildDeviceManagementView(container_.read(deviceListProvider), container_.read(isLoggedInProvider),
                                    container_.read(currentDeviceIdProvider));
  using Body = DeviceManagementView::Body;
  using Tail = DeviceManagementView::Tail;
  setShown(*progress_, view_.body == Body::loading);
  setShown(*retryCard_, view_.body == Body::retry);
  retry_->setMessage(view_.retryMessage);
  setShown(*content_, view_.body == Body::content);
  setShown(*remaining_, view_.remainingLine.has_value());
  remaining_->setText(view_.remainingLine.value_or(QString()));
  thisDevice_->setText(view_.currentDeviceLabel);
  // With Tail::none, as while loading or after an error, all three are hidden.
  setShown(*rows_, view_.tail == Tail::devices);
  setShown(*empty_, view_.tail == Tail::empty);
  setShown(*signedOut_, view_.tail == Tail::signedOut);
  // The view has rows only for Tail::devices. In the other states an empty list is passed, which
  // removes the cards, and they are built anew when devices return.
  showRows(view_.rows);
}

void DeviceManagementPage::showRows(const QList<DeviceRowView>& rows) {
  // update() also runs when only the sign-in state or the remaining count changed; equal rows then
  // keep their widgets.
  if (rows == shownRows_) return;
  shownRows_ = rows;
  QLayout* layout = rows_->layout();
  // takeAt() passes ownership of the item to the caller, and deleting the item does not delete its
  // widget, so both are deleted here. Without this the old cards would stay children of rows_.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const DeviceRowView& row = rows[i];
    QWidget* trailing = nullptr;
    // A row that is neither current nor open to unbinding, such as one without an id, gets no
    // trailing widget.
    if (row.current) {
      trailing = currentDevicePill();
    } else if (row.canUnbind) {
      // The row is captured by value: the handler runs long after this loop, when the list behind
      // the reference may have been replaced.
      auto* unbind = new VariantButton(QStringLiteral("解绑"), "text", [this, row] {
        platform::spawn(actions_.unbind(row), QStringLiteral("device unbind"));
      });
      setAutomationKey(*unbind, QStringLiteral("device-unbind-") + row.id);
      trailing = unbind;
    }
    auto* card = new GlassCard(deviceRow(row.current ? AppIcons::phoneAndroid : AppIcons::devicesOther,
                                         QColor::fromRgba(AppThemeTokens::kCyan),
                                         new ElidedLabel(row.name, AppTextStyle::titleMedium),
                                         new ElidedLabel(row.detail, AppTextStyle::bodySmall), trailing));
    setAutomationKey(*card, QStringLiteral("device-row-%1").arg(i));
    layout->addWidget(card);
  }
}

void DeviceManagementPage::reload() {
  // The view depends on both providers, so both are asked again; with the list alone, an outdated
  // sign-in state would go on deciding the tail.
  container_.invalidate(isLoggedInProvider);
  container_.invalidate(deviceListProvider);
}

void DeviceManagementPage::signIn() {
  // Nothing needs to be done on return: a sign-in reaches this page through the watched
  // isLoggedInProvider.
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->pushWithoutResult(container_.read(pageFactoriesProvider).loginPage(container_));
  }
}

}  // namespace brisvale
