/*
 * Checks that an automation key is kept as both names of a widget, and that the finder accepts a
 * single match.
 */
#include "widgets/automation_key.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "widget_finder.h"

namespace brisvale {
namespace {

TEST(AutomationKeyTest, TheKeyIsTheObjectNameAndTheAccessibleName) {
  QPushButton button(QStringLiteral("连接"));
  setAutomationKey(button, u"connect-button");
  EXPECT_EQ(button.objectName(), QStringLiteral("connect-button"));
  EXPECT_EQ(button.accessibleName(), QStringLiteral("connect-button"));
  EXPECT_EQ(automationKey(button), QStringLiteral("connect-button"));
}

TEST(AutomationKeyTest, FindByKeyWantsExactlyOneWidgetUnderTheRoot) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* card = new QWidget;
  auto* inCard = new QPushButton(card);
  auto* power = new QPushButton;
  setAutomationKey(*inCard, u"force-disconnect-button");
  // The key is given twice on purpose: it is unique under the card, but the root holds both
  // buttons.
  setAutomationKey(*power, u"force-disconnect-button");
  layout->addWidget(card);
  layout->addWidget(power);

  EXPECT_EQ(testing::findByKey<QPushButton>(*card, u"force-disconnect-button"), inCard);
  // These lines pass when the finder reports one non-fatal failure with the given text, so a
  // duplicate key is an error just like an absent one.
  EXPECT_NONFATAL_FAILURE(testing::findByKey(root, u"force-disconnect-button"), "found 2");
  EXPECT_NONFATAL_FAILURE(testing::findByKey(root, u"switch-node-button"), "found 0");
}

}  // namespace
}  // namespace brisvale
