/*
 * Takes one picked line through its checks, an optional warning dialog and the log, then ends the
 * picker's route.
 */
#include "pages/locations/line_picker_actions.h"

#include "widgets/running_mark.h"

namespace brisvale {

LinePickerActions::LinePickerActions(LinePickerEnvironment& environment, bool basic)
    : env_(environment), basic_(basic) {}

QCoro::Task<void> LinePickerActions::choose(NodePickerItem item) {
  if (finished_ || *choosing_ || !item.attempt.selectable || !env_.isShown()) co_return;
  const RunningMark mark(choosing_);
  // Taken before the await: the dialog can outlive this object, so the token is tested first on
  // resuming, before env_ is touched.
  const auto alive = lifetime_.token();
  if (!basic_) {
    if (const std::optional<LineWarningTexts> warning = lineWarningFor(*env_.l10n(), item)) {
      QCoro::Task<bool> asked = env_.confirmWarning(*warning);
      const bool proceed = co_await std::move(asked);
      if (!alive || !env_.isShown() || !proceed) co_return;
    }
    if (finished_) co_return;
    env_.logSelection(item);
  }
  finished_ = true;
  env_.finish(item.node);
}

}  // namespace brisvale
