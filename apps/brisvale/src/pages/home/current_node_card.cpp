/*
 * Shows the chosen line on a tappable card: a disc icon, title, subtitle, a row of pills and a
 * short status. The work is split in two: currentNodeCardViewFor turns node and catalogue into a
 * plain view value, and setView copies that value into widgets which the constructor has built
 * once. The constructor must create all the widgets before it calls setView, which uses them
 * without null checks.
 */
#include "pages/home/current_node_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/home_line_display_l10n.h"
#include "platform/core/text.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/icon_disc.h"
#include "widgets/status_pill.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb ignores it and gives an
// opaque colour.
QColor rgba(QRgb value) { return QColor::fromRgba(value); }

// An absent health or an unknown word gets the muted colour; the comparison is case-sensitive.
QColor healthColour(const std::optional<QString>& health) {
  const QString h = health.value_or(QString());
  if (h == QLatin1String("healthy")) return rgba(AppThemeTokens::kGreen);
  if (h == QLatin1String("degraded") || h == QLatin1String("unhealthy")) return rgba(AppThemeTokens::kAmber);
  return AppThemeTokens::mutedText();
}

// Turns blank text into "none", so that a caller can go on to its next source, and returns the
// rest trimmed.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = platform::trimWs(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

// The first source with something to say wins: the warning, then the health reason, then the
// picker item's hint. With a warning of two spaces and a reason " slow ", the result is "slow".
// The item's hint is handed on without the blank check.
std::optional<QString> nodeCardShortStatus(const NodeInfo& node, const std::optional<NodePickerItem>& item) {
  if (auto warning = nonBlank(node.presentationWarning)) return warning;
  if (auto reason = nonBlank(node.presentationHealthReason)) return reason;
  if (item) return item->statusHint();
  return std::nullopt;
}

CurrentNodeCardView currentNodeCardViewFor(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                                           const std::optional<NodeCatalogV2>& catalog) {
  const std::optional<NodePickerItem> item = NodeCatalogV2::pickerItemForNode(node, catalog);
  CurrentNodeCardView view;
  view.hasNode = node.has_value();
  view.title = localizedNodeCardTitle(l10n, node, item);
  view.subtitle = localizedNodeCardSubtitle(l10n, node, item);
  view.currentPill = {zhOrEn(l10n, QStringLiteral("当前选择"), QStringLiteral("Current")), rgba(AppThemeTokens::kCyan)};
  // A label that is present but empty still shows the row, with the current pill alone; an absent
  // label hides the row and leaves the short status unset.
  if (node && node->fromNodesV2 && node->presentationLabel) {
    view.showPills = true;
    if (!node->presentationLabel->isEmpty()) {
      view.labelPill = NodeCardPill{localizedPresentationLabel(l10n, *node->presentationLabel),
                                    healthColour(node->presentationHealth)};
    }
    view.shortStatus = nodeCardShortStatus(*node, item);
  }
  return view;
}

CurrentNodeCard::CurrentNodeCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  disc_ = new IconDisc(40, AppIcons::publicGlobe, 20, Qt::white, content);
  disc_->setGradient(
      {{0.0, rgba(AppThemeTokens::kViolet)}, {0.5, rgba(AppThemeTokens::kCyan)}, {1.0, rgba(AppThemeTokens::kMint)}});
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  title_->setMaxLines(2);
  subtitle_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  subtitle_->setMaxLines(2);
  pills_ = new QWidget(content);
  auto* flow = new FlowLayout(pills_, FlowLayout::Alignment::start, 8, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  labelPill_ = new StatusPill(QString(), AppThemeTokens::mutedText(), AppIcons::info, pills_);
  currentPill_ = new StatusPill(QString(), rgba(AppThemeTokens::kCyan), AppIcons::radioChecked, pills_);
  flow->addWidget(labelPill_);
  flow->addWidget(currentPill_);
  status_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  status_->setMaxLines(2);
  status_->setColour(AppThemeTokens::mutedText());
  status_->setObjectName(QStringLiteral("currentNodeCard.status"));

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  // Added to the layout's own spacing of 4, so the pills sit 8 px below the subtitle.
  texts->addSpacing(4);
  texts->addWidget(pills_);
  texts->addWidget(status_);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // Keeps the disc level with the top of the texts when they wrap; the stretch of 1 below gives
  // the texts the remaining width.
  row->addWidget(disc_, 0, Qt::AlignTop);
  row->addLayout(texts, 1);

  card_ = new GlassCard(GlassCard::Kind::control, content, GlassCard::kDefaultPadding, this);
  setAutomationKey(*card_, u"current-node-card");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  view_.hasNode = true;  // differs from the default, so the first setView applies everything
  setView(CurrentNodeCardView{});
}

void CurrentNodeCard::setView(const CurrentNodeCardView& view) {
  // Skips the widget updates when nothing has changed, which makes it cheap to call on each state
  // change.
  if (view == view_) return;
  view_ = view;
  disc_->setGlyph(view.hasNode ? AppIcons::publicGlobe : AppIcons::publicOff);
  title_->setText(view.title);
  subtitle_->setText(view.subtitle);
  setShown(*pills_, view.showPills);
  // When there is no label the pill is hidden and keeps its former text and colour, which are
  // replaced the next time a label arrives.
  setShown(*labelPill_, view.labelPill.has_value());
  if (view.labelPill) {
    labelPill_->setLabel(view.labelPill->text);
    labelPill_->setColour(view.labelPill->colour);
  }
  currentPill_->setLabel(view.currentPill.text);
  // Needs both conditions, because a view may carry a status while its pills are off. The text is
  // set in either case, so an old status does not linger in the hidden label.
  setShown(*status_, view.showPills && view.shortStatus.has_value());
  status_->setText(view.shortStatus.value_or(QString()));
}

// Taps belong to the inner card, the widget that also carries the automation key.
void CurrentNodeCard::setAction(TapAction action) { card_->setAction(std::move(action)); }

}  // namespace brisvale
