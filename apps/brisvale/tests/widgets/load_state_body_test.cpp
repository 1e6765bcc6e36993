// The load-state body: exactly one part visible per mode, the same content widgets across a
// reload, and the retry button running its action.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "widget_finder.h"
#include "widgets/load_state_body.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

// One body goes through the modes in turn. The draft typed beforehand is read at the end, which
// shows that changing the mode hides the content widget and does not replace it.
TEST(LoadStateBodyTest, OnePartPerModeAndTheContentKept) {
  auto* field = new QLineEdit;
  auto* empty = new QWidget;
  int retries = 0;
  LoadStateBody body(field, empty, QStringLiteral("重试"), [&retries] { ++retries; });
  body.resize(400, 300);
  body.show();
  field->setText(QStringLiteral("草稿"));
  // Content comes last so that it is seen returning after the other modes have hidden it.
  const struct {
    LoadBodyMode mode;
    bool content, empty, retry;
  } rows[] = {{LoadBodyMode::progress, false, false, false},
              {LoadBodyMode::error, false, false, true},
              {LoadBodyMode::empty, false, true, false},
              {LoadBodyMode::nothing, false, false, false},
              {LoadBodyMode::content, true, false, false}};
  for (const auto& row : rows) {
    body.setMode(row.mode, QStringLiteral("<b>失败</b>"));
    EXPECT_EQ(field->isVisible(), row.content);
    EXPECT_EQ(empty->isVisible(), row.empty);
    EXPECT_EQ(body.retryButton().isVisible(), row.retry);
    // The message is passed in every mode but must be exposed in error mode alone.
    EXPECT_EQ(body.errorText(), row.mode == LoadBodyMode::error ? QStringLiteral("<b>失败</b>") : QString());
  }
  EXPECT_EQ(body.content(), field);
  EXPECT_EQ(field->text(), QStringLiteral("草稿"));
  // The loop ended in content mode, where the retry button is hidden, so error mode is needed
  // again for the click.
  body.setMode(LoadBodyMode::error, QStringLiteral("x"));
  testing::click(testing::findByKey<VariantButton>(body, u"retryCard.retry"));
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(testing::labelsNotInPlainText(body), QStringList());
}

}  // namespace
}  // namespace brisvale
