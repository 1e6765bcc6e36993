#include "widgets/candidate_fallback_detail_section.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFallbackSection, "brisvale.widgets.fallback_section", QtWarningMsg)

namespace brisvale {

CandidateFallbackDetailSection::CandidateFallbackDetailSection(const VpnUiState& state, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("candidateFallbackDetailSection"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setState(state);
}

void CandidateFallbackDetailSection::setState(const VpnUiState& state) {
  hasDiagnostics_ = state.fallbackDiagnostics.has_value();
  if (hasDiagnostics_) {
    qCDebug(lcFallbackSection) << "fallback diagnostics have no rendering; the section stays empty";
  }
  // Hidden: no size and no spacing in the layout around it.
  setVisible(false);
}

}  // namespace brisvale
