/*
 * Clicks the four buttons of the line issue panel by their keys and checks that each runs the
 * callback given for it, then checks the English texts.
 */
#include "pages/home/runtime_line_issue_panel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "widget_finder.h"

namespace brisvale {
namespace {

TEST(RuntimeLineIssuePanelTest, FourButtonsFourActions) {
  QStringList runs;
  // The inner lambda holds the name as a bare pointer, which works because the names are string
  // literals and outlive the panel.
  auto record = [&runs](const char* name) { return [&runs, name] { runs.append(QString::fromLatin1(name)); }; };
  RuntimeLineIssuePanel panel(
      RuntimeLineIssueActions{record("reconnect"), record("switchLine"), record("disconnect"), record("about")});
  panel.setTexts(runtimeLineIssueTexts(AppLocalizationsEn()));
  panel.resize(480, 400);
  panel.show();
  for (const char* key :
       {"lineIssue.reconnect", "lineIssue.switchLine", "lineIssue.disconnect", "lineIssue.aboutProtection"}) {
    testing::click(testing::findByKey(panel, QString::fromLatin1(key)));
  }
  EXPECT_EQ(runs, (QStringList{"reconnect", "switchLine", "disconnect", "about"}));
  EXPECT_NE(testing::findByText(panel, QStringLiteral("About kill-switch protection")), nullptr);
  EXPECT_EQ(panel.texts().title, QStringLiteral("Line issue"));
}

}  // namespace
}  // namespace brisvale
