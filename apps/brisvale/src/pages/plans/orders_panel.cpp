/*
 * Builds the widgets of the orders panel once and then refills them from each new view, adding
 * cards when a section needs more than it has. The OrdersPanel constructor makes the empty card
 * and three fixed sections; setView looks up each section's part of the view by key, and
 * showSection hands the single entries to OrderCard and LineCard. Taps on order cards and on the
 * first two toggles run the callbacks in actions_, which are tested for emptiness at the moment of
 * the click. Widgets belong to their Qt parents, so nothing here deletes them.
 */
#include "pages/plans/orders_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state_card.h"
#include "widgets/glass_card.h"
#include "widgets/status_pill.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The label starts without text; the setView of the owning card or showSection fills it in later.
ElidedLabel* line(AppTextStyle style, QWidget* parent, int maxLines = 1) {
  auto* label = new ElidedLabel(QString(), style, parent);
  label->setMaxLines(maxLines);
  return label;
}

// Meant for optional rows: an empty label left visible would still take its place and spacing in
// the column.
void setShownText(ElidedLabel* label, const QString& text) {
  label->setText(text);
  setShown(*label, !text.isEmpty());
}

}  // namespace

OrderCard::OrderCard(QWidget* parent) : QWidget(parent) {
  // Created without a parent because it is handed to the GlassCard below as its content; the inner
  // widgets are its children.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  title_ = line(AppTextStyle::titleMedium, content);
  pill_ = new StatusPill(QString(), AppThemeTokens::mutedText(), AppIcons::dot, content);
  // The stretch of 1 gives spare width to the title, so a long title is shortened while the pill
  // keeps its own size.
  top->addWidget(title_, 1);
  top->addWidget(pill_, 0, Qt::AlignVCenter);
  column->addLayout(top);
  idLine_ = line(AppTextStyle::bodyMedium, content);
  idLine_->setColour(AppThemeTokens::mutedText());
  date_ = line(AppTextStyle::bodySmall, content);
  date_->setColour(AppThemeTokens::mutedText());
  note_ = line(AppTextStyle::bodySmall, content, 2);
  note_->setColour(QColor::fromRgba(AppThemeTokens::kAmber));
  column->addWidget(idLine_);
  column->addWidget(date_);
  column->addWidget(note_);
  // Kept in a field, unlike the card inside LineCard, because setView changes its tap action.
  card_ = new GlassCard(GlassCard::Kind::control, content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
}

// Every part is written again on each call, since the same card may have shown a different order
// before.
void OrderCard::setView(const OrderCardView& view, std::function<void()> tap) {
  setAutomationKey(*this, view.key);
  title_->setText(view.title);
  pill_->setLabel(view.pillLabel);
  pill_->setColour(view.pillColour);
  idLine_->setText(view.idLine);
  setShownText(date_, view.dateLine);
  setShownText(note_, view.note);
  // Both the view's permission and a callback are needed for a tap. In the other case the empty
  // TapAction replaces the one from an earlier view, so a reused card cannot open its previous
  // order.
  card_->setAction(view.tappable && tap ? TapAction(std::move(tap)) : TapAction());
}

LineCard::LineCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  icon_ = new IconLabel(AppIcons::person, 20, AppThemeTokens::accent(), content);
  title_ = line(AppTextStyle::titleMedium, content);
  // The colour is set here once; setView changes just the label of this pill.
  pill_ = new StatusPill(QString(), QColor::fromRgba(AppThemeTokens::kGreen), AppIcons::dot, content);
  top->addWidget(icon_, 0, Qt::AlignVCenter);
  top->addWidget(title_, 1);
  top->addWidget(pill_, 0, Qt::AlignVCenter);
  column->addLayout(top);
  scope_ = line(AppTextStyle::bodyMedium, content);
  scope_->setColour(AppThemeTokens::mutedText());
  validUntil_ = line(AppTextStyle::bodySmall, content);
  validUntil_->setColour(AppThemeTokens::mutedText());
  column->addWidget(scope_);
  column->addWidget(validUntil_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(content));
}

// The title is always shown, while scope and validity disappear when they are empty.
void LineCard::setView(const DedicatedLineCardView& view) {
  icon_->setGlyph(view.icon);
  title_->setText(view.title);
  pill_->setLabel(view.pillLabel);
  setShownText(scope_, view.scope);
  setShownText(validUntil_, view.validUntil);
}

OrdersPanel::OrdersPanel(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  setAutomationKey(*this, u"orders.panel");
  // This layout must exist before makeSection runs, because makeSection adds each section to it
  // through layout().
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppThemeTokens::kSectionGap);
  empty_ = new EmptyStateCard(QString(), QString(), AppIcons::dns, this);
  setAutomationKey(*empty_, u"orders.empty");
  column->addWidget(empty_);
  // The order of the three makeSection calls is the order on screen, as each appends its section
  // at the end of the column.
  membership_ = makeSection(QStringLiteral("orders.membership"), [this] {
    if (actions_.toggleMembership) actions_.toggleMembership();
  });
  requests_ = makeSection(QStringLiteral("orders.requests"), [this] {
    if (actions_.toggleRequests) actions_.toggleRequests();
  });
  // This section gets an empty toggle callback; its button is still created, and showSection
  // decides whether it is visible.
  lines_ = makeSection(QStringLiteral("orders.lines"), {});
}

// Returns plain pointers to widgets that section.root owns, so the returned Section can be copied
// into a field freely. The card lists start empty and are filled by showSection.
OrdersPanel::Section OrdersPanel::makeSection(const QString& key, std::function<void()> toggle) {
  Section section;
  section.root = new QWidget(this);
  setAutomationKey(*section.root, key);
  auto* column = new QVBoxLayout(section.root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  section.icon = new IconLabel(AppIcons::receipt, 20, AppThemeTokens::accent(), section.root);
  section.title = line(AppTextStyle::titleMedium, section.root);
  titleRow->addWidget(section.icon, 0, Qt::AlignVCenter);
  titleRow->addWidget(section.title, 1);
  column->addLayout(titleRow);
  // Cards get a container with its own layout, so those appended later still land between the
  // title row and the toggle.
  section.cards = new QWidget(section.root);
  auto* cards = new QVBoxLayout(section.cards);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);
  column->addWidget(section.cards);
  section.toggle = new VariantButton(QString(), "text", std::move(toggle), std::nullopt, section.root);
  // The Maximum policy stops the button from growing past the width its text asks for.
  section.toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // For example, "orders.requests" gives the button the key "orders.requests.toggle".
  setAutomationKey(*section.toggle, key + QStringLiteral(".toggle"));
  column->addWidget(section.toggle, 0, Qt::AlignRight);
  layout()->addWidget(section.root);
  return section;
}

// A null view hides the whole section and leaves its old contents in place; they are overwritten
// when the section is next shown.
void OrdersPanel::showSection(Section& section, const OrdersSectionView* view) {
  setShown(*section.root, view != nullptr);
  if (view == nullptr) return;
  section.icon->setGlyph(view->icon);
  section.title->setText(view->title);
  // The cast holds because makeSection always gives this container a QVBoxLayout.
  auto* cards = static_cast<QVBoxLayout*>(section.cards->layout());
  // The list grows but never shrinks. After a view with 5 cards, one with 2 keeps all 5 widgets
  // and hides the last 3 in the loop below.
  while (section.orderCards.size() < view->cards.size()) {
    section.orderCards.append(new OrderCard(section.cards));
    cards->addWidget(section.orderCards.last());
  }
  for (qsizetype i = 0; i < section.orderCards.size(); ++i) {
    OrderCard* card = section.orderCards[i];
    setShown(*card, i < view->cards.size());
    if (i >= view->cards.size()) continue;
    // Copied because the tap runs later, when the view that the pointer leads into may no longer
    // exist.
    const OrderCardView cardView = view->cards[i];
    std::function<void()> tap;
    if (cardView.tappable) {
      tap = [this, cardView] {
        if (actions_.openCommerceOrder) actions_.openCommerceOrder(cardView);
      };
    }
    card->setView(cardView, std::move(tap));
  }
  // Line cards follow the same scheme as order cards: add what is lacking, then fill or hide each
  // one.
  while (section.lineCards.size() < view->lines.size()) {
    section.lineCards.append(new LineCard(section.cards));
    cards->addWidget(section.lineCards.last());
  }
  for (qsizetype i = 0; i < section.lineCards.size(); ++i) {
    setShown(*section.lineCards[i], i < view->lines.size());
    if (i < view->lines.size()) section.lineCards[i]->setView(view->lines[i]);
  }
  setShown(*section.toggle, view->hasToggle);
  section.toggle->setLabel(view->toggleLabel);
}

void OrdersPanel::setView(const OrdersPanelView& view) {
  setShown(*empty_, view.empty);
  empty_->setTexts(view.emptyTitle, view.emptyText);
  // Returns a pointer into view.sections, which is used only during this call. The first section
  // with a matching key wins, and null means the view has none.
  const auto find = [&view](const char* key) -> const OrdersSectionView* {
    for (const OrdersSectionView& section : view.sections) {
      if (section.key == QLatin1String(key)) return &section;
    }
    return nullptr;
  };
  // All three sections are passed on even when nothing was found, so that one missing from the new
  // view gets hidden.
  showSection(membership_, find("orders.membership"));
  showSection(requests_, find("orders.requests"));
  showSection(lines_, find("orders.lines"));
}

}  // namespace brisvale
