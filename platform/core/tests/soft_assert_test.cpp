/*
 * Checks that a failed BRISVALE_ASSERT logs a critical message and then runs its action, while a
 * passing one does neither. The fixture routes Qt's messages through `capture` into a list, which
 * the tests count and read.
 */
#include "platform/core/soft_assert.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// A Qt message handler is a plain function pointer and carries no state, so `capture` reaches the
// running fixture's list through this global.
QStringList* gMessages = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gMessages && type == QtCriticalMsg) {
    gMessages->append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
  }
}

class CoreSoftAssertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages = &messages_;
    previous_ = qInstallMessageHandler(capture);
  }
  void TearDown() override {
    // The old handler goes back first, so `capture` is out of use before its list goes away with
    // the fixture.
    qInstallMessageHandler(previous_);
    gMessages = nullptr;
  }
  QStringList messages_;

 private:
  QtMessageHandler previous_ = nullptr;
};

int checkedIndex(int index, int size) {
  BRISVALE_ASSERT(index >= 0 && index < size, return -1);
  return index;
}

TEST_F(CoreSoftAssertTest, PassingConditionDoesNothing) {
  EXPECT_EQ(checkedIndex(1, 3), 1);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(CoreSoftAssertTest, FailingConditionLogsAndRunsAction) {
  EXPECT_EQ(checkedIndex(5, 3), -1);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(
      messages_[0].startsWith(u"brisvale.platform.core.assert: soft assertion failed: index >= 0 && index < size"))
      << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(u"soft_assert_test.cpp")) << messages_[0].toStdString();
}

TEST_F(CoreSoftAssertTest, ActionMayContinueOrBreakTheLoop) {
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    // i = 2 is skipped and i = 4 ends the loop, so 0, 1 and 3 are added and each failure logs
    // once.
    BRISVALE_ASSERT(i != 2, continue);
    BRISVALE_ASSERT(i != 4, break);
    sum += i;
  }
  EXPECT_EQ(sum, 0 + 1 + 3);
  EXPECT_EQ(messages_.size(), 2);
}

TEST_F(CoreSoftAssertTest, ConditionIsEvaluatedOnce) {
  int calls = 0;
  auto check = [&calls] { return ++calls > 0; };
  BRISVALE_ASSERT(check(), (void)0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
