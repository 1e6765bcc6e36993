#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "pages/locations/line_picker_actions.h"
#include "pages/locations/line_picker_view_model.h"

class QScrollArea;
class QStackedWidget;

namespace brisvale {

class ElidedLabel;
class GlassCard;
class LinePickerList;
class PlainLabel;
class ScopeTabBar;

// The Shared tab of the locations page: the line picker over the line list it was opened with
// (fixed for its life). Sub-tabs Mainland China (grouped by city) and International, and for
// operators Test lines and Maint.; the basic picker over the plain node list when the catalogue
// is absent. Every tab is a list view that makes only the rows in view; a chosen line (after its
// warning was confirmed) is handed to `finish` once. Under a window narrower than 360 the cards
// take the compact layout.
class SharedConnectionPickerBody final : public QWidget, private LinePickerEnvironment {
  Q_OBJECT

 public:
  // Ends the route that holds the picker with the line.
  using Finish = std::function<void(const NodeInfo& node)>;

  SharedConnectionPickerBody(LinePickerInput input, std::shared_ptr<const AppLocalizations> l10n, Finish finish,
                             QWidget* parent = nullptr);
  ~SharedConnectionPickerBody() override;
  Q_DISABLE_COPY_MOVE(SharedConnectionPickerBody)

  // A language change: texts are replaced in place (tab, scroll position and rows stay).
  void setLocalizations(std::shared_ptr<const AppLocalizations> l10n);

  const LinePickerView& view() const { return view_; }
  ScopeTabBar& tabs() const { return *tabs_; }
  int currentTab() const;
  // Shows a sub-tab as a tap on it would.
  void setCurrentTab(int tab);
  // The list of a tab (also of an empty one, which shows its empty text instead).
  LinePickerList* list(int tab) const;
  // The empty text's label of a tab; shown exactly when the tab has no rows.
  PlainLabel* emptyLabel(int tab) const;
  ElidedLabel* notice() const { return notice_; }
  bool isCompact() const { return compact_; }
  LinePickerActions& actions() { return actions_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TabPage {
    QWidget* page = nullptr;
    LinePickerList* list = nullptr;
    GlassCard* empty = nullptr;
    PlainLabel* emptyText = nullptr;
  };

  // LinePickerEnvironment.
  std::shared_ptr<const AppLocalizations> l10n() const override { return l10n_; }
  bool isShown() const override;
  QCoro::Task<bool> confirmWarning(LineWarningTexts texts) override;
  void logSelection(const NodePickerItem& item) override;
  void finish(const NodeInfo& node) override;

  TabPage makeTabPage();
  void apply();
  void chooseItem(int tab, int item);
  void followWindowWidth();
  // Scrolls the operator tabs' strip to the current tab.
  void revealCurrentTab();

  LinePickerInput input_;
  std::shared_ptr<const AppLocalizations> l10n_;
  Finish finish_;
  LinePickerView view_;
  LinePickerActions actions_;
  ElidedLabel* notice_ = nullptr;
  GlassCard* noticeCard_ = nullptr;
  ScopeTabBar* tabs_ = nullptr;
  QScrollArea* tabStrip_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QList<TabPage> tabPages_;
  QPointer<QWidget> window_;
  bool compact_ = false;
};

}  // namespace brisvale
