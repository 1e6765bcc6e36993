/*
 * Checks what a screen reader gets from the widgets: role, name, description, state, children and
 * change events. Tests build a widget, read its node through nodeOf, and where changes matter keep
 * a RecordedEvents alive to see what was announced and with which text. The rule running through
 * them is that a control with an automation key is named by the key and described by its texts,
 * while static text stays named by its content. Parameterised suites cover press states and kinds
 * of widget, and the last part feeds checkAccessibilityTree deliberately faulty trees to show that
 * it reports them.
 */
#include "widgets/accessible_semantics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "accessibility_tree.h"
#include "qt_printers.h"
#include "widgets/app_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/compact_action_group.h"
#include "widgets/elided_label.h"
#include "widgets/fit_text_button.h"
#include "widgets/fit_text_label.h"
#include "widgets/form_text_field.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/plain_label.h"
#include "widgets/primary_action_button.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/selectable_tile.h"
#include "widgets/tappable.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Qt caches the interface per object and keeps ownership, so a test may hold the reference for as
// long as the widget lives and read later changes through it.
QAccessibleInterface& nodeOf(QWidget& widget) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&widget);
  EXPECT_NE(node, nullptr);
  return *node;
}

// Records the change events readers would get (offscreen, accessibility is never active and
// Qt drops them).
class RecordedEvents {
 public:
  // record() is static and reaches this object through instance_, which is therefore set before
  // the observer goes in. There is one such pointer, so keep a single recorder alive at a time.
  RecordedEvents() {
    instance_ = this;
    previous_ = installAccessibleEventObserver(&RecordedEvents::record);
  }
  ~RecordedEvents() {
    // The earlier observer is put back before instance_ is cleared; the other way round, an event
    // in between would reach record() with a null pointer.
    installAccessibleEventObserver(previous_);
    instance_ = nullptr;
  }
  RecordedEvents(const RecordedEvents&) = delete;
  RecordedEvents& operator=(const RecordedEvents&) = delete;

  int count(const QObject* object, QAccessible::Event type) const {
    // told() adds one entry per matching event, an empty text included, so its size is the number
    // of events.
    return static_cast<int>(told(object, type).size());
  }

  // What readers were told with each change of `type` of `object`: the name or description it
  // had as the event was sent.
  QStringList told(const QObject* object, QAccessible::Event type) const {
    QStringList texts;
    for (const Event& event : events_) {
      if (event.source == object && event.type == type) texts.append(event.text);
    }
    return texts;
  }

 private:
  struct Event {
    // Kept for comparison and not dereferenced, so an entry may outlive the object it was sent
    // for.
    const QObject* source;
    QAccessible::Event type;
    QString text;
  };

  // The text is copied while the event is being sent, because the node gives just its present
  // text: read at the end of a test, two changes would both show the second value.
  static void record(QAccessibleEvent& event) {
    QString text;
    // An event without a node is still recorded, with an empty text, and so still counts.
    if (QAccessibleInterface* node = event.accessibleInterface()) {
      if (event.type() == QAccessible::NameChanged) text = node->text(QAccessible::Name);
      if (event.type() == QAccessible::DescriptionChanged) text = node->text(QAccessible::Description);
    }
    instance_->events_.push_back(Event{event.object(), event.type(), text});
  }

  static inline RecordedEvents* instance_ = nullptr;
  AccessibleEventObserver previous_ = nullptr;
  std::vector<Event> events_;
};

TEST(AccessibleSemanticsTest, AnElidedLabelGivesItsWholeTextAsStaticText) {
  ElidedLabel label(QStringLiteral("香港 02 · 低延迟线路，适合视频与游戏的长时间使用"), AppTextStyle::bodyMedium);
  label.setMaxLines(1);
  label.resize(60, 40);
  // Makes sure the 60 pixel width really cuts the text; otherwise the name check below would pass
  // without testing anything.
  ASSERT_TRUE(label.isElided());
  QAccessibleInterface& node = nodeOf(label);
  EXPECT_EQ(node.role(), QAccessible::StaticText);
  EXPECT_EQ(node.text(QAccessible::Name), label.text());
  EXPECT_FALSE(node.state().focusable);
}

TEST(AccessibleSemanticsTest, AScaledDownLabelGivesItsWholeText) {
  FitTextLabel label(QStringLiteral("Personal dedicated lines"));
  label.resize(20, 20);
  // A scale below 1 proves that the label had to shrink, so the full name is checked in the case
  // that matters.
  ASSERT_LT(label.fittedScale(), 1.0);
  EXPECT_EQ(nodeOf(label).role(), QAccessible::StaticText);
  EXPECT_EQ(nodeOf(label).text(QAccessible::Name), QStringLiteral("Personal dedicated lines"));
}

TEST(AccessibleSemanticsTest, ATextChangeReachesAReaderOfTheControlReadingItOrOfTheTextItself) {
  Tappable card;
  card.setAction([] {});
  // With a key the card's name stays fixed, and a change of the title inside it shows up in the
  // description.
  setAutomationKey(card, u"current-node-card");
  auto* title = new ElidedLabel(QStringLiteral("东京 01"), AppTextStyle::titleMedium, &card);
  QWidget group;
  auto* state = new ElidedLabel(QStringLiteral("未连接"), AppTextStyle::bodySmall, &group);
  // Created after the widgets, so the counts start at zero whatever building them announced.
  const RecordedEvents events;
  title->setText(QStringLiteral("大阪 03"));
  // The card reads the label: the label sends no change of its own.
  EXPECT_EQ(events.count(title, QAccessible::NameChanged), 0);
  EXPECT_EQ(events.count(&card, QAccessible::DescriptionChanged), 1);
  EXPECT_EQ(nodeOf(card).text(QAccessible::Description), QStringLiteral("大阪 03"));
  title->setText(QStringLiteral("大阪 03"));
  // Setting the same text again announces nothing: the count is still 1 from the first change.
  EXPECT_EQ(events.count(&card, QAccessible::DescriptionChanged), 1);
  // This label sits in a plain widget with no control above it to read it, so it is a node of its
  // own and reports its own name change.
  state->setText(QStringLiteral("已连接"));
  EXPECT_EQ(events.count(state, QAccessible::NameChanged), 1);
}

// A part of a control shown, hidden or removed changes what the control reads: readers are
// told once a turn, with the texts as they are by then (whether set before or after showing).
TEST(AccessibleSemanticsTest, APartShownHiddenOrRemovedRetellsTheControlsTexts) {
  Tappable card;
  card.setAction([] {});
  setAutomationKey(card, u"order-card");
  auto* column = new QVBoxLayout(&card);
  column->addWidget(new ElidedLabel(u"Order 1"_s, AppTextStyle::titleMedium));
  auto* note = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  column->addWidget(note);
  // The note starts empty and hidden, so the first step below has to pick up both a new text and a
  // new part.
  note->hide();
  auto* pills = new QWidget;
  (new QHBoxLayout(pills))->addWidget(new ElidedLabel(u"推荐"_s, AppTextStyle::labelSmall));
  column->addWidget(pills);
  card.show();
  // Runs what building and showing the card queued, so that it is not mistaken for the changes
  // under test.
  QCoreApplication::processEvents();
  const RecordedEvents events;
  // The announcement waits for the event loop, so the queue is run before looking. The placeholder
  // keeps "nothing was told" apart from an empty description that was told.
  const auto toldLast = [&] {
    QCoreApplication::processEvents();
    const QStringList told = events.told(&card, QAccessible::DescriptionChanged);
    return told.isEmpty() ? u"(nothing)"_s : told.last();
  };

  // The text is set while the note is hidden and the note is shown after it. The description must
  // then hold it in layout order, between the order and the pill.
  note->setText(u"Awaiting payment"_s);
  note->show();
  EXPECT_EQ(toldLast(), u"Order 1\nAwaiting payment\n推荐"_s);
  // The count is taken here because the step before may have announced more than once; what is
  // checked is that hiding the pills adds exactly one.
  const int before = events.count(&card, QAccessible::DescriptionChanged);
  // Hides a plain container, not the label itself: the label inside must drop out of the card's
  // description with it.
  pills->hide();
  EXPECT_EQ(toldLast(), u"Order 1\nAwaiting payment"_s);
  EXPECT_EQ(events.count(&card, QAccessible::DescriptionChanged), before + 1);
  // Deletion takes another path than hiding, as the part is gone by the time the card is read
  // again.
  delete note;
  EXPECT_EQ(toldLast(), u"Order 1"_s);
  // The parts tell nothing of their own.
  EXPECT_EQ(events.count(pills, QAccessible::NameChanged), 0);
}

// An icon button has no text inside, so its tool tip becomes the description once a key has taken
// the name. For a navigator the name follows the top page's title through a push, a pop and a
// change of title in place.
TEST(AccessibleSemanticsTest, ANewTextOfAnIconButtonOrAPageIsTold) {
  IconButton back(u'\ue5c4', QStringLiteral("返回"));
  back.setAction([] {});
  setAutomationKey(back, u"appBar.back");
  const RecordedEvents events;
  back.setToolTip(QStringLiteral("Back"));
  EXPECT_EQ(events.told(&back, QAccessible::DescriptionChanged), QStringList{u"Back"_s});

  // The navigator is named by the top page's title.
  Navigator navigator(new GradientScaffold(new AppBar(u"线路"_s), new QWidget));
  navigator.pushWithoutResult(new GradientScaffold(new AppBar(u"选择地区"_s), new QWidget));
  // The page change is announced from the event loop, so the queue is run first. The checks read
  // the last entry because a change of page may be announced in more than one step.
  QCoreApplication::processEvents();
  // Guards the last() below, which must not be called on an empty list.
  ASSERT_FALSE(events.told(&navigator, QAccessible::NameChanged).isEmpty());
  EXPECT_EQ(events.told(&navigator, QAccessible::NameChanged).last(), u"选择地区"_s);
  navigator.pop();
  QCoreApplication::processEvents();
  EXPECT_EQ(events.told(&navigator, QAccessible::NameChanged).last(), u"线路"_s);
  auto* bar = navigator.top()->findChild<AppBar*>();
  ASSERT_NE(bar, nullptr);
  // No event loop turn follows this call: a title changed on the page already on top has to be
  // announced at once.
  bar->setTitle(u"Lines"_s);
  EXPECT_EQ(events.told(&navigator, QAccessible::NameChanged).last(), u"Lines"_s);
}

TEST(AccessibleSemanticsTest, AKeyedControlIsNamedByItsKeyAndDescribedByWhatItShows) {
  Tappable card;
  card.setAction([] {});
  auto* column = new QHBoxLayout(&card);
  column->addWidget(new ElidedLabel(QStringLiteral("东京 01"), AppTextStyle::titleMedium));
  column->addWidget(new ElidedLabel(QStringLiteral("日本 · 42 ms"), AppTextStyle::bodySmall));
  // A hidden part must stay out of the name and the description, both before and after the key is
  // set.
  auto* hidden = new ElidedLabel(QStringLiteral("not shown"), AppTextStyle::bodySmall);
  column->addWidget(hidden);
  hidden->hide();
  QAccessibleInterface& node = nodeOf(card);
  EXPECT_EQ(node.role(), QAccessible::PushButton);
  // Without a key: named by its first text, never by the texts joined.
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("东京 01"));
  // Without a key the first text has become the name, so it is left out here and not read a second
  // time. Once the key below takes the name, the same text moves to the front of the description.
  EXPECT_EQ(node.text(QAccessible::Description), QStringLiteral("日本 · 42 ms"));
  setAutomationKey(card, u"current-node-card");
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("current-node-card"));
  EXPECT_EQ(node.text(QAccessible::Description), QStringLiteral("东京 01\n日本 · 42 ms"));
  // The labels have no nodes of their own, since the card already reads them; listing them as
  // children too would make a reader say them twice.
  EXPECT_EQ(node.childCount(), 0);
}

// One way to set up a Tappable, followed by what readers must be told about it. `pressable` covers
// both whether the press action is offered and whether pressing runs anything.
struct StateCase {
  const char* name;
  Tappable::WithoutAction withoutAction;
  Tappable::Kind kind;
  bool withAction;
  QAccessible::Role role;
  bool disabled;
  bool focusable;
  bool pressable;
};

class TappableStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TappableStateTest, ReportsWhetherItCanBePressed) {
  const StateCase& c = GetParam();
  int runs = 0;
  Tappable tappable(nullptr, c.withoutAction, c.kind);
  setAutomationKey(tappable, u"connect-button");
  // A group refuses an action (a programming error, logged).
  if (c.withAction) tappable.setAction([&runs] { ++runs; });
  QAccessibleInterface& node = nodeOf(tappable);
  EXPECT_EQ(node.role(), c.role);
  EXPECT_EQ(node.state().disabled, c.disabled);
  EXPECT_EQ(node.state().focusable, c.focusable);
  QAccessibleActionInterface* actions = node.actionInterface();
  // The interface is there even for a tappable that cannot be pressed; what differs is whether it
  // lists the press action.
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), c.pressable);
  // Presses by the reader's route and then by click(), whatever the case: a pressable one ends at
  // 2 runs, and the others must ignore both and stay at 0.
  actions->doAction(QAccessibleActionInterface::pressAction());
  tappable.click();
  EXPECT_EQ(runs, c.pressable ? 2 : 0);
}

using Kind = Tappable::Kind;
using WithoutAction = Tappable::WithoutAction;

// A control without an action reports itself disabled and unfocusable whether it is inert or
// disabled. The group is handed an action as well and must still come out unpressable, but not
// disabled, since it is no control at all.
INSTANTIATE_TEST_SUITE_P(Cases, TappableStateTest,
                         ::testing::Values(StateCase{"withAction", WithoutAction::inert, Kind::control, true,
                                                     QAccessible::PushButton, false, true, true},
                                           StateCase{"inert", WithoutAction::inert, Kind::control, false,
                                                     QAccessible::PushButton, true, false, false},
                                           StateCase{"disabled", WithoutAction::disabled, Kind::control, false,
                                                     QAccessible::PushButton, true, false, false},
                                           StateCase{"group", WithoutAction::inert, Kind::group, true,
                                                     QAccessible::Grouping, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a reader walks under a node, depth first: "<role> <name>" a line, indented by depth;
// each child's parent and index agree with the node listing it.
QStringList walk(QAccessibleInterface& node, int depth = 0) {
  QStringList lines;
  for (int i = 0; i < node.childCount(); ++i) {
    QAccessibleInterface* child = node.child(i);
    if (child == nullptr) continue;
    // The links are checked both ways because a reader moves up and sideways as well as down: a
    // child naming another parent or index would lead it astray. Comparing pointers works since Qt
    // hands out one cached interface per object.
    EXPECT_EQ(child->parent(), &node) << child->text(QAccessible::Name).toStdString();
    EXPECT_EQ(node.indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
    // Two blanks a level: a button one level down reads "  Button network.copy". Button and
    // PushButton are the same role value in Qt, so that word stands for both.
    lines << QString(depth * 2, u' ') + qAccessibleRoleString(child->role()) + u' ' + child->text(QAccessible::Name);
    lines << walk(*child, depth + 1);
  }
  return lines;
}

// The layout makes the new box the parent of its parts. With a null `parent` the box itself is
// left for the container it is put into next.
QWidget* column(QWidget* parent, const QList<QWidget*>& parts) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  for (QWidget* part : parts) layout->addWidget(part);
  return box;
}

// A widget to build and what a reader must get from its node. The build function runs inside the
// test, not when the table is made, so the widgets are created while the application exists.
struct KindCase {
  const char* name;
  // Builds the part in `window` and returns the widget whose node is read.
  std::function<QWidget*(QWidget& window)> build;
  QAccessible::Role role;
  QString accessibleName;
  QString description;
  bool focusable;
  bool disabled;
  QStringList walked;  // the nodes under it
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const KindCase& kindCase, std::ostream* out) { *out << kindCase.name; }

class WidgetKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(WidgetKindTest, ReadersGetItsRoleTextsStateAndChildren) {
  const KindCase& c = GetParam();
  QWidget window;
  new QVBoxLayout(&window);
  QWidget* part = c.build(window);
  // Adding the part to the layout makes it a child of the window, which deletes it, so a build
  // function may return a widget without a parent.
  window.layout()->addWidget(part);
  // Shown before reading, since hidden parts do not count towards what a control reads.
  window.show();
  QAccessibleInterface& node = nodeOf(*part);
  EXPECT_EQ(node.role(), c.role);
  EXPECT_EQ(node.text(QAccessible::Name), c.accessibleName);
  EXPECT_EQ(node.text(QAccessible::Description), c.description);
  EXPECT_EQ(node.state().focusable, c.focusable);
  EXPECT_EQ(node.state().disabled, c.disabled);
  EXPECT_EQ(walk(node), c.walked);
}

// A card of the group kind: unlike a control it does not take up its texts, so they and the button
// stay nodes below it. The key changes its name and nothing else, which is why both cases expect
// the same walk.
QWidget* networkCard(QWidget& window, bool keyed) {
  auto* copy = new VariantButton(QStringLiteral("复制"), "text", [] {});
  setAutomationKey(*copy, u"network.copy");
  auto* card =
      new GlassCard(column(nullptr, {new ElidedLabel(QStringLiteral("出口 IP"), AppTextStyle::bodySmall),
                                     new ElidedLabel(QStringLiteral("203.0.113.10"), AppTextStyle::titleMedium), copy}),
                    GlassCard::kDefaultPadding, &window);
  if (keyed) setAutomationKey(*card, u"network-status-card");
  return card;
}

// The rows set three behaviours side by side. Groups keep their texts as nodes, controls take them
// into their description and list no text nodes, and static texts keep their content as their name
// even with a key.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WidgetKindTest,
    ::testing::Values(
        KindCase{"group",
                 [](QWidget& window) { return networkCard(window, true); },
                 QAccessible::Grouping,
                 u"network-status-card"_s,
                 {},
                 false,
                 false,
                 {u"Client "_s, u"  StaticText 出口 IP"_s, u"  StaticText 203.0.113.10"_s, u"  Button network.copy"_s}},
        KindCase{"groupWithoutKey",
                 [](QWidget& window) { return networkCard(window, false); },
                 QAccessible::Grouping,
                 {},
                 {},
                 false,
                 false,
                 {u"Client "_s, u"  StaticText 出口 IP"_s, u"  StaticText 203.0.113.10"_s, u"  Button network.copy"_s}},
        KindCase{"rowWithTexts",
                 [](QWidget& window) -> QWidget* {
                   // Title and value are two texts of one control, so they come out as one
                   // description with a line break between them and the walk is empty.
                   auto* row = new CompactActionRow(
                       AppIcons::language, u"语言"_s, u"跟随系统"_s, [] {}, AppIcons::chevronRight, &window);
                   setAutomationKey(*row, u"accountHub.language");
                   return row;
                 },
                 QAccessible::PushButton,
                 u"accountHub.language"_s,
                 u"语言\n跟随系统"_s,
                 true,
                 false,
                 {}},
        KindCase{"inertRow",
                 [](QWidget& window) -> QWidget* {
                   // The empty action makes the row unavailable: disabled and out of the focus
                   // order, yet with its texts still readable.
                   auto* row = new CompactActionRow(AppIcons::language, u"邀请好友"_s, u"加载中…"_s, {},
                                                    AppIcons::chevronRight, &window);
                   setAutomationKey(*row, u"accountHub.invite"_s);
                   return row;
                 },
                 QAccessible::PushButton,
                 u"accountHub.invite"_s,
                 u"邀请好友\n加载中…"_s,
                 false,
                 true,
                 {}},
        // The card reads its texts; the button inside it, reached through the plain
        // containers, stays a node with its own text.
        KindCase{"cardWithANestedButton",
                 [](QWidget& window) -> QWidget* {
                   auto* copy = new VariantButton(
                       u"复制"_s, "text", [] {}, AppIcons::contentCopy);
                   setAutomationKey(*copy, u"accountHub.copyUserId");
                   // An extra plain container between card and button. It must not appear in the
                   // walk, and the ID text inside it must still reach the card's description.
                   auto* strip = column(nullptr, {new ElidedLabel(u"ID usr_8f3a"_s, AppTextStyle::bodySmall), copy});
                   auto* card = new GlassCard(
                       GlassCard::Kind::control,
                       column(nullptr, {new ElidedLabel(u"Alice Chen"_s, AppTextStyle::titleMedium), strip}),
                       GlassCard::kDefaultPadding, &window);
                   // The action is what makes the card focusable and enabled in the expected
                   // values.
                   card->setAction([] {});
                   setAutomationKey(*card, u"accountHub.user");
                   return card;
                 },
                 QAccessible::PushButton,
                 u"accountHub.user"_s,
                 u"Alice Chen\nID usr_8f3a"_s,
                 true,
                 false,
                 {u"Button accountHub.copyUserId"_s}},
        KindCase{"buttonWithAnIconAndALabel",
                 [](QWidget& window) -> QWidget* {
                   auto* button = new PrimaryActionButton(
                       u"登录"_s, [] {}, AppIcons::login, &window);
                   setAutomationKey(*button, u"login-submit-button");
                   return button;
                 },
                 QAccessible::PushButton,
                 u"login-submit-button"_s,
                 u"登录"_s,
                 true,
                 false,
                 {}},
        KindCase{"iconButton",
                 [](QWidget& window) -> QWidget* {
                   auto* dismiss = new IconButton(AppIcons::close, u"关闭提示"_s, &window);
                   dismiss->setAction([] {});
                   setAutomationKey(*dismiss, u"homeNotice.dismiss");
                   return dismiss;
                 },
                 QAccessible::PushButton,
                 u"homeNotice.dismiss"_s,
                 u"关闭提示"_s,
                 true,
                 false,
                 {}},
        KindCase{"buttonWithoutAKey",
                 [](QWidget& window) -> QWidget* {
                   // With no key the label is the name, and the description stays empty so that
                   // the same words are not read twice.
                   return new VariantButton(
                       u"去登录"_s, "text", [] {}, std::nullopt, &window);
                 },
                 QAccessible::PushButton,
                 u"去登录"_s,
                 {},
                 true,
                 false,
                 {}},
        KindCase{"fieldWithItsLabel",
                 [](QWidget& window) -> QWidget* {
                   auto* field = new FormTextField(u"团队名称"_s, {}, &window);
                   setAutomationKey(field->input(), u"teamSelection.name");
                   field->input().setAccessibleDescription(u"团队名称"_s);
                   // The node under test belongs to the inner input, not to the field around it,
                   // so that is what is returned.
                   return &field->input();
                 },
                 QAccessible::EditableText,
                 u"teamSelection.name"_s,
                 u"团队名称"_s,
                 true,
                 false,
                 {}},
        KindCase{"keyedText",
                 [](QWidget& window) -> QWidget* {
                   auto* name = new ElidedLabel(u"Alice Chen"_s, AppTextStyle::titleMedium, &window);
                   // A key on static text must not replace its name: a reader would otherwise hear
                   // the key in place of the words.
                   setAutomationKey(*name, u"accountHub.name");
                   return name;
                 },
                 QAccessible::StaticText,
                 u"Alice Chen"_s,
                 {},
                 false,
                 false,
                 {}},
        KindCase{"keyedToolkitLabel",
                 [](QWidget& window) -> QWidget* {
                   auto* label = new PlainLabel(u"Alice Chen"_s, AppTextStyle::titleMedium, &window);
                   setAutomationKey(*label, u"accountHub.name");
                   return label;
                 },
                 QAccessible::StaticText,
                 u"Alice Chen"_s,
                 {},
                 false,
                 false,
                 {}},
        KindCase{"keyedToolkitButton",
                 [](QWidget& window) -> QWidget* {
                   // A plain Qt button with nothing of the kit's own painting follows the same
                   // rule: the key as name, its text as description.
                   auto* forgot = new QPushButton(u"忘记密码？"_s, &window);
                   setAutomationKey(*forgot, u"login-forgot-password-button");
                   return forgot;
                 },
                 QAccessible::Button,
                 u"login-forgot-password-button"_s,
                 u"忘记密码？"_s,
                 true,
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessibleSemanticsTest, ScopeTabsArePageTabsWithTheCurrentOneChecked) {
  ScopeTabBar bar({{QStringLiteral("国内"), QStringLiteral("loc-scope-domestic")},
                   {QStringLiteral("国际"), QStringLiteral("loc-scope-international")}},
                  0);
  const RecordedEvents events;
  // Both nodes are fetched once and read again after the switch, so the checks also show that
  // state is worked out when asked for.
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
  // The newly chosen tab announces its change exactly once, though two tabs changed state.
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
  // Being checked follows the selected look alone: going on to review clears it again.
  tile.setLook(SelectableTile::Look::review);
  EXPECT_FALSE(node.state().checked);
}

// Both buttons draw their content themselves, so there is no label inside to read from. The text
// has to come from the button's own label or, for an icon, its tool tip, and it moves to the
// description when a key is set.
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

// The dialog takes its title as its name, and its button follows the rule for keyed controls. The
// order test then walks the whole tree, because a right name on each node says nothing about the
// order they are heard in.
TEST(AccessibleSemanticsTest, ADialogIsNamedByItsTitleAndItsButtonsByTheirKeys) {
  AppDialogBox box(QStringLiteral("确认选择"), QStringLiteral("该线路正在维护。"),
                   {{QStringLiteral("继续"), true, "filled", std::nullopt, QStringLiteral("nodeWarning.continue")}});
  EXPECT_EQ(nodeOf(box).role(), QAccessible::Dialog);
  EXPECT_EQ(nodeOf(box).text(QAccessible::Name), QStringLiteral("确认选择"));
  ASSERT_NE(box.button(0), nullptr);
  EXPECT_EQ(nodeOf(*box.button(0)).text(QAccessible::Name), QStringLiteral("nodeWarning.continue"));
  EXPECT_EQ(nodeOf(*box.button(0)).text(QAccessible::Description), QStringLiteral("继续"));
  // Read in the order shown: the title, the message, the buttons.
  QStringList order;
  for (const testing::AccessibleNode& node : testing::accessibleNodes(box)) {
    // Depth 0 is the dialog itself, which bears the title as its name; counting it would list the
    // title twice.
    if (node.depth > 0 && !node.name.isEmpty()) order.append(node.name);
  }
  EXPECT_EQ(order, (QStringList{u"确认选择"_s, u"该线路正在维护。"_s, u"nodeWarning.continue"_s}));
}

TEST(AccessibleSemanticsTest, ATextFieldIsLabelledByItsLabelAndKeepsItsKey) {
  FormTextField field(QStringLiteral("邮箱"));
  QAccessibleInterface& node = nodeOf(field.input());
  EXPECT_EQ(node.role(), QAccessible::EditableText);
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("邮箱"));
  setAutomationKey(field.input(), u"login-email");
  // The label changes after the key has taken the name: the name must stay the key, and the new
  // wording must be found through the label relation instead.
  field.setLabel(QStringLiteral("Email"));
  EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("login-email"));
  const auto labelled = node.relations(QAccessible::Label);
  // Stops the test here when there is no relation, as front() needs one.
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled.front().first->text(QAccessible::Name), QStringLiteral("Email"));
}

// Paints a text and tells readers nothing of it.
class SilentPaintedText final : public QWidget {
 protected:
  // The words exist only as pixels: no accessible name is set and there is no child label, so a
  // check has to watch the painting to know of them.
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("已连接"));
  }
};

TEST(AccessibilityTreeCheckTest, FindsAPaintedTextOrAFocusableControlReadersCannotReach) {
  QWidget window;
  window.resize(400, 200);
  auto* layout = new QHBoxLayout(&window);
  // The sound one of the three: cut off on screen, but whole in the tree, so it must count as a
  // drawn text and raise no fault.
  auto* elided =
      new ElidedLabel(QStringLiteral("一条很长很长的线路名称，在窄处被省略号截断"), AppTextStyle::bodyMedium);
  elided->setMaxLines(1);
  elided->setFixedWidth(80);
  layout->addWidget(elided);
  auto* silent = new SilentPaintedText;
  silent->setMinimumSize(80, 40);
  layout->addWidget(silent);
  // Has an action, and so takes the focus, but has neither key nor text: one widget that breaks
  // two rules.
  auto* unnamed = new Tappable;
  unnamed->setAction([] {});
  unnamed->setMinimumSize(40, 40);
  layout->addWidget(unnamed);
  window.show();
  ASSERT_TRUE(elided->isElided());

  const testing::TreeReport report = testing::checkAccessibilityTree(window);
  // The two drawn texts are the elided label and the painted one. The three faults are the painted
  // text, then the nameless tappable reported once as a button and once as a focusable node.
  EXPECT_EQ(report.drawnTexts, 2);
  ASSERT_EQ(report.faults.size(), 3) << report.faults.join(u'\n').toStdString();
  EXPECT_TRUE(report.faults[0].contains(QStringLiteral("已连接")));
  EXPECT_TRUE(report.faults[1].startsWith(QStringLiteral("button without a name")));
  EXPECT_TRUE(report.faults[2].startsWith(QStringLiteral("focusable node without a name")));

  // Hiding the painted text and giving the tappable a key removes all three faults, which shows
  // that they came from these two widgets.
  silent->hide();
  setAutomationKey(*unnamed, u"connect-button");
  EXPECT_TRUE(testing::checkAccessibilityTree(window).faults.isEmpty());
}

// A painted control that takes neither a tap nor the focus.
class PaintedButton final : public QWidget, public AccessibleSemantics {
 public:
  // It has a role and a name, so the one thing left to find wrong is that a reader can do nothing
  // with it.
  PaintedButton() : AccessibleSemantics(*this, QAccessible::PushButton) { setMinimumSize(40, 40); }
  QString accessibleText() const override { return QStringLiteral("连接"); }
};

// Lists its grandchild as its child, which names its own parent.
class SkipsAContainer final : public QWidget {
 public:
  // The button's parent is a plain widget in between, and that one belongs to this, so deleting
  // this widget frees both.
  SkipsAContainer() : grandchild(new QPushButton(QStringLiteral("断开"), new QWidget(this))) {}
  QPushButton* grandchild;
};

// Leaves the container out of the tree: child() and indexOfChild() agree with each other, while
// the button's own interface still names the container as its parent. That leaves a single
// mismatch for the check to find.
class SkippingInterface final : public QAccessibleWidget {
 public:
  explicit SkippingInterface(SkipsAContainer* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(static_cast<SkipsAContainer*>(widget())->grandchild)
                      : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == static_cast<SkipsAContainer*>(widget())->grandchild ? 0 : -1;
  }
};

// Null for other objects tells Qt to go on to its other factories, so the rest of the window gets
// its usual interfaces.
QAccessibleInterface* skippingFactory(const QString& /*className*/, QObject* object) {
  auto* widget = dynamic_cast<SkipsAContainer*>(object);
  return widget ? new SkippingInterface(widget) : nullptr;
}

// A window to build and the start of each fault expected from it; an empty list means that the
// tree must pass.
struct TreeFaultCase {
  const char* name;
  std::function<void(QWidget& window)> build;
  QStringList faults;  // how each fault found starts, in order
};

void PrintTo(const TreeFaultCase& faultCase, std::ostream* out) { *out << faultCase.name; }

class TreeFaultTest : public ::testing::TestWithParam<TreeFaultCase> {};

TEST_P(TreeFaultTest, TheTreeCheckFindsTheFault) {
  // Installed before anything is built, because Qt caches the first interface it makes for an
  // object and would not ask the factory again.
  QAccessible::installFactory(&skippingFactory);
  QWidget window;
  window.resize(400, 300);
  new QVBoxLayout(&window);
  GetParam().build(window);
  window.show();
  const QStringList faults = testing::checkAccessibilityTree(window).faults;
  // Removed before the first ASSERT, which returns from the test when it fails and would leave the
  // factory in place for later tests.
  QAccessible::removeFactory(&skippingFactory);
  // The counts have to match before the loop may index both lists; on a mismatch the faults found
  // are printed.
  ASSERT_EQ(faults.size(), GetParam().faults.size()) << faults.join(u'\n').toStdString();
  for (qsizetype i = 0; i < faults.size(); ++i) {
    EXPECT_TRUE(faults[i].startsWith(GetParam().faults[i])) << faults[i].toStdString();
  }
}

// Apart from one sound tree, a row breaks the tree in one particular way and names what must be
// reported, so a check that stops seeing a fault, or starts seeing extra ones, fails by the row's
// name.
INSTANTIATE_TEST_SUITE_P(
    Faults, TreeFaultTest,
    ::testing::Values(TreeFaultCase{"aControlThatDoesNothing",
                                    [](QWidget& window) { window.layout()->addWidget(new PaintedButton); },
                                    {u"control that does nothing"_s}},
                      TreeFaultCase{"anUnavailableControlIsSound",
                                    [](QWidget& window) {
                                      // The button of the row above, but disabled: an unavailable
                                      // control may offer nothing to do.
                                      auto* button = new PaintedButton;
                                      button->setEnabled(false);
                                      window.layout()->addWidget(button);
                                    },
                                    {}},
                      TreeFaultCase{"aNameJoinedFromTheTextsInside",
                                    [](QWidget& window) {
                                      auto* card = new Tappable;
                                      card->setAction([] {});
                                      // The name repeats both labels inside, joined by a line
                                      // break, and so is reported as built from 2 texts.
                                      card->setAccessibleName(u"东京 01\n日本"_s);
                                      auto* texts = new QHBoxLayout(card);
                                      texts->addWidget(new ElidedLabel(u"东京 01"_s, AppTextStyle::titleMedium));
                                      texts->addWidget(new ElidedLabel(u"日本"_s, AppTextStyle::bodySmall));
                                      window.layout()->addWidget(card);
                                    },
                                    {u"control named by 2 texts inside it"_s}},
                      TreeFaultCase{"aTextReadTwice",
                                    [](QWidget& window) {
                                      auto* button = new QPushButton(u"连接"_s);
                                      button->setMinimumSize(120, 40);
                                      // The label inside repeats the button's own text and is a
                                      // node as well, so the word would be heard from both.
                                      new QLabel(u"连接"_s, button);
                                      window.layout()->addWidget(button);
                                    },
                                    {u"text read twice: \"连接\""_s}},
                      TreeFaultCase{"aHeadingHeardAfterWhatItHeads",
                                    [](QWidget& window) {
                                      // The body becomes a child of the window first, and the
                                      // heading follows when the layout takes it in, so the tree
                                      // lists the body before the heading. The layout places them
                                      // the other way round, with the heading on top.
                                      auto* body = new ElidedLabel(u"正文"_s, AppTextStyle::bodyMedium, &window);
                                      auto* heading = new ElidedLabel(u"标题"_s, AppTextStyle::titleLarge);
                                      window.layout()->addWidget(heading);
                                      window.layout()->addWidget(body);
                                    },
                                    {u"read after what it stands over"_s}},
                      TreeFaultCase{"aToolkitLabelInAKitControl",
                                    [](QWidget& window) {
                                      // The row is a kit control, and the text inside it is a
                                      // QLabel kind and not one of the kit's own labels; that
                                      // pairing is what must be reported.
                                      auto* row = new Tappable;
                                      row->setAction([] {});
                                      setAutomationKey(*row, u"appLanguage.en");
                                      (new QHBoxLayout(row))->addWidget(new PlainLabel(u"English"_s));
                                      window.layout()->addWidget(row);
                                    },
                                    {u"toolkit label \"English\" read by a control"_s}},
                      TreeFaultCase{
                          "aStaticTextNamedByItsKey",
                          [](QWidget& window) {
                            auto* name = new QLabel(u"Alice Chen"_s);
                            name->setObjectName(u"accountHub.name"_s);
                            // Overriding the name does two kinds of harm, hence two faults: the
                            // words on screen are missing from the tree, and the key is read out
                            // in their place.
                            name->setAccessibleName(u"accountHub.name"_s);
                            window.layout()->addWidget(name);
                          },
                          {u"drawn text not in the tree: \"Alice Chen\""_s, u"static text named by its key"_s}},
                      TreeFaultCase{"aChildNamingAnotherParent",
                                    [](QWidget& window) { window.layout()->addWidget(new SkipsAContainer); },
                                    {u"child 0 of"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisvale
