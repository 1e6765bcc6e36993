/*
 * Shows one tab of picker rows as a painted list. The model wraps the tab, the delegate measures
 * and draws each row through a pointer the model hands out, and the view turns clicks, keys and
 * accessibility selections into one activation signal. New data enters through the model's setTab,
 * whose reset or dataChanged signal makes the view rebuild its selection from the rows. The
 * delegate's sizeHint and paintCard share the same height sums, so a change to one has to be made
 * in the other.
 */
#include "pages/locations/line_picker_list.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/scroll_body.h"

namespace brisvale {

namespace {

constexpr int kSectionHeight = 40;
constexpr int kTagHeight = 18;
constexpr int kTagPadding = 6;
constexpr int kTextGap = 12;  // between the badge, the texts and the action word
constexpr qreal kDimmedOpacity = 0.55;
// A longer action word is elided at this width, so that it cannot take the room of the texts.
constexpr int kMaxActionColumn = 96;

// The globe leaves the switch by break, so a value outside the listed ones ends with the globe
// glyph too.
char16_t glyphOf(NodeRegionIcon icon) {
  switch (icon) {
    case NodeRegionIcon::flag:
      return AppIcons::flag;
    case NodeRegionIcon::city:
      return AppIcons::locationCity;
    case NodeRegionIcon::travelExplore:
      return AppIcons::travelExplore;
    case NodeRegionIcon::temple:
      return AppIcons::templeBuddhist;
    case NodeRegionIcon::globe:
      break;
  }
  return AppIcons::publicGlobe;
}

QFont sizedFont(AppTextStyle style, int pixelSize) {
  QFont font = appTextFont(style);
  font.setPixelSize(pixelSize);
  return font;
}

// An invalid index gives an empty QVariant, which converts to a null pointer; callers have to test
// for it.
const LinePickerRow* rowAt(const QModelIndex& index) {
  return static_cast<const LinePickerRow*>(index.data(LinePickerListModel::rowRole).value<const void*>());
}

// Compares what identifies a row and what decides its height. Titles, tags and summaries may
// differ, since they are drawn on single lines and leave the height alone.
bool sameShape(const LinePickerTab& a, const LinePickerTab& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (qsizetype i = 0; i < a.rows.size(); ++i) {
    const LinePickerRow& x = a.rows[i];
    const LinePickerRow& y = b.rows[i];
    if (x.kind != y.kind || x.card.key != y.card.key || x.sectionKey != y.sectionKey) return false;
    // A details line adds 2 + bodyHeight_ to sizeHint, so a row that gains or loses one must not
    // pass as an in-place update.
    if (x.card.meta.isEmpty() != y.card.meta.isEmpty()) return false;
  }
  return true;
}

}  // namespace

LinePickerListModel::LinePickerListModel(QObject* parent) : QAbstractListModel(parent) {}

// The in-place path keeps existing indexes valid, so the view's current row survives, whereas a
// reset drops it.
void LinePickerListModel::setTab(LinePickerTab tab) {
  if (sameShape(tab_, tab)) {
    tab_ = std::move(tab);
    // Without rows there is no last index to report, so replacing one empty tab by another sends
    // no signal.
    if (!tab_.rows.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(tab_.rows.size()) - 1));
    return;
  }
  beginResetModel();
  tab_ = std::move(tab);
  endResetModel();
}

// Each row is compared by the key of its own kind, so a region heading can be found by its section
// key as well as a card by its card key.
QModelIndex LinePickerListModel::indexOfKey(const QString& key) const {
  for (qsizetype i = 0; i < tab_.rows.size(); ++i) {
    const LinePickerRow& row = tab_.rows[i];
    if ((row.kind == LinePickerRow::Kind::card ? row.card.key : row.sectionKey) == key) {
      return index(static_cast<int>(i));
    }
  }
  return {};
}

int LinePickerListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a row is asked for its children; a flat list has to answer 0 there.
  return parent.isValid() ? 0 : static_cast<int>(tab_.rows.size());
}

QVariant LinePickerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= tab_.rows.size()) return {};
  const LinePickerRow& row = tab_.rows[index.row()];
  const bool card = row.kind == LinePickerRow::Kind::card;
  switch (role) {
    case Qt::DisplayRole:
      return card ? row.card.title : row.sectionTitle;
    case Qt::AccessibleTextRole:
      // A card is named by its key, a section heading by its title.
      return card ? row.card.key : row.sectionTitle;
    case keyRole:
      return card ? row.card.key : row.sectionKey;
    case Qt::AccessibleDescriptionRole: {
      if (!card) return QString();
      QStringList texts{row.card.title};
      for (const LineCardTag& tag : row.card.tags) texts.append(tag.text);
      texts << row.card.summary << row.card.meta << row.card.action;
      // A null QString equals an empty one, so this drops each blank part. A card with title A,
      // one tag B, summary C, no details and action D is read as the four lines A, B, C, D, with
      // no gap for the details.
      texts.removeAll(QString());
      return texts.join(u'\n');
    }
    case Qt::ToolTipRole:
      return card ? row.card.title : QVariant();
    case rowRole:
      // Stored as const void* because rowAt asks the variant for exactly that type; the two casts
      // have to change together.
      return QVariant::fromValue(static_cast<const void*>(&row));
    case selectableRole:
      return card && row.card.selectable;
    case selectedRole:
      return card && row.card.selected;
    case connectedRole:
      return card && row.card.connected;
    default:
      return {};
  }
}

// Headings and cards that cannot be chosen get neither the enabled nor the selectable flag, so Qt
// leaves them out of the selected indexes even when selectSelectedCards includes their row.
Qt::ItemFlags LinePickerListModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= tab_.rows.size()) return Qt::NoItemFlags;
  const LinePickerRow& row = tab_.rows[index.row()];
  // Selectable: readers get a choice (the view takes no selection from the mouse or the keys).
  if (row.kind == LinePickerRow::Kind::card && row.card.selectable) {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  }
  return Qt::ItemNeverHasChildren;
}

// The values are positional: padding, badge, action column, title size, body size, gap. Reordering
// the fields of Metrics means reordering both lines here.
LineCardDelegate::Metrics LineCardDelegate::metricsFor(bool compact) {
  if (compact) return Metrics{10, 34, 48, 14, 11, 8};
  return Metrics{14, 40, 56, 15, 12, 10};
}

// Metrics has no default values, so this call is what gives the delegate usable sizes and fonts
// before the first sizeHint.
LineCardDelegate::LineCardDelegate(QObject* parent) : QStyledItemDelegate(parent) { setCompact(false); }

// Derives all sizes and fonts again from the one flag. It sends no sizeHintChanged, so a view that
// is already laid out needs a new layout for the changed row heights.
void LineCardDelegate::setCompact(bool compact) {
  compact_ = compact;
  metrics_ = metricsFor(compact);
  titleFont_ = sizedFont(AppTextStyle::titleMedium, metrics_.titlePx);
  bodyFont_ = sizedFont(AppTextStyle::bodySmall, metrics_.bodyPx);
  tagFont_ = sizedFont(AppTextStyle::labelSmall, compact ? 10 : 11);
  actionFont_ = sizedFont(AppTextStyle::labelLarge, compact ? 12 : 13);
  sectionFont_ = sizedFont(AppTextStyle::labelLarge, compact ? 13 : 14);
  titleHeight_ = QFontMetrics(titleFont_).height();
  bodyHeight_ = QFontMetrics(bodyFont_).height();
}

// Worked example for the wide layout, with a title height of 20 and a body height of 16: the texts
// take 20 + 4 + 16 = 40, or 58 with a details line. The card is then 28 + 58 = 86 high and the row
// 96 with its gap; without details it is 68 and 78.
QSize LineCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const LinePickerRow* row = rowAt(index);
  if (row == nullptr) return {};
  if (row->kind == LinePickerRow::Kind::section) return QSize(option.rect.width(), kSectionHeight);
  const int texts =
      std::max(titleHeight_, kTagHeight) + 4 + bodyHeight_ + (row->card.meta.isEmpty() ? 0 : 2 + bodyHeight_);
  const int card = 2 * metrics_.padding + std::max(texts, metrics_.badge);
  // The gap belongs to the row, so a click in it still counts for the card above, and paintCard
  // has to take it off the bottom again.
  return QSize(option.rect.width(), card + metrics_.gap);
}

void LineCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const LinePickerRow* row = rowAt(index);
  if (row == nullptr) return;
  // The cards change opacity, pen, brush and font; without the save and restore a dimmed card
  // would also dim the rows painted after it.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  if (row->kind == LinePickerRow::Kind::section) {
    paintSection(*painter, option.rect, *row);
  } else {
    paintCard(*painter, option, *row);
  }
  painter->restore();
}

void LineCardDelegate::paintSection(QPainter& painter, const QRect& rect, const LinePickerRow& row) const {
  painter.setFont(sectionFont_);
  painter.setPen(AppThemeTokens::text());
  // Of the 40 pixels of height, 40 - 8 - 6 = 26 remain for the text.
  const QRect text = rect.adjusted(4, 8, -4, -6);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(sectionFont_).elidedText(row.sectionTitle, Qt::ElideRight, text.width()));
}

void LineCardDelegate::paintCard(QPainter& painter, const QStyleOptionViewItem& option,
                                 const LinePickerRow& row) const {
  const LineCardView& card = row.card;
  const Metrics& m = metrics_;
  // The half pixel inset puts a one pixel outline on pixel centres, where it is drawn sharp and
  // stays inside the row. A row of 400 by 96 with a gap of 10 gives a box of 399 by 85.
  const QRectF box = QRectF(option.rect.adjusted(0, 0, 0, -m.gap)).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = compact_ ? 16 : 18;
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);

  // Stays in force for the badge and all texts below, until paintInteractionTint sets full opacity
  // again.
  if (!card.selectable) painter.setOpacity(kDimmedOpacity);
  painter.fillPath(shape, AppThemeTokens::card());
  if (card.outline) painter.fillPath(shape, AppThemeTokens::withOpacity(*card.outline, 8));
  painter.setPen(QPen(card.outline.value_or(AppThemeTokens::hairline()), card.outline ? 1.5 : 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);

  // Takes off exactly what sizeHint added around the content: a row 96 high leaves 96 - 28 - 10 =
  // 58, the height of the three text lines.
  const QRect inner = option.rect.adjusted(m.padding, m.padding, -m.padding, -m.padding - m.gap);

  const QRectF badge = paintBadge(painter, inner, card);

  // Action word: its column is at least the layout's width, wider for a longer word.
  const int actionWidth =
      std::clamp(QFontMetrics(actionFont_).horizontalAdvance(card.action) + 4, m.actionColumn, kMaxActionColumn);
  // QRect::right() is left + width - 1, hence the + 1. In the wide layout a 40 pixel word needs 44
  // and gets the least width of 56; a 120 pixel word needs 124, gets 96 and is elided.
  const QRect action(inner.right() - actionWidth + 1, inner.top(), actionWidth, inner.height());
  painter.setFont(actionFont_);
  painter.setPen(card.actionColour);
  painter.drawText(action, Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetrics(actionFont_).elidedText(card.action, Qt::ElideRight, action.width()));

  // Texts.
  const int left = static_cast<int>(badge.right()) + kTextGap;
  // On a row 400 wide in the wide layout the badge ends at 14 + 40 = 54 and the texts start at 66.
  // An action column of 56 starts at 330, so the texts end at 324 and have 258 pixels.
  const int right = action.left() - kTextGap / 2;
  // On a very narrow row the action column can reach past the start of the texts; a width of 0
  // then stands in for a negative one.
  const int width = std::max(0, right - left);
  const int texts = std::max(titleHeight_, kTagHeight) + 4 + bodyHeight_ + (card.meta.isEmpty() ? 0 : 2 + bodyHeight_);
  // The texts are centred when the badge is the taller part: with 36 of text beside a badge of 40
  // they start 2 pixels lower. The lower bound keeps them from starting above the inner rectangle.
  int y = inner.top() + std::max(0, (inner.height() - texts) / 2);
  const int titleRow = std::max(titleHeight_, kTagHeight);

  paintTitleRow(painter, card, QRect(left, y, width, titleRow));
  y += titleRow + 4;

  const QFontMetrics bodyMetrics(bodyFont_);
  painter.setFont(bodyFont_);
  painter.setPen(card.summaryColour);
  painter.drawText(QRect(left, y, width, bodyHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                   bodyMetrics.elidedText(card.summary, Qt::ElideRight, width));
  if (!card.meta.isEmpty()) {
    y += bodyHeight_ + 2;
    painter.setPen(AppThemeTokens::mutedText());
    painter.drawText(QRect(left, y, width, bodyHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                     bodyMetrics.elidedText(card.meta, Qt::ElideRight, width));
  }

  // Comes last, because the tint is laid over the finished card, texts included.
  paintInteractionTint(painter, option, shape, card.selectable);
}

// The round badge with the line's glyph, centred on the left of the inner rectangle.
QRectF LineCardDelegate::paintBadge(QPainter& painter, const QRect& inner, const LineCardView& card) const {
  const Metrics& m = metrics_;
  // Dividing by 2.0 keeps a half pixel when the difference in height is odd. The returned
  // rectangle tells paintCard where the texts may start.
  const QRectF badge(inner.left(), inner.top() + (inner.height() - m.badge) / 2.0, m.badge, m.badge);
  const QColor badgeColour = card.selectable ? AppThemeTokens::accent() : AppThemeTokens::mutedText();
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppThemeTokens::withOpacity(badgeColour, 16));
  painter.drawEllipse(badge);
  const qreal glyph = m.badge * 0.55;
  AppIcons::paintGlyph(painter, QRectF(badge.center().x() - glyph / 2, badge.center().y() - glyph / 2, glyph, glyph),
                       glyphOf(card.icon), badgeColour);
  return badge;
}

// The title and its tags: the tags keep their room while the title keeps at least half of the
// width; else the title takes the whole width and the tags are left out.
void LineCardDelegate::paintTitleRow(QPainter& painter, const LineCardView& card, const QRect& row) const {
  const int left = row.left();
  const int y = row.top();
  const int width = row.width();
  const int titleRow = row.height();
  const QFontMetrics tagMetrics(tagFont_);
  int tagsWidth = 0;
  // Has to match the steps of the drawing loop below: 6 before each pill, then the text with
  // padding on both sides. A tag text of 24 pixels takes 6 + 24 + 12 = 42.
  for (const LineCardTag& tag : card.tags) tagsWidth += 6 + tagMetrics.horizontalAdvance(tag.text) + 2 * kTagPadding;
  const QFontMetrics titleMetrics(titleFont_);
  // With 42 pixels of tags, a width of 258 leaves 216 for the title, more than half, and the tags
  // are shown. A width of 80 leaves 38, less than 40, and they are dropped.
  const bool withTags = tagsWidth > 0 && width - tagsWidth >= width / 2;
  const QString title = titleMetrics.elidedText(card.title, Qt::ElideRight, withTags ? width - tagsWidth : width);
  painter.setFont(titleFont_);
  painter.setPen(AppThemeTokens::text());
  painter.drawText(QRect(left, y, width, titleRow), Qt::AlignLeft | Qt::AlignVCenter, title);
  // The pills follow the title as drawn, not the end of its reserved room, so they sit close to a
  // short title. An elided title is no wider than width - tagsWidth, which keeps the last pill
  // inside the row.
  int x = left + titleMetrics.horizontalAdvance(title);
  painter.setFont(tagFont_);
  for (const LineCardTag& tag : withTags ? card.tags : QList<LineCardTag>{}) {
    const QColor colour = tag.warning ? QColor::fromRgba(AppThemeTokens::kAmber) : AppThemeTokens::accent();
    const int w = tagMetrics.horizontalAdvance(tag.text) + 2 * kTagPadding;
    x += 6;
    const QRectF pill(x, y + (titleRow - kTagHeight) / 2.0, w, kTagHeight);
    painter.setPen(QPen(AppThemeTokens::withOpacity(colour, 55), 1));
    painter.setBrush(AppThemeTokens::withOpacity(colour, 16));
    painter.drawRoundedRect(pill, kTagHeight / 2.0, kTagHeight / 2.0);
    painter.setPen(colour);
    painter.drawText(pill, Qt::AlignCenter, tag.text);
    x += w;
  }
}

// Hover and pressed tint, and the focus ring of the keyboard.
void LineCardDelegate::paintInteractionTint(QPainter& painter, const QStyleOptionViewItem& option,
                                            const QPainterPath& shape, bool selectable) const {
  painter.setOpacity(1.0);
  if (selectable) {
    // Pressed is tested first, so a card that is both pressed and under the mouse gets one tint,
    // not two.
    if (option.state & QStyle::State_Sunken) {
      painter.fillPath(shape, QColor::fromRgba(AppThemeTokens::kPressedTint));
    } else if (option.state & QStyle::State_MouseOver) {
      painter.fillPath(shape, QColor::fromRgba(AppThemeTokens::kHoverTint));
    }
    // Both states are needed: focus alone draws no ring unless the keyboard is what moved it.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
      painter.setPen(QPen(AppThemeTokens::accent(), AppThemeTokens::kFocusRingWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(shape);
    }
  }
}

// The view owns the model and the delegate as their parent; setModel and setItemDelegate do not
// take ownership.
LinePickerList::LinePickerList(QWidget* parent)
    : QListView(parent), model_(new LinePickerListModel(this)), delegate_(new LineCardDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selection is the selected line's card, for readers; only a reader's choice changes it
  // (selectionCommand): mouse and keys activate.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  setResizeMode(QListView::Adjust);
  // A mouse click does not move the keyboard focus here; only Tab does.
  setFocusPolicy(Qt::TabFocus);
  // viewportEvent waits for HoverLeave, which Qt sends only to widgets with this attribute.
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  verticalScrollBar()->setSingleStep(24);
  styleThinScrollBar(*verticalScrollBar());
  // A press and a release on the same row.
  connect(this, &QAbstractItemView::clicked, this, &LinePickerList::activate);
  // Slots run in the order of connection. Qt's own, connected in setModel above, clear the
  // selection on a reset, and this one then puts it back.
  connect(model_, &QAbstractItemModel::modelReset, this, &LinePickerList::selectSelectedCards);
  connect(model_, &QAbstractItemModel::dataChanged, this, &LinePickerList::selectSelectedCards);
  // setModel creates the selection model, so this has to come after it; another setModel would
  // bring a new selection model without this connection.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LinePickerList::onReaderSelection);
}

void LinePickerList::selectSelectedCards() {
  QItemSelection selected;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QModelIndex index = model_->index(row);
    if (index.data(LinePickerListModel::selectedRole).toBool()) selected.select(index, index);
  }
  // select() emits selectionChanged before it returns, and the flag lets onReaderSelection tell
  // this change from a reader's. The rollback restores the former value at the end of the scope.
  const QScopedValueRollback syncing(syncingSelection_, true);
  // An empty selection clears the old one, so nothing stays marked when no row is the selected
  // line.
  selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
}

// The view asks here for mouse, keys and setCurrentIndex alike, so those move the current row and
// leave the selection alone.
QItemSelectionModel::SelectionFlags LinePickerList::selectionCommand(const QModelIndex& /*index*/,
                                                                     const QEvent* /*event*/) const {
  return QItemSelectionModel::NoUpdate;
}

// A reader chose a card (or took the selection off one): the card is activated as by a tap,
// and the selection stays the selected line's until the rows say otherwise.
void LinePickerList::onReaderSelection(const QItemSelection& selected) {
  // Without this return, loading a tab would activate its selected card, and selectSelectedCards
  // would call itself through the signal.
  if (syncingSelection_) return;
  const QModelIndexList chosen = selected.indexes();
  // The selection goes back before the activation, so slots of cardActivated already see it as the
  // rows describe it. If the reader only removed a selection, chosen is empty and nothing is
  // activated.
  selectSelectedCards();
  if (!chosen.isEmpty()) activate(chosen.first());
}

QRect LinePickerList::revealCard(const QString& key) {
  const QModelIndex index = model_->indexOfKey(key);
  if (!index.isValid()) return {};
  // The scroll has to precede visualRect, which answers in viewport coordinates for the current
  // scroll position.
  scrollTo(index, QAbstractItemView::EnsureVisible);
  return visualRect(index);
}

// Clicks, keys and reader choices all pass through here, so this one test keeps headings and
// unselectable cards from being reported.
void LinePickerList::activate(const QModelIndex& index) {
  const LinePickerRow* row = rowAt(index);
  if (row == nullptr || row->kind != LinePickerRow::Kind::card || !row->card.selectable) return;
  // A slot may call setTab and so replace the rows; row must not be read after the emit.
  emit cardActivated(row->item);
}

void LinePickerList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A valid current row uses up the key even when activate refuses that row. Without a current
      // row the key goes on to QListView.
      if (currentIndex().isValid()) {
        activate(currentIndex());
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QListView::keyPressEvent(event);
}

bool LinePickerList::viewportEvent(QEvent* event) {
  // The hover tint follows the mouse row by row.
  if (event->type() == QEvent::HoverLeave) viewport()->update();
  return QListView::viewportEvent(event);
}

}  // namespace brisvale
