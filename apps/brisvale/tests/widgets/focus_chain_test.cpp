/*
 * Checks that widgets added to a page after it was built take their visual place in the Tab order,
 * and that the keyboard check reports pages where they do not. Buttons carry their key as object
 * name, so an order can be compared as a list of names.
 */
#include "widgets/focus_chain.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "keyboard.h"
#include "qt_printers.h"
#include "widget_finder.h"

namespace brisvale {
namespace {

QPushButton* button(const char* key, QWidget* parent = nullptr) {
  auto* made = new QPushButton(QString::fromLatin1(key), parent);
  made->setObjectName(QString::fromLatin1(key));
  return made;
}

QStringList tabOrder(const QWidget& root) {
  QStringList keys;
  for (const QWidget* stop : testing::tabChain(root)) keys.append(stop->objectName());
  return keys;
}

// A column whose middle row is filled after the page was built, as a loaded list is.
class LateRowTest : public ::testing::Test {
 protected:
  // The row is still empty when "bottom" is made. Qt chains widgets in the order they are created,
  // so whatever is added to the row later starts out behind "bottom".
  LateRowTest() {
    auto* column = new QVBoxLayout(&page_);
    column->addWidget(button("top", &page_));
    row_ = new QWidget(&page_);
    new QHBoxLayout(row_);
    column->addWidget(row_);
    column->addWidget(button("bottom", &page_));
    page_.resize(400, 300);
    page_.show();
  }

  void fillRow(bool followLayout) {
    // Starts at the row itself, which already has its place between "top" and "bottom". Each
    // button then follows the one before: row, a, b, c.
    QWidget* after = row_;
    for (const char* key : {"a", "b", "c"}) {
      QPushButton* made = button(key, row_);
      row_->layout()->addWidget(made);
      // A child added to a parent already on screen is not visible at once, and a hidden button is
      // no Tab stop.
      made->show();
      if (followLayout) after = followInFocusChain(*after, *made);
    }
    // Places the buttons now, without waiting for the event loop; positions would otherwise still
    // be the old ones when the check runs.
    row_->layout()->activate();
    page_.layout()->activate();
  }

  QWidget page_;
  QWidget* row_ = nullptr;
};

TEST_F(LateRowTest, RowsBuiltLaterFollowTheirPlaceInTheTabOrder) {
  fillRow(true);
  EXPECT_EQ(tabOrder(page_), (QStringList{"top", "a", "b", "c", "bottom"}));
  EXPECT_TRUE(testing::keyboardFaults(page_).isEmpty()) << testing::keyboardFaults(page_).join(u'\n').toStdString();
}

// The counterpart of the test above: without the chaining step the check must find a fault, or its
// silence there would prove nothing.
TEST_F(LateRowTest, TheKeyboardCheckFindsARowTabReachesLast) {
  fillRow(false);
  EXPECT_EQ(tabOrder(page_), (QStringList{"top", "bottom", "a", "b", "c"}));
  const QStringList faults = testing::keyboardFaults(page_);
  ASSERT_FALSE(faults.isEmpty());
  EXPECT_TRUE(faults.front().startsWith(QStringLiteral("Tab goes from bottom"))) << faults.front().toStdString();
}

TEST(KeyboardFaultsTest, AFieldTabSkipsIsFound) {
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* field = new QLineEdit(&page);
  field->setObjectName(QStringLiteral("skipped-field"));
  // Takes focus by a click but not by Tab.
  field->setFocusPolicy(Qt::ClickFocus);
  column->addWidget(field);
  column->addWidget(button("submit", &page));
  page.show();
  const QStringList faults = testing::keyboardFaults(page);
  ASSERT_FALSE(faults.isEmpty());
  EXPECT_EQ(faults.front(), QStringLiteral("a pointer action Tab does not reach: skipped-field"));
}

}  // namespace
}  // namespace brisvale
