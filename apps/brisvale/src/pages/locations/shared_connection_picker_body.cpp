/*
 * Shows the line picker's tabs, each with a list and an empty-state card, from a view built out of
 * the fixed input and the current language. Widgets are made once in the constructor; apply then
 * writes the view into them, and runs again after a language change. A tapped card goes through
 * chooseItem to actions_, which reaches the dialog, the log and the finish callback through the
 * environment overrides here. Separately, an event filter on the top-level window switches the
 * cards between normal and compact layout.
 */
#include "pages/locations/shared_connection_picker_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "connection_rules/node_selection_log.h"
#include "pages/locations/line_picker_list.h"
#include "platform/async/spawn.h"
#include "widgets/app_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/plain_label.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

QList<ScopeTabBar::Tab> tabsOf(const LinePickerView& view) {
  QList<ScopeTabBar::Tab> tabs;
  for (const LinePickerTab& tab : view.tabs) tabs.append({tab.label, tab.key});
  return tabs;
}

}  // namespace

// The initialisers depend on the member order: view_ is built from input_ and l10n_, and actions_
// takes its basic flag from view_. The localizations are dereferenced at once, so they must not be
// null.
SharedConnectionPickerBody::SharedConnectionPickerBody(LinePickerInput input,
                                                       std::shared_ptr<const AppLocalizations> l10n, Finish finish,
                                                       QWidget* parent)
    : QWidget(parent),
      input_(std::move(input)),
      l10n_(std::move(l10n)),
      finish_(std::move(finish)),
      view_(buildLinePickerView(*l10n_, input_)),
      actions_(*this, view_.basic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  // The basic picker's notice.
  auto* noticeRow = new QWidget;
  auto* noticeLayout = new QHBoxLayout(noticeRow);
  noticeLayout->setContentsMargins(0, 0, 0, 0);
  noticeLayout->setSpacing(10);
  noticeLayout->addWidget(new IconLabel(AppIcons::info, 18, QColor::fromRgba(AppThemeTokens::kAmber)), 0, Qt::AlignTop);
  notice_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  notice_->setMaxLines(2);
  noticeLayout->addWidget(notice_, 1);
  noticeCard_ = new GlassCard(noticeRow, QMargins(14, 12, 14, 12));
  noticeCard_->setBorderColour(AppThemeTokens::withOpacity(QColor::fromRgba(AppThemeTokens::kAmber), 45));
  column->addWidget(noticeCard_);

  tabs_ = new ScopeTabBar(tabsOf(view_), 0);
  // Decided once for the life of the picker; tabStrip_ stays null in the other case, which
  // revealCurrentTab relies on.
  if (view_.scrollingTabs) {
    tabs_->useLabelWidths();
    tabStrip_ = new QScrollArea;
    tabStrip_->setWidget(tabs_);
    tabStrip_->setWidgetResizable(true);
    tabStrip_->setFrameShape(QFrame::NoFrame);
    tabStrip_->setFocusPolicy(Qt::NoFocus);  // Tab goes to the tabs themselves
    tabStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    styleThinScrollBar(*tabStrip_->horizontalScrollBar());
    tabStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabStrip_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    tabStrip_->viewport()->setAutoFillBackground(false);
    tabs_->setAutoFillBackground(false);  // setWidget turned it on
    tabStrip_->setFixedHeight(tabs_->sizeHint().height() + 8);
    column->addWidget(tabStrip_);
  } else {
    column->addWidget(tabs_);
  }

  pages_ = new QStackedWidget;
  for (int i = 0; i < view_.tabs.size(); ++i) {
    TabPage page = makeTabPage();
    // Captures the tab's index rather than its data, because a language change replaces view_ and
    // the index is then looked up in the new one.
    connect(page.list, &LinePickerList::cardActivated, this, [this, i](int item) { chooseItem(i, item); });
    pages_->addWidget(page.page);
    tabPages_.append(page);
  }
  column->addWidget(pages_, 1);
  connect(tabs_, &ScopeTabBar::currentIndexChanged, this, [this](int tab) {
    pages_->setCurrentIndex(tab);
    revealCurrentTab();
  });
  apply();
}

SharedConnectionPickerBody::~SharedConnectionPickerBody() {
  // The window can outlive the picker; if it went first, the QPointer is already null.
  if (window_) window_->removeEventFilter(this);
}

SharedConnectionPickerBody::TabPage SharedConnectionPickerBody::makeTabPage() {
  TabPage tab;
  tab.page = new QWidget;
  auto* layout = new QVBoxLayout(tab.page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The empty state: an information icon and the text, centred in a card.
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(new IconLabel(AppIcons::info, 18, AppThemeTokens::mutedText()));
  tab.emptyText = new PlainLabel(QString(), AppTextStyle::bodyMedium);
  tab.emptyText->setWordWrap(true);
  row->addWidget(tab.emptyText);
  row->addStretch(1);
  tab.empty = new GlassCard(content, QMargins(16, 18, 16, 18));
  layout->addWidget(tab.empty);
  tab.list = new LinePickerList;
  layout->addWidget(tab.list, 1);
  layout->addStretch(0);  // keeps the empty state at the top while the list is hidden
  return tab;
}

// Writes view_ into the existing widgets without creating or removing any, so the current tab
// survives.
void SharedConnectionPickerBody::apply() {
  setShown(*noticeCard_, view_.notice.has_value());
  notice_->setText(view_.notice.value_or(QString()));
  QStringList labels;
  for (const LinePickerTab& tab : view_.tabs) labels.append(tab.label);
  tabs_->setLabels(labels);
  // The pages were made from the first view. The same input gives the same tabs again, so both
  // counts match, and the second bound keeps the index inside tabPages_ in any case.
  for (int i = 0; i < view_.tabs.size() && i < tabPages_.size(); ++i) {
    const TabPage& page = tabPages_[i];
    const bool empty = view_.tabs[i].rows.isEmpty();
    page.emptyText->setText(view_.tabs[i].emptyText);
    page.list->setAccessibleName(view_.tabs[i].label);  // readers name the list by its tab
    setShown(*page.empty, empty);
    setShown(*page.list, !empty);
    page.list->rows().setTab(view_.tabs[i]);
  }
}

void SharedConnectionPickerBody::setLocalizations(std::shared_ptr<const AppLocalizations> l10n) {
  // Only Chinese or not Chinese counts as a language here: another object on the same side is
  // dropped and the old one kept, which spares a rebuild with equal texts.
  if (!l10n || (l10n_ && isZh(*l10n) == isZh(*l10n_))) return;
  l10n_ = std::move(l10n);
  view_ = buildLinePickerView(*l10n_, input_);
  apply();
}

int SharedConnectionPickerBody::currentTab() const { return tabs_->currentIndex(); }

void SharedConnectionPickerBody::setCurrentTab(int tab) {
  // An index out of range is ignored and leaves the current tab as it is.
  if (tab < 0 || tab >= pages_->count()) return;
  tabs_->setCurrentIndex(tab);
  // Set directly as well, so that the page follows even if the tab bar emits no change.
  pages_->setCurrentIndex(tab);
  revealCurrentTab();
}

void SharedConnectionPickerBody::revealCurrentTab() {
  // Tabs that fill the width have no strip and need no scrolling. Otherwise the current tab is
  // brought into view with a 16 pixel margin at the sides.
  if (tabStrip_) tabStrip_->ensureWidgetVisible(tabs_->tab(tabs_->currentIndex()), 16, 0);
}

void SharedConnectionPickerBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A narrower strip could leave the current tab outside the visible part.
  revealCurrentTab();
}

LinePickerList* SharedConnectionPickerBody::list(int tab) const {
  return tab >= 0 && tab < tabPages_.size() ? tabPages_[tab].list : nullptr;
}

PlainLabel* SharedConnectionPickerBody::emptyLabel(int tab) const {
  return tab >= 0 && tab < tabPages_.size() ? tabPages_[tab].emptyText : nullptr;
}

void SharedConnectionPickerBody::chooseItem(int tab, int item) {
  // Both indices are checked against the current view. A heading row has item -1 by default and so
  // could never select a line.
  if (tab < 0 || tab >= view_.tabs.size() || item < 0 || item >= view_.tabs[tab].items.size()) return;
  platform::spawn(actions_.choose(view_.tabs[tab].items[item]), QStringLiteral("line picker: choose"));
}

bool SharedConnectionPickerBody::isShown() const { return ShownGuard(this).isShown(); }

QCoro::Task<bool> SharedConnectionPickerBody::confirmWarning(LineWarningTexts texts) {
  auto* box = new AppDialogBox(
      texts.title, texts.message,
      {AppDialogAction{texts.cancel, false, "text", std::nullopt, QStringLiteral("nodeWarning.cancel")},
       AppDialogAction{texts.proceed, true, "filled", std::nullopt, QStringLiteral("nodeWarning.continue")}});
  box->setObjectName(QStringLiteral("nodeWarning"));
  QCoro::Task<QVariant> shown = showAppDialog(this, box, DialogBarrier::dismissible);
  const QVariant answer = co_await std::move(shown);
  // Closing the dialog without a valid answer counts as a refusal; only a true answer lets the
  // choice go on.
  co_return answer.isValid() && answer.toBool();
}

void SharedConnectionPickerBody::logSelection(const NodePickerItem& item) {
  NodeSelectionLog::logPickerSelection(item);
}

void SharedConnectionPickerBody::finish(const NodeInfo& node) {
  // Calling an empty std::function would throw, so a picker without a callback just does nothing
  // here.
  if (finish_) finish_(node);
}

void SharedConnectionPickerBody::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The top-level window is known for certain only once the picker is shown, and it may differ at
  // a later showing if the picker was moved. The filter then moves along, so that just one window
  // is followed.
  if (window_ != window()) {
    if (window_) window_->removeEventFilter(this);
    window_ = window();
    window_->installEventFilter(this);
  }
  followWindowWidth();
}

bool SharedConnectionPickerBody::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed; the event still goes on to its receiver.
  if (watched == window_ && event->type() == QEvent::Resize) followWindowWidth();
  return QWidget::eventFilter(watched, event);
}

void SharedConnectionPickerBody::followWindowWidth() {
  // Measures the window, not the picker, whose own width is smaller by the margins around it. A
  // width equal to kCompactBelow keeps the normal layout, as does having no window yet.
  const bool compact = window_ && window_->width() < LineCardDelegate::kCompactBelow;
  // Resizing sends many events, and the lists are laid out again only when the limit is crossed.
  if (compact == compact_) return;
  compact_ = compact;
  for (const TabPage& page : tabPages_) {
    page.list->delegate().setCompact(compact);
    // The delegate's new mode does not by itself move rows that are already placed, so the list
    // has to lay them out again.
    page.list->doItemsLayout();
  }
}

}  // namespace brisvale
