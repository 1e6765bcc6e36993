#include "pages/locations/line_picker_actions.h"

namespace brisvale {

namespace {

class ChoosingMark final {
 public:
  explicit ChoosingMark(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
  ~ChoosingMark() { *flag_ = false; }
  ChoosingMark(const ChoosingMark&) = delete;
  ChoosingMark& operator=(const ChoosingMark&) = delete;

 private:
  std::shared_ptr<bool> flag_;
};

}  // namespace

LinePickerActions::LinePickerActions(LinePickerEnvironment& environment, bool basic)
    : env_(environment), basic_(basic) {}

QCoro::Task<void> LinePickerActions::choose(NodePickerItem item) {
  if (finished_ || *choosing_ || !item.attempt.selectable || !env_.isShown()) co_return;
  const ChoosingMark mark(choosing_);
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
