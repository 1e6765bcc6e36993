/*
 * Checks that the label shrinks its text to fit the width, and never enlarges it.
 */
#include "widgets/fit_text_label.h"

#include <gtest/gtest.h>

namespace brisvale {
namespace {

TEST(FitTextLabelTest, ALongTextIsScaledDownToTheWidthAndNeverUp) {
  FitTextLabel label(QStringLiteral("A rather long label for a small button"));
  label.resize(static_cast<int>(label.naturalWidth() / 2), label.sizeHint().height());
  // Half the natural width gives a scale of about 0.5; the tolerance covers the width cut to whole
  // pixels.
  EXPECT_NEAR(label.fittedScale(), 0.5, 0.02);
  label.resize(static_cast<int>(label.naturalWidth()) + 50, label.height());
  EXPECT_DOUBLE_EQ(label.fittedScale(), 1.0);
  // One line: a line break reads as a blank.
  label.setText(QStringLiteral("two\nlines"));
  EXPECT_EQ(label.text(), QStringLiteral("two lines"));
}

}  // namespace
}  // namespace brisvale
