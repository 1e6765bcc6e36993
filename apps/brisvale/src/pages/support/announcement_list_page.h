#pragma once

#include <QList>
#include <QWidget>

#include "models/help_center_models.h"
#include "widgets/page_loader.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class LoadStateBody;
class PullToRefresh;

// The service's announcements (Chinese only): the first page the backend returns, in its
// order, as cards with their pills, title and body; progress, an error card with "重试", or
// the empty card "暂无公告". Loads at start and by the refresh button
// ("announcements.refresh") and "重试" ("retryCard.retry"); a newer load supersedes an older
// one. No sign-in needed.
class AnnouncementListPage final : public QWidget {
  Q_OBJECT

 public:
  explicit AnnouncementListPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AnnouncementListPage)

  LoadStateBody& body() const { return *body_; }
  PullToRefresh& pull() const { return *pull_; }
  // The announcement cards on show, in order.
  const QList<QWidget*>& cards() const { return cards_; }

 private:
  void startLoad();
  QCoro::Task<void> reload();
  void apply();

  platform::ProviderContainer& container_;
  LoadStateBody* body_;
  PullToRefresh* pull_ = nullptr;
  QWidget* list_;
  QList<QWidget*> cards_;
  PageLoader<QList<AnnouncementItem>> loader_;
};

}  // namespace brisvale
