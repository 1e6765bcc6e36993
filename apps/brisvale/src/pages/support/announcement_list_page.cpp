/*
 * Shows the announcements as cards in a scrolling list. The first load, the refresh button, the
 * retry button and the pull gesture all run reload, which gives loader_ a fetch to carry out. The
 * loader reports back through apply, which rebuilds the cards when there is content and sets the
 * mode of the body.
 */
#include "pages/support/announcement_list_page.h"

#include <QVBoxLayout>

#include "pages/support/announcement_list_view.h"
#include "pages/support/help_center_labels.h"
#include "pages/support/help_center_seams.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"
#include "widgets/status_pill.h"

namespace brisvale {

namespace {

// Takes helpCenter by value, so the coroutine keeps its own copy while the request runs.
QCoro::Task<QList<AnnouncementItem>> fetchAnnouncements(HelpCenterSeams helpCenter) {
  QCoro::Task<AnnouncementsPage> request = helpCenter.fetchAnnouncements();
  AnnouncementsPage page = co_await request;
  co_return page.announcements;
}

QWidget* announcementCard(const AnnouncementItem& item) {
  auto* pills = new QWidget;
  auto* flow = new FlowLayout(pills);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const AnnouncementPillLook& look : announcementPills(item)) {
    flow->addWidget(new StatusPill(look.label, look.colour, look.icon));
  }
  auto* title = new ElidedLabel(item.title, AppTextStyle::titleMedium);
  title->setObjectName(QStringLiteral("announcement.title"));
  auto* body = new ElidedLabel(item.body, AppTextStyle::bodyMedium);
  body->setObjectName(QStringLiteral("announcement.body"));
  body->setLineHeight(1.4);
  return new GlassCard(support_parts::column({pills, title, body}, 10));
}

}  // namespace

AnnouncementListPage::AnnouncementListPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      list_(new QWidget),
      loader_(this, helpCenterErrorText(QStringLiteral("加载公告失败，请稍后重试")), [this] { apply(); }) {
  setObjectName(QStringLiteral("announcementListPage"));
  auto* listLayout = new QVBoxLayout(list_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(AppThemeTokens::kSectionGap);
  body_ = new LoadStateBody(
      list_,
      new EmptyStateCard(QStringLiteral("暂无公告"), QStringLiteral("当前没有可显示的服务公告。"), AppIcons::campaign),
      QStringLiteral("重试"), [this] { startLoad(); });
  auto* scroll = new ScrollBody;
  scroll->addWidget(body_);
  pull_ = new PullToRefresh(*scroll, [this] { return reload(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new GradientScaffold(support_parts::appBarWithRefresh(
                               QStringLiteral("官方公告"), [this] { startLoad(); }, u"announcements.refresh"),
                           scroll));
  // Comes last because the load leads to apply, which needs body_ and the layout of list_.
  startLoad();
}

void AnnouncementListPage::startLoad() { platform::spawn(reload(), QStringLiteral("load the announcements")); }

// Not a coroutine itself: it passes on the loader's task, which the pull gesture receives directly
// and startLoad spawns. The seams are read anew for each load and copied into the fetch.
QCoro::Task<void> AnnouncementListPage::reload() {
  return loader_.load(
      [helpCenter = container_.read(helpCenterSeamsProvider)] { return fetchAnnouncements(helpCenter); });
}

void AnnouncementListPage::apply() {
  const auto& state = loader_.state();
  const LoadBodyMode mode = loadBodyModeOf(state, state.value.isEmpty());
  if (mode == LoadBodyMode::content) {
    // Cards are replaced only when there is new content; in other modes the old ones stay in list_
    // and the body's mode decides what is seen. Deleting a widget also takes it out of its layout,
    // and clear() then drops the dead pointers.
    qDeleteAll(cards_);
    cards_.clear();
    for (const AnnouncementItem& item : state.value) {
      QWidget* card = announcementCard(item);
      list_->layout()->addWidget(card);
      cards_.append(card);
    }
  }
  // Set after the cards are in place, so the list is already up to date when the body switches to
  // it.
  body_->setMode(mode, state.errorText.value_or(QString()));
}

}  // namespace brisvale
