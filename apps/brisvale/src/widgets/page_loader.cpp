/*
 * Numbers a screen's loads so that only the newest counts: after two begin() calls, the ticket
 * with generation 1 fails and 2 can pass.
 */
#include "widgets/page_loader.h"

#include <QPointer>
#include <QWidget>

#include "widgets/shown_guard.h"

namespace brisvale {

ShownGuardFactory shownGuardsOf(const QWidget* screen) {
  return [guarded = QPointer<const QWidget>(screen)]() -> std::function<bool()> {
    const ShownGuard shown(guarded.data());
    return [shown] { return shown.isShown(); };
  };
}

// alive_ must be tested first: loads_ may dangle once its owner is gone.
bool LoadTicket::counts() const { return alive_ && shown_() && generation_ == loads_->generation_; }

LoadTicket LatestLoads::begin() { return LoadTicket(this, lifetime_.token(), shownGuards_(), ++generation_); }

}  // namespace brisvale
