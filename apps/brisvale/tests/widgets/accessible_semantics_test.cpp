#include "widgets/accessible_semantics.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "accessibility_tree.h"
#include "qt_printers.h"
#include "widgets/app_dialog.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_button.h"
#include "widgets/fit_text_label.h"
#include "widgets/form_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/selectable_tile.h"
#include "widgets/tappable.h"

namespace brisvale {
namespace {

QAccessibleInterface& nodeOf(QWidget& widget) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&widget);
  EXPECT_NE(node, nullptr);
  return *node;
}

// Records the change events readers would get (offscreen, accessibility is never active and
// Qt drops them).
class RecordedEvents {
 public:
  RecordedEvents() {
    instance_ = this;
    previous_ = installAccessibleEventObserver(&RecordedEvents::record);
  }
  ~RecordedEvents() {
    installAccessibleEventObserver(previous_);
    instance_ = nullptr;
  }
  RecordedEvents(const RecordedEvents&) = delete;
  RecordedEvents& operator=(const RecordedEvents&) = delete;

  int count(const QObject* object, QAccessible::Event type) const {
    int n = 0;
    for (const auto& [source, kind] : events_) n += source == object && kind == type;
    return n;
  }

 private:
  static void record(QAccessibleEvent& event) { instance_->events_.emplace_back(event.object(), event.type()); }

  static inline RecordedEvents* instance_ = nullptr;
  AccessibleEventObserver previous_ = nullptr;
  std::vector<std::pair<const QObject*, QAccessible::Event>> events_;
};

TEST(AccessibleSemanticsTest, AnElidedLabelGivesItsWholeTextAsStaticText) {
  ElidedLabel label(QStringLiteral("香港 02 · 低延迟线路，适合视频与游戏的长时间使用"), AppTextStyle::bodyMedium);
  label.setMaxLines(1);
  label.resize(60, 40);
  ASSERT_TRUE(label.isElided());
  QAccessibleInterface& node = nodeOf(label);
  EXPECT_EQ(node.role(), QAccessible::StaticText);
  EXPECT_EQ(node.text(QAccessible::Name), label.text());
  EXPECT_FALSE(node.state().focusable);
}

TEST(AccessibleSemanticsTest, AScaledDownLabelGivesItsWholeText) {
  FitTextLabel label(QStringLiteral("Personal dedicated lines"));
  label.resize(20, 20);
  ASSERT_LT(label.fittedScale(), 1.0);
  EXPECT_EQ(nodeOf(label).role(), QAccessible::StaticText);
  EXPECT_EQ(nodeOf(label).text(QAccessible::Name), QStringLiteral("Personal dedicated lines"));
}

TEST(AccessibleSemanticsTest, ATextChangeReachesAReaderOfTheNodeAndOfTheControlAroundIt) {
  Tappable card;
  card.setAction([] {});
  setAutomationKey(card, u"current-node-card");
  auto* title = new ElidedLabel(QStringLiteral("东京 01"), AppTextStyle::titleMedium, &card);
  const RecordedEvents events;
  title->setText(QStringLiteral("大阪 03"));
  EXPECT_EQ(events.count(title, QAccessible::NameChanged), 1);
  EXPECT_EQ(events.count(&card, QAccessible::DescriptionChanged), 1);
  EXPECT_EQ(nodeOf(card).text(QAccessible::Description), QStringLiteral("大阪 03"));
  title->setText(QStringLiteral("大阪 03"));
  EXPECT_EQ(events.count(title, QAccessible::NameChanged), 1);
}

TEST(AccessibleSemanticsTest, AKeyedControlIsNamedByItsKeyAndDescribedByWhatItShows) {
  Tappable card;
  card.setAction([] {});
  auto* column = new QHBoxLayout(&card);
  column->addWidget(new ElidedLabel(QStringLiteral("东京 01"), AppTextStyle::titleMedium));
  column->addWidget(new ElidedLabel(QStringLiteral("日本 · 42 ms"), AppTextStyle::bodySmall));
  auto* hidden = new ElidedLabel(QStringLiteral("not shown"), AppTextStyle::bodySmall);
  column->addWidget(hidden);
  hidden->hide();
  QAccessibleInterface& node = nodeOf(card);
  EXPECT_EQ(node.role(), QAccessible::PushButton);
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("东京 01\n日本 · 42 ms"));
  setAutomationKey(card, u"current-node-card");
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("current-node-card"));
  EXPECT_EQ(node.text(QAccessible::Description), QStringLiteral("东京 01\n日本 · 42 ms"));
}

struct StateCase {
  const char* name;
  Tappable::WithoutAction withoutAction;
  bool withAction;
  bool disabled;
  bool focusable;
  bool pressable;
};

class TappableStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TappableStateTest, ReportsWhetherItCanBePressed) {
  const StateCase& c = GetParam();
  int runs = 0;
  Tappable tappable(nullptr, c.withoutAction);
  setAutomationKey(tappable, u"connect-button");
  if (c.withAction) tappable.setAction([&runs] { ++runs; });
  QAccessibleInterface& node = nodeOf(tappable);
  EXPECT_EQ(node.role(), QAccessible::PushButton);
  EXPECT_EQ(node.state().disabled, c.disabled);
  EXPECT_EQ(node.state().focusable, c.focusable);
  QAccessibleActionInterface* actions = node.actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), c.pressable);
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(runs, c.pressable ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TappableStateTest,
    ::testing::Values(StateCase{"withAction", Tappable::WithoutAction::inert, true, false, true, true},
                      StateCase{"inert", Tappable::WithoutAction::inert, false, true, false, false},
                      StateCase{"disabled", Tappable::WithoutAction::disabled, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessibleSemanticsTest, ScopeTabsArePageTabsWithTheCurrentOneChecked) {
  ScopeTabBar bar({{QStringLiteral("国内"), QStringLiteral("loc-scope-domestic")},
                   {QStringLiteral("国际"), QStringLiteral("loc-scope-international")}},
                  0);
  const RecordedEvents events;
  QAccessibleInterface& first = nodeOf(*bar.tab(0));
  QAccessibleInterface& second = nodeOf(*bar.tab(1));
  EXPECT_EQ(first.role(), QAccessible::PageTab);
  EXPECT_EQ(first.text(QAccessible::Name), QStringLiteral("loc-scope-domestic"));
  EXPECT_EQ(first.text(QAccessible::Description), QStringLiteral("国内"));
  EXPECT_TRUE(first.state().checkable);
  EXPECT_TRUE(first.state().checked);
  EXPECT_FALSE(second.state().checked);
  bar.setCurrentIndex(1);
  EXPECT_FALSE(first.state().checked);
  EXPECT_TRUE(second.state().checked);
  EXPECT_EQ(events.count(bar.tab(1), QAccessible::StateChanged), 1);
}

TEST(AccessibleSemanticsTest, ASelectableTileIsCheckedWhileSelected) {
  SelectableTile tile;
  tile.setAction([] {});
  QAccessibleInterface& node = nodeOf(tile);
  EXPECT_TRUE(node.state().checkable);
  EXPECT_FALSE(node.state().checked);
  tile.setLook(SelectableTile::Look::selected);
  EXPECT_TRUE(node.state().checked);
  tile.setLook(SelectableTile::Look::review);
  EXPECT_FALSE(node.state().checked);
}

TEST(AccessibleSemanticsTest, PaintedButtonsGiveTheirLabelOrToolTip) {
  FitTextButton button(QStringLiteral("联系客服"), "outlined-compact", [] {});
  EXPECT_EQ(nodeOf(button).role(), QAccessible::PushButton);
  EXPECT_EQ(nodeOf(button).text(QAccessible::Name), QStringLiteral("联系客服"));
  setAutomationKey(button, u"support.contact");
  EXPECT_EQ(nodeOf(button).text(QAccessible::Name), QStringLiteral("support.contact"));
  EXPECT_EQ(nodeOf(button).text(QAccessible::Description), QStringLiteral("联系客服"));

  IconButton back(u'\ue5c4', QStringLiteral("返回"));
  back.setAction([] {});
  setAutomationKey(back, u"appBar.back");
  EXPECT_EQ(nodeOf(back).text(QAccessible::Name), QStringLiteral("appBar.back"));
  EXPECT_EQ(nodeOf(back).text(QAccessible::Description), QStringLiteral("返回"));
}

TEST(AccessibleSemanticsTest, ADialogIsNamedByItsTitle) {
  AppDialogBox box(QStringLiteral("确认选择"), QStringLiteral("该线路正在维护。"),
                   {{QStringLiteral("继续"), true, "filled", std::nullopt, QStringLiteral("continue")}});
  EXPECT_EQ(nodeOf(box).role(), QAccessible::Dialog);
  EXPECT_EQ(nodeOf(box).text(QAccessible::Name), QStringLiteral("确认选择"));
}

TEST(AccessibleSemanticsTest, ATextFieldIsLabelledByItsLabelAndKeepsItsKey) {
  FormTextField field(QStringLiteral("邮箱"));
  QAccessibleInterface& node = nodeOf(field.input());
  EXPECT_EQ(node.role(), QAccessible::EditableText);
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("邮箱"));
  setAutomationKey(field.input(), u"login-email");
  field.setLabel(QStringLiteral("Email"));
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("login-email"));
  const auto labelled = node.relations(QAccessible::Label);
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled.front().first->text(QAccessible::Name), QStringLiteral("Email"));
}

// Paints a text and tells readers nothing of it.
class SilentPaintedText final : public QWidget {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("已连接"));
  }
};

TEST(AccessibilityTreeCheckTest, FindsAPaintedTextOrAFocusableControlReadersCannotReach) {
  QWidget window;
  window.resize(400, 200);
  auto* layout = new QHBoxLayout(&window);
  auto* elided =
      new ElidedLabel(QStringLiteral("一条很长很长的线路名称，在窄处被省略号截断"), AppTextStyle::bodyMedium);
  elided->setMaxLines(1);
  elided->setFixedWidth(80);
  layout->addWidget(elided);
  auto* silent = new SilentPaintedText;
  silent->setMinimumSize(80, 40);
  layout->addWidget(silent);
  auto* unnamed = new Tappable;
  unnamed->setAction([] {});
  unnamed->setMinimumSize(40, 40);
  layout->addWidget(unnamed);
  window.show();
  ASSERT_TRUE(elided->isElided());

  const testing::TreeReport report = testing::checkAccessibilityTree(window);
  EXPECT_EQ(report.drawnTexts, 2);
  ASSERT_EQ(report.faults.size(), 3) << report.faults.join(u'\n').toStdString();
  EXPECT_TRUE(report.faults[0].contains(QStringLiteral("已连接")));
  EXPECT_TRUE(report.faults[1].startsWith(QStringLiteral("button without a name")));
  EXPECT_TRUE(report.faults[2].startsWith(QStringLiteral("focusable node without a name")));

  silent->hide();
  setAutomationKey(*unnamed, u"connect-button");
  EXPECT_TRUE(testing::checkAccessibilityTree(window).faults.isEmpty());
}

}  // namespace
}  // namespace brisvale
