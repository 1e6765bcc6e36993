/*
 * Checks that the section stays hidden, in the initial state as well as in a failed one with
 * diagnostics, and so leaves the layout around it unchanged.
 */
#include "widgets/candidate_fallback_detail_section.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "widgets/plain_label.h"

namespace brisvale {
namespace {

// Between two labels the section leaves them exactly one spacing apart: no size, no gap.
TEST(CandidateFallbackDetailSectionTest, AnyStateOfThisSystemTakesNoSpace) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  layout->setSpacing(10);
  auto* above = new PlainLabel(QStringLiteral("above"));
  auto* section = new CandidateFallbackDetailSection(VpnUiState::initial());
  auto* below = new PlainLabel(QStringLiteral("below"));
  layout->addWidget(above);
  layout->addWidget(section);
  layout->addWidget(below);
  layout->addStretch(1);
  host.resize(300, 300);
  host.show();
  EXPECT_FALSE(section->isVisible());
  // bottom() is the last row inside a rectangle, hence the extra 1: a label ending at 19 and one
  // starting at 30 are 30 - 19 - 1 = 10 apart.
  EXPECT_EQ(below->geometry().top() - above->geometry().bottom() - 1, 10);

  VpnUiStatePatch patch;
  patch.phase = VpnConnectionPhase::failed;
  patch.fallbackDiagnostics = CandidateFallbackSessionDiagnostics{};
  section->setState(VpnUiState::initial().copyWith(patch));
  // The diagnostics are kept and can be queried, even though they are not drawn.
  EXPECT_TRUE(section->hasDiagnostics());
  EXPECT_FALSE(section->isVisible()) << "diagnostics have no rendering";
}

}  // namespace
}  // namespace brisvale
