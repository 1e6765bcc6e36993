/*
 * Builds and refreshes the widgets that a region panel is put together from. RegionFeaturedGrid
 * and RegionList pass their models to a RegionTileSet, which refreshes its tiles or makes new
 * ones, and a RegionTile then spreads its model over badge, name, review mark and trailing icon.
 * The tile, chip and header constructors create their child widgets first and fill them through
 * the same setModel or setTexts call that later updates use. Taps travel the other way: a tile or
 * chip reads the code from its current model and passes it to the stored callback.
 */
#include "pages/plans/region_panel_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/aspect_grid_layout.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_label.h"
#include "widgets/plain_label.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

QColor amber() { return QColor::fromRgba(AppThemeTokens::kAmber); }

QFont emojiFont(int pixelSize) {
  QFont font;
  // The families are tried in order, so the second one serves where the first is not installed.
  font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji")});
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

RegionCountryBadge::RegionCountryBadge(int diameter, QWidget* parent)
    : QWidget(parent), AccessibleSemantics(*this, QAccessible::StaticText) {
  setFixedSize(diameter, diameter);
  // The glyph takes 11/20 of the diameter in whole pixels, rounded down: 16 for the 30 px card
  // badge, 19 for the 36 px row badge. Multiplying first matters, as 11 / 20 alone is 0 in
  // integers.
  setFont(emojiFont(diameter * 11 / 20));
  // Mouse events pass through to the tile below, so a tap on the flag counts as a tap on the tile.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RegionCountryBadge::setFlag(const QString& flag) {
  // An unchanged flag causes neither a repaint nor an accessibility notice, which matters because
  // tiles set the flag again on every model update.
  if (flag == flag_) return;
  flag_ = flag;
  update();
  accessibleTextChanged();
}

void RegionCountryBadge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(AppThemeTokens::kHairline), 1));
  painter.setBrush(AppThemeTokens::withOpacity(AppThemeTokens::text(), 8));
  // The half-pixel inset centres the 1 px outline on pixel centres and keeps its outer edge inside
  // the widget, where it would otherwise be clipped.
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, flag_);
}

RegionReviewTag::RegionReviewTag(const QString& label, QWidget* parent)
    : QWidget(parent), label_(new ElidedLabel(label, AppTextStyle::labelSmall, this)) {
  // Maximum lets the tag shrink below its size hint but not grow past it, so a row's spare width
  // goes to the region name.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  label_->setMaxLines(1);
  label_->setColour(amber());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 3, 8, 3);
  layout->addWidget(label_);
}

void RegionReviewTag::setLabel(const QString& label) {
  label_->setText(label);
  // The tag's width follows its text, so the surrounding layout has to ask for the size hint
  // again.
  updateGeometry();
}

QString RegionReviewTag::label() const { return label_->text(); }

void RegionReviewTag::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  // A radius of half the height turns both ends into half circles. The label is a child widget and
  // is therefore painted after this, on top of the fill.
  shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(shape, AppThemeTokens::withOpacity(amber(), 16));
  painter.setPen(QPen(AppThemeTokens::withOpacity(amber(), 55), 1));
  painter.drawPath(shape);
}

RegionSectionHeader::RegionSectionHeader(const QString& emoji, const QString& title, QWidget* parent)
    : QWidget(parent),
      emoji_(new PlainLabel(this)),
      title_(new ElidedLabel(QString(), AppTextStyle::titleMedium, this)) {
  emoji_->setFont(emojiFont(16));
  title_->setMaxLines(1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(8);
  row->addWidget(emoji_, 0, Qt::AlignVCenter);
  row->addWidget(title_, 1, Qt::AlignVCenter);
  setTexts(emoji, title);
}

void RegionSectionHeader::setTexts(const QString& emoji, const QString& title) {
  emoji_->setText(emoji);
  title_->setText(title);
}

QString RegionSectionHeader::title() const { return title_->text(); }

// The form is fixed for the tile's lifetime and decides which review widget exists: reviewText_
// for a card, reviewTag_ for a row. The other pointer stays null, and setModel and showsReview
// rely on that to tell them apart.
RegionTile::RegionTile(Form form, const RegionTileModel& model, const QString& reviewLabel, RegionTap onTap,
                       QWidget* parent)
    : SelectableTile(parent, form == Form::card ? 16 : 14),
      form_(form),
      onTap_(std::move(onTap)),
      badge_(new RegionCountryBadge(form == Form::card ? 30 : 36, this)),
      label_(
          new ElidedLabel(QString(), form == Form::card ? AppTextStyle::labelLarge : AppTextStyle::bodyMedium, this)),
      trailing_(
          new IconLabel(AppIcons::chevronRight, form == Form::card ? 16 : 22, AppThemeTokens::mutedText(), this)) {
  label_->setMaxLines(2);
  label_->setColour(AppThemeTokens::text());
  auto* row = new QHBoxLayout(this);
  row->setSpacing(form == Form::card ? 8 : 12);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  if (form == Form::card) {
    // With Ignored the size hints of long names have no say in the cell size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);  // the grid gives every card its cell
    // Two lines of the name and the review line fit the smallest cell (165 x 59 at 340 px).
    row->setContentsMargins(10, 4, 8, 4);
    label_->setLineHeight(1.2);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->addStretch(1);
    text->addWidget(label_);
    reviewText_ = new ElidedLabel(QString(), AppTextStyle::labelSmall, this);
    reviewText_->setMaxLines(1);
    reviewText_->setColour(amber());
    text->addWidget(reviewText_);
    text->addStretch(1);
    row->addLayout(text, 1);
  } else {
    row->setContentsMargins(14, 12, 12, 12);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    reviewTag_ = new RegionReviewTag(reviewLabel, this);
    row->addWidget(reviewTag_, 0, Qt::AlignVCenter);
  }
  row->addWidget(trailing_, 0, Qt::AlignVCenter);
  // The action reads model_ and onTap_ at the moment of the tap, so setModel and setOnTap take
  // effect without registering it again. An empty callback makes the tap do nothing.
  setAction([this] {
    if (onTap_) onTap_(model_.item.regionCode);
  });
  // This comes last because setModel writes to the badge, label, review and trailing widgets
  // created above.
  setModel(model, reviewLabel);
}

void RegionTile::setModel(const RegionTileModel& model, const QString& reviewLabel) {
  model_ = model;
  setAutomationKey(*this, QStringLiteral("dedicatedRegion.") + model.item.regionCode);
  badge_->setFlag(model.flag);
  label_->setText(model.item.label);
  const bool review = model.reviewMarked;
  if (reviewText_ != nullptr) {
    reviewText_->setText(reviewLabel);
    setShown(*reviewText_, review);
  }
  if (reviewTag_ != nullptr) {
    reviewTag_->setLabel(reviewLabel);
    setShown(*reviewTag_, review);
  }
  trailing_->setGlyph(model.selected ? AppIcons::checkCircle : AppIcons::chevronRight);
  trailing_->setColour(model.selected ? AppThemeTokens::accent() : AppThemeTokens::mutedText());
  // Selection wins over review. A selected card that is also marked for review gets the selected
  // look but still shows its review text; a row never takes the review look and relies on its tag
  // alone.
  if (model.selected) {
    setLook(Look::selected);
  } else if (form_ == Form::card && review) {
    setLook(Look::review);
  } else {
    setLook(Look::plain);
  }
}

void RegionTile::setOnTap(RegionTap onTap) { onTap_ = std::move(onTap); }

QString RegionTile::label() const { return label_->text(); }

bool RegionTile::showsReview() const {
  // isHidden tells whether the widget itself was hidden, whatever its ancestors are doing, so the
  // answer also holds while the panel is not on screen.
  return (reviewText_ != nullptr && !reviewText_->isHidden()) || (reviewTag_ != nullptr && !reviewTag_->isHidden());
}

void RegionTileSet::setTiles(const QList<RegionTileModel>& models, const QString& reviewLabel, const RegionTap& onTap,
                             QWidget* parent) {
  // Comparing the sizes first keeps the index valid in both lists, and the loop stops at the first
  // difference. Codes A, B followed by B, A count as different and rebuild the tiles; two empty
  // lists count as the same and change nothing.
  bool same = models.size() == tiles_.size();
  for (qsizetype i = 0; same && i < models.size(); ++i) {
    same = tiles_[i]->model().item.regionCode == models[i].item.regionCode;
  }
  if (same) {
    for (qsizetype i = 0; i < models.size(); ++i) {
      tiles_[i]->setModel(models[i], reviewLabel);
      // The callback is replaced as well, since the caller may pass a different one along with
      // unchanged codes.
      tiles_[i]->setOnTap(onTap);
    }
    return;
  }
  for (RegionTile* old : tiles_) {
    layout_.removeWidget(old);
    // Deletion waits for the event loop, so the old tile is hidden now to keep it from showing
    // among the new ones.
    old->hide();
    old->deleteLater();
  }
  tiles_.clear();
  for (const RegionTileModel& model : models) {
    // The parent widget owns the tile; the layout only places it and tiles_ only points to it.
    auto* tile = new RegionTile(form_, model, reviewLabel, onTap, parent);
    layout_.addWidget(tile);
    tiles_.append(tile);
  }
}

RegionFeaturedGrid::RegionFeaturedGrid(QWidget* parent)
    : QWidget(parent),
      grid_(new AspectGridLayout(
          [](int width) {
            // At 340 px there are two columns; at 339 px there is one, with a cell about 71 px
            // high (339 / 4.8).
            return width >= kTwoColumnsFrom ? AspectGridLayout::Shape{2, 2.8} : AspectGridLayout::Shape{1, 4.8};
          },
          this, 10)),
      set_(RegionTile::Form::card, *grid_) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The height follows from the width through the cell shape, and a parent layout asks for that
  // height only when the policy says so.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void RegionFeaturedGrid::setTiles(const QList<RegionTileModel>& tiles, const QString& reviewLabel,
                                  const RegionTap& onTap) {
  set_.setTiles(tiles, reviewLabel, onTap, this);
}

int RegionFeaturedGrid::columns() const { return grid_->shapeForWidth(width()).columns; }

RegionList::RegionList(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), set_(RegionTile::Form::row, *column_) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
}

void RegionList::setTiles(const QList<RegionTileModel>& tiles, const QString& reviewLabel, const RegionTap& onTap) {
  set_.setTiles(tiles, reviewLabel, onTap, this);
}

RegionChip::RegionChip(const RegionChipModel& model, RegionTap onTap, QWidget* parent)
    : SelectableTile(parent, 17), onTap_(std::move(onTap)), label_(new FitTextLabel(QString(), this)) {
  label_->setTextStyle(AppTextStyle::labelLarge);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 14, 0);
  row->addWidget(label_);
  // The height is twice the 17 given to SelectableTile; change both together to keep the pill
  // form.
  setFixedHeight(34);
  setAction([this] {
    if (onTap_) onTap_(model_.code);
  });
  setModel(model);
}

void RegionChip::setModel(const RegionChipModel& model) {
  model_ = model;
  setAutomationKey(*this, QStringLiteral("regionChip.") + model.code);
  label_->setText(model.label);
  label_->setColour(model.selected ? AppThemeTokens::accent() : AppThemeTokens::text());
  // As with the tiles, selected comes before review when a chip is both.
  setLook(model.selected ? Look::selected : model.review ? Look::review : Look::plain);
  updateGeometry();
}

void RegionChip::setOnTap(RegionTap onTap) { onTap_ = std::move(onTap); }

QString RegionChip::label() const { return label_->text(); }

// The 28 stands for the two side margins of 14. The cast drops the fraction and the extra 2 makes
// up for it: a natural width of 60.4 gives 60 + 28 + 2 = 90, which leaves the label 62.
QSize RegionChip::sizeHint() const { return QSize(static_cast<int>(label_->naturalWidth()) + 28 + 2, 34); }

ElidedLabel* regionHintLine(const QString& text, bool orange, QWidget* parent) {
  auto* line = new ElidedLabel(text, AppTextStyle::bodySmall, parent);
  line->setColour(orange ? amber() : AppThemeTokens::mutedText());
  line->setLineHeight(1.35);
  return line;
}

}  // namespace brisvale
