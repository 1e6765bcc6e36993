#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "pages/plans/orders_page_model.h"

namespace brisvale {

class ElidedLabel;
class EmptyStateCard;
class GlassCard;
class IconLabel;
class StatusPill;
class VariantButton;

// One request or commerce order card ("orderRequest.<id>" / "commerceOrder.<id>"): title and
// status pill, "#id · price", the date and the note; tappable when its view says so.
class OrderCard final : public QWidget {
  Q_OBJECT

 public:
  explicit OrderCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(OrderCard)

  void setView(const OrderCardView& view, std::function<void()> tap);

 private:
  GlassCard* card_;
  ElidedLabel* title_;
  StatusPill* pill_;
  ElidedLabel* idLine_;
  ElidedLabel* date_;
  ElidedLabel* note_;
};

// One provisioned line: its icon and title, a green pill, the scope and the validity.
class LineCard final : public QWidget {
  Q_OBJECT

 public:
  explicit LineCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LineCard)

  void setView(const DedicatedLineCardView& view);

 private:
  IconLabel* icon_;
  ElidedLabel* title_;
  StatusPill* pill_;
  ElidedLabel* scope_;
  ElidedLabel* validUntil_;
};

// The orders panel: the empty card, or the membership orders, requests and lines sections
// ("orders.membership", "orders.requests", "orders.lines"), each under its icon and title with
// its toggle ("<section>.toggle"). Cards are kept and reused as the view changes.
class OrdersPanel final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> toggleRequests;
    std::function<void()> toggleMembership;
    std::function<void(const OrderCardView&)> openCommerceOrder;
  };

  explicit OrdersPanel(Actions actions, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(OrdersPanel)

  void setView(const OrdersPanelView& view);

 private:
  struct Section {
    QWidget* root = nullptr;
    IconLabel* icon = nullptr;
    ElidedLabel* title = nullptr;
    QWidget* cards = nullptr;
    QList<OrderCard*> orderCards;
    QList<LineCard*> lineCards;
    VariantButton* toggle = nullptr;
  };

  Section makeSection(const QString& key, std::function<void()> toggle);
  void showSection(Section& section, const OrdersSectionView* view);

  Actions actions_;
  EmptyStateCard* empty_;
  Section membership_;
  Section requests_;
  Section lines_;
};

}  // namespace brisvale
