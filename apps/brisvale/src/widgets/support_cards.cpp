/*
 * Assembles two fixed cards for a help page, each as a content widget with nested layouts placed
 * in a GlassCard that fills the outer widget. Labels and buttons that may change are kept as
 * members, so `setTexts` can replace the wording without touching layouts or actions. Icons and
 * the badge circle are only created and left to their parents.
 */
#include "widgets/support_cards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_button.h"
#include "widgets/glass_card.h"

namespace brisvale {

namespace {

// The hero's round badge behind its shield.
class ShieldBadge final : public QWidget {
 public:
  explicit ShieldBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(44, 44);
    // Decoration only: the mouse goes through to what lies under the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconLabel(AppIcons::shield, 24, AppThemeTokens::accent(), this), 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 16));
    painter.setPen(QPen(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 28), 1));
    // Inset by half a pixel, so the 1 px outline of the circle stays within the 44 px square and
    // is not cut at its edges.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

// Starts from the font the label already has and changes only the weight, so the size and family
// of its text style are kept.
ElidedLabel* boldTitle(const QString& text, QWidget* parent) {
  auto* label = new ElidedLabel(text, AppTextStyle::titleMedium, parent);
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  label->setFont(font);
  return label;
}

}  // namespace

SupportBrandHeroCard::SupportBrandHeroCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
  auto* content = new QWidget;
  title_ = boldTitle(title, content);
  title_->setLineHeight(1.2);
  subtitle_ = new ElidedLabel(subtitle, AppTextStyle::bodySmall, content);
  subtitle_->setLineHeight(1.35);
  // Created without a parent; `addLayout` below hands it to the row, and the labels stay children
  // of `content`.
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // Kept at the top, so the badge stays beside the title when the subtitle wraps over several
  // lines.
  row->addWidget(new ShieldBadge(content), 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(content, QMargins(12, 12, 12, 12), this));
}

void SupportBrandHeroCard::setTexts(const QString& title, const QString& subtitle) {
  title_->setText(title);
  subtitle_->setText(subtitle);
}

QString SupportBrandHeroCard::title() const { return title_->text(); }

QString SupportBrandHeroCard::subtitle() const { return subtitle_->text(); }

SupportContactCard::SupportContactCard(const Texts& texts, TapAction primaryAction, TapAction secondaryAction,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* content = new QWidget;
  title_ = boldTitle(texts.title, content);
  body_ = new ElidedLabel(texts.body, AppTextStyle::bodySmall, content);
  body_->setLineHeight(1.35);
  badge_ = new ElidedLabel(texts.badge, AppTextStyle::labelSmall, content);
  // As in `boldTitle`, a copy of the label's own font with another weight.
  QFont badgeFont = badge_->font();
  badgeFont.setWeight(QFont::DemiBold);
  badge_->setFont(badgeFont);
  badge_->setColour(QColor::fromRgba(AppThemeTokens::kMint));
  // The action is moved into the button, so the parameter must not be used after this line. The
  // same holds for the second button.
  primary_ = new FitTextButton(texts.primaryLabel, "filled-compact", std::move(primaryAction), content);
  primary_->setObjectName(QStringLiteral("supportContact.primary"));
  secondary_ = new FitTextButton(texts.secondaryLabel, "outlined-compact", std::move(secondaryAction), content);
  secondary_->setObjectName(QStringLiteral("supportContact.secondary"));

  auto* heading = new QHBoxLayout;
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setSpacing(8);
  heading->addWidget(new IconLabel(AppIcons::headsetMic, 22, AppThemeTokens::accent(), content), 0, Qt::AlignVCenter);
  heading->addWidget(title_, 1, Qt::AlignVCenter);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(8);
  // Equal stretch factors share the row evenly, whatever the length of the two labels.
  buttons->addWidget(primary_, 1);
  buttons->addWidget(secondary_, 1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  // No common spacing, because the gaps differ: 6 px under the heading, 4 above the badge and 10
  // above the buttons.
  column->setSpacing(0);
  column->addLayout(heading);
  column->addSpacing(6);
  column->addWidget(body_);
  column->addSpacing(4);
  column->addWidget(badge_);
  column->addSpacing(10);
  column->addLayout(buttons);

  auto* card = new GlassCard(content, QMargins(12, 12, 12, 12), this);
  card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 28));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

// Replaces all five texts at once, so a caller must fill the whole struct: a field left empty
// clears its label. The button actions stay in place.
void SupportContactCard::setTexts(const Texts& texts) {
  title_->setText(texts.title);
  body_->setText(texts.body);
  badge_->setText(texts.badge);
  primary_->setLabel(texts.primaryLabel);
  secondary_->setLabel(texts.secondaryLabel);
}

}  // namespace brisvale
