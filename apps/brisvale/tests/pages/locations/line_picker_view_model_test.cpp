/*
 * Builds the line picker's view from sample lists and checks tabs, sections, cards and warnings in
 * both languages. `pickerInput` combines a list with the selection, the connection and the
 * operator flag, and `buildLinePickerView` turns that into tabs of rows. Helpers then read the
 * rows by key, which keeps order and presence apart from the texts. Tabs are reached by index: 0
 * China, 1 international, 2 testing, 3 maintenance, the last two for operators only.
 */
#include "pages/locations/line_picker_view_model.h"

#include <gtest/gtest.h>

#include "locations_test_support.h"
#include "qt_printers.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using testing::allCardKeys;
using testing::basicLines;
using testing::cardKeys;
using testing::findCard;
using testing::pickerInput;
using testing::pickerLines;
using testing::sectionKeys;

// These live at namespace scope because the parameter tables below store their addresses, which
// must stay valid until the tests run.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// Puts the prefix before each id, so "sg-01" becomes "node-card-sg-01". The order is kept, and
// comparisons therefore check the order of the cards too.
QStringList keys(std::initializer_list<const char*> ids, const char* prefix = "node-card-") {
  QStringList out;
  for (const char* id : ids) out.append(QString::fromLatin1(prefix) + QString::fromLatin1(id));
  return out;
}

QStringList tabKeys(const LinePickerView& view) {
  QStringList out;
  for (const LinePickerTab& tab : view.tabs) out.append(tab.key);
  return out;
}

TEST(LinePickerViewModelTest, OperatorsAloneSeeTheTestAndMaintenanceTabs) {
  // The defaults stand for an ordinary user with no line selected and no connection.
  const LinePickerView user = buildLinePickerView(kZh, pickerInput(pickerLines()));
  EXPECT_EQ(tabKeys(user), (QStringList{"node-tab-china", "node-tab-international"}));
  EXPECT_FALSE(user.scrollingTabs);
  EXPECT_FALSE(allCardKeys(user).contains(u"node-card-sg-01"));  // testing
  EXPECT_FALSE(allCardKeys(user).contains(u"node-card-de-01"));  // maintenance

  // After the list come the selected id, whether it is connected, and whether the user is an
  // operator.
  const LinePickerView ops = buildLinePickerView(kEn, pickerInput(pickerLines(), nullptr, false, true));
  EXPECT_EQ(tabKeys(ops),
            (QStringList{"node-tab-china", "node-tab-international", "node-tab-testing", "node-tab-unavailable"}));
  EXPECT_TRUE(ops.scrollingTabs);
  EXPECT_EQ(ops.tabs[2].label, u"Test lines");
  EXPECT_EQ(ops.tabs[3].label, u"Maint.");
  EXPECT_EQ(cardKeys(ops.tabs[2]), keys({"sg-01"}));
  // A public entry that cannot be chosen now is both in its public tab and under maintenance.
  EXPECT_EQ(cardKeys(ops.tabs[3]), keys({"de-01", "kr-01"}));
  // Being listed under maintenance does not take the entry out of its public tab, so an operator
  // finds kr-01 in both.
  EXPECT_TRUE(cardKeys(ops.tabs[1]).contains(u"node-card-kr-01"));
}

struct SectionCase {
  const AppLocalizations* l10n;
  QStringList titles;
};

class ChinaSectionsTest : public ::testing::TestWithParam<SectionCase> {};

// Shanghai and Shenzhen have fixed places at the ends, and the regions between them are sorted by
// key: "beijing" before "guang-zhou".
TEST_P(ChinaSectionsTest, ShanghaiFirstShenzhenLastTheRestByKey) {
  const LinePickerView view = buildLinePickerView(*GetParam().l10n, pickerInput(pickerLines(), "cn-sh-02"));
  const LinePickerTab& china = view.tabs[0];
  EXPECT_EQ(sectionKeys(china), keys({"shanghai", "beijing", "guang-zhou", "shenzhen"}, "node-region-"));
  QStringList titles;
  // A tab's rows are one flat list in which section headings and cards alternate by kind, so the
  // headings have to be filtered out.
  for (const LinePickerRow& row : china.rows) {
    if (row.kind == LinePickerRow::Kind::section) titles.append(row.sectionTitle);
  }
  EXPECT_EQ(titles, GetParam().titles);
  // The selected entry leads its section.
  ASSERT_GE(china.rows.size(), 3);
  // Row 0 is the Shanghai heading, so rows 1 and 2 are its first two cards. The selection moves
  // cn-sh-02 ahead of cn-sh-01.
  EXPECT_EQ(china.rows[1].card.key, u"node-card-cn-sh-02");
  EXPECT_EQ(china.rows[2].card.key, u"node-card-cn-sh-01");
}

INSTANTIATE_TEST_SUITE_P(Languages, ChinaSectionsTest,
                         ::testing::Values(SectionCase{&kZh,
                                                       {QString::fromUtf8("上海"), QString::fromUtf8("北京"),
                                                        QString::fromUtf8("广州"), QString::fromUtf8("深圳")}},
                                           // The backend's region names stand as they are in English too.
                                           SectionCase{&kEn,
                                                       {QString::fromUtf8("上海"), QString::fromUtf8("北京"),
                                                        QString::fromUtf8("广州"), QString::fromUtf8("深圳")}}));

TEST(LinePickerViewModelTest, EmptyTabsShowTheirTexts) {
  // An empty list still gives an operator all four tabs, each without rows and with its own text.
  const LinePickerView zh =
      buildLinePickerView(kZh, pickerInput(testing::loadOfLines(platform::Json::array()), nullptr, false, true));
  QStringList texts;
  for (const LinePickerTab& tab : zh.tabs) {
    EXPECT_TRUE(tab.rows.isEmpty());
    texts.append(tab.emptyText);
  }
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("暂无中国大陆线路"), QString::fromUtf8("暂无国际线路"),
                                QString::fromUtf8("暂无测试线路"), QString::fromUtf8("暂无维护线路")}));
  const LinePickerView en = buildLinePickerView(kEn, pickerInput(testing::loadOfLines(platform::Json::array())));
  EXPECT_EQ(en.tabs[0].emptyText, u"No locations in China yet");
  EXPECT_EQ(en.tabs[1].emptyText, u"No international locations yet");
}

struct CardCase {
  const char* name;
  const char* node;
  int tab;  // with operator tabs
  // Null means that no line is selected.
  const char* selected;
  bool connected;
  const char* actionZh;
  const char* actionEn;
  // No value means that the card has no outline, which is checked as strictly as a wrong colour.
  std::optional<QRgb> outline;
  QRgb actionColour;
  bool selectable;
};

class CardStateTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardStateTest, ActionWordOutlineAndTap) {
  const CardCase& c = GetParam();
  const QString key = QStringLiteral("node-card-") + QString::fromLatin1(c.node);
  // Both pointers are cast to the base type because the braced list needs a single element type.
  for (const AppLocalizations* l10n :
       {static_cast<const AppLocalizations*>(&kZh), static_cast<const AppLocalizations*>(&kEn)}) {
    const LinePickerView view = buildLinePickerView(*l10n, pickerInput(pickerLines(), c.selected, c.connected, true));
    // The search covers only the tab named by the row, so a card that landed in another tab fails
    // the next check.
    const LineCardView* card = findCard(view.tabs[c.tab], key);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->action, QString::fromUtf8(isZh(*l10n) ? c.actionZh : c.actionEn));
    // The colour is reduced to its number inside an optional, so that a missing outline and a
    // wrong one are caught by the same comparison.
    EXPECT_EQ(card->outline ? std::optional<QRgb>(card->outline->rgba()) : std::nullopt, c.outline);
    EXPECT_EQ(card->actionColour.rgba(), c.actionColour);
    EXPECT_EQ(card->selectable, c.selectable);
  }
}

constexpr QRgb kAccent = AppThemeTokens::kAccent;
constexpr QRgb kMuted = AppThemeTokens::kMutedText;

// Selection decides the outline and the connection only the action: a connected card keeps the
// accent outline while its word turns green. The amber outline of a test line gives way to the
// accent once it is selected. Unavailable entries read alike in English, but in Chinese the public
// tab says "暂不可用" and the maintenance tab "不可用".
INSTANTIATE_TEST_SUITE_P(
    Cards, CardStateTest,
    ::testing::Values(
        CardCase{"idle", "hk-02", 1, nullptr, false, "选择", "Select", std::nullopt, kMuted, true},
        CardCase{"selected", "hk-02", 1, "hk-02", false, "已选择", "Selected", kAccent, kAccent, true},
        CardCase{"connected", "hk-02", 1, "hk-02", true, "已连接", "Connected", kAccent, AppThemeTokens::kGreen, true},
        CardCase{"otherThanConnected", "hk-01", 1, "hk-02", true, "选择", "Select", std::nullopt, kMuted, true},
        CardCase{"publicUnavailable", "kr-01", 1, nullptr, false, "暂不可用", "Unavailable", std::nullopt, kMuted,
                 false},
        CardCase{"maintenance", "de-01", 3, nullptr, false, "不可用", "Unavailable", std::nullopt, kMuted, false},
        CardCase{"testing", "sg-01", 2, nullptr, false, "选择", "Select", AppThemeTokens::kAmber, kMuted, true},
        CardCase{"testingSelected", "sg-01", 2, "sg-01", false, "已选择", "Selected", kAccent, kAccent, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinePickerViewModelTest, TagsAndTestingSummary) {
  const LinePickerView view = buildLinePickerView(kEn, pickerInput(pickerLines(), nullptr, false, true));
  const LineCardView* recommended = findCard(view.tabs[1], QStringLiteral("node-card-hk-01"));
  ASSERT_NE(recommended, nullptr);
  // The whole list is compared, so a further tag on the card would fail as well. The flag is false
  // for this tag and true for the test line's.
  EXPECT_EQ(recommended->tags, (QList<LineCardTag>{{QStringLiteral("Recommended"), false}}));
  const LineCardView* testing = findCard(view.tabs[2], QStringLiteral("node-card-sg-01"));
  ASSERT_NE(testing, nullptr);
  // The tag stays Chinese although the view is built in English.
  EXPECT_EQ(testing->tags, (QList<LineCardTag>{{QString::fromUtf8("内测"), true}}));
  EXPECT_EQ(testing->summaryColour.rgba(), AppThemeTokens::kAmber);
}

struct MetaCase {
  const char* name;
  const char* node;
  int tab;
  // An empty string in this or the next two fields skips that check, so a row can demand a text,
  // forbid one or do both.
  const char* containsZh;
  const char* containsEn;
  const char* absent;
};

class MetaLineTest : public ::testing::TestWithParam<MetaCase> {};

TEST_P(MetaLineTest, LatencyAndPort) {
  const MetaCase& c = GetParam();
  const QString key = QStringLiteral("node-card-") + QString::fromLatin1(c.node);
  for (const AppLocalizations* l10n :
       {static_cast<const AppLocalizations*>(&kZh), static_cast<const AppLocalizations*>(&kEn)}) {
    const LinePickerView view = buildLinePickerView(*l10n, pickerInput(pickerLines(), nullptr, false, true));
    const LineCardView* card = findCard(view.tabs[c.tab], key);
    ASSERT_NE(card, nullptr);
    const char* expected = isZh(*l10n) ? c.containsZh : c.containsEn;
    // The card's line is printed on failure, since a bare `contains` would only report false.
    if (*expected) EXPECT_TRUE(card->meta.contains(QString::fromUtf8(expected))) << card->meta.toStdString();
    if (*c.absent) EXPECT_FALSE(card->meta.contains(QString::fromUtf8(c.absent))) << card->meta.toStdString();
  }
}

// The latency appears as whole milliseconds, and the unit is absent when the value is missing or
// not a number. The port shows on the two operator tabs but not on the international one, even
// though an operator is looking: hk-01 gives "Response 39 ms" without "端口".
INSTANTIATE_TEST_SUITE_P(
    Meta, MetaLineTest,
    ::testing::Values(MetaCase{"roundedLatency", "hk-01", 1, "响应 39ms", "Response 39 ms", "端口"},
                      MetaCase{"latencyNotANumber", "cn-gz-01", 0, "", "", "ms"},
                      MetaCase{"noLatency", "hk-02", 1, "", "", "ms"},
                      MetaCase{"portOnTheMaintenanceTab", "de-01", 3, "端口 51820", "端口 51820", ""},
                      MetaCase{"portOnTheTestTab", "sg-01", 2, "端口 51820", "端口 51820", "ms"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinePickerViewModelTest, BasicPickerOverThePlainNodeList) {
  const LinePickerView view = buildLinePickerView(kZh, pickerInput(basicLines(), nullptr, false, true));
  EXPECT_TRUE(view.basic);
  EXPECT_EQ(view.notice, QString::fromUtf8("详情暂不可用，已显示基础列表。"));
  ASSERT_EQ(view.tabs.size(), 4);
  // Tabs of the basic picker have no keys, so they can only be told apart by position.
  for (const LinePickerTab& tab : view.tabs) EXPECT_TRUE(tab.key.isEmpty());
  // Domestic by tag only; the recommended node first.
  EXPECT_EQ(cardKeys(view.tabs[0]), keys({"sh", "bj"}));
  // cn-plain lands among the international lines in spite of its id, because only the tag makes a
  // node domestic.
  EXPECT_EQ(cardKeys(view.tabs[1]), keys({"hk", "cn-plain", "jp"}));
  EXPECT_TRUE(view.tabs[2].rows.isEmpty());
  EXPECT_EQ(view.tabs[2].emptyText, QString::fromUtf8("暂无测试线路"));
  // Stops the test if the card is missing, because row 0 is read right after it.
  ASSERT_EQ(cardKeys(view.tabs[3]), keys({"de"}));
  const LineCardView& maintenance = view.tabs[3].rows[0].card;
  EXPECT_FALSE(maintenance.selectable);
  EXPECT_EQ(maintenance.summary, QString::fromUtf8("维护中 · 暂不可用"));
  // Unlike the full picker, the basic one shows no port on the maintenance tab.
  EXPECT_FALSE(maintenance.meta.contains(u"端口"));

  // With `false` the list brings no notice, while the last line of this test shows that the
  // default list does. Without the operator flag only two tabs remain.
  const LinePickerView quiet = buildLinePickerView(kEn, pickerInput(basicLines(false)));
  EXPECT_FALSE(quiet.notice.has_value());
  EXPECT_EQ(quiet.tabs.size(), 2);
  EXPECT_EQ(buildLinePickerView(kEn, pickerInput(basicLines())).notice, u"Details are limited. Showing a basic list.");
}

TEST(LinePickerViewModelTest, TheWarningIsAskedTrimmedAndBlankOnesAreNot) {
  const NodesLoadResult load = pickerLines();
  const std::optional<LineWarningTexts> busy = lineWarningFor(kEn, testing::pickerItem(load, QStringLiteral("kr-02")));
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(busy->title, u"Confirm location");
  // The markup characters belong to the message and must come through unchanged; only the blanks
  // around the text are removed.
  EXPECT_EQ(busy->message, u"<b>Busy</b>");
  EXPECT_EQ(busy->cancel, u"Cancel");
  EXPECT_EQ(busy->proceed, u"Continue");
  const std::optional<LineWarningTexts> zh = lineWarningFor(kZh, testing::pickerItem(load, QStringLiteral("kr-02")));
  ASSERT_TRUE(zh.has_value());
  EXPECT_EQ(zh->title, QString::fromUtf8("确认选择"));
  EXPECT_EQ(zh->proceed, QString::fromUtf8("继续"));
  // kr-03 has a warning made of blanks, which is empty after trimming and therefore counts as
  // none.
  EXPECT_FALSE(lineWarningFor(kEn, testing::pickerItem(load, QStringLiteral("kr-03"))).has_value());
  EXPECT_FALSE(lineWarningFor(kEn, testing::pickerItem(load, QStringLiteral("hk-01"))).has_value());
}

TEST(LinePickerViewModelTest, ALanguageChangeKeepsEveryRowInPlace) {
  // One input feeds both languages, so a difference between the two views can only come from the
  // localisation.
  const LinePickerInput input = pickerInput(pickerLines(), "hk-01", true, true);
  const LinePickerView zh = buildLinePickerView(kZh, input);
  const LinePickerView en = buildLinePickerView(kEn, input);
  // Asserted first, because the loop uses the same index for both tab lists.
  ASSERT_EQ(zh.tabs.size(), en.tabs.size());
  for (qsizetype i = 0; i < zh.tabs.size(); ++i) {
    // Keys do not contain translated text, so equal lists mean that the same cards stand in the
    // same order in both languages.
    EXPECT_EQ(cardKeys(zh.tabs[i]), cardKeys(en.tabs[i]));
    EXPECT_EQ(sectionKeys(zh.tabs[i]), sectionKeys(en.tabs[i]));
  }
}

}  // namespace
}  // namespace brisvale
