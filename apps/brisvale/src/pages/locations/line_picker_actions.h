#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/node_catalog_v2.h"
#include "pages/locations/line_picker_view_model.h"
#include "platform/async/lifetime.h"

namespace brisvale {

// What the picker's actions need of the screen; the widget binds it, tests pass a fake.
class LinePickerEnvironment {
 public:
  virtual ~LinePickerEnvironment() = default;
  virtual std::shared_ptr<const AppLocalizations> l10n() const = 0;
  // The picker's page is still a route.
  virtual bool isShown() const = 0;
  // The dismissible warning dialog: true only for "继续" / "Continue"; a tap outside, Escape or
  // "取消" / "Cancel" is false.
  virtual QCoro::Task<bool> confirmWarning(LineWarningTexts texts) = 0;
  virtual void logSelection(const NodePickerItem& item) = 0;
  // Ends the picker's own route with `node` (by identity: never the route below it).
  virtual void finish(const NodeInfo& node) = 0;
};

// Choosing a line. A choice is taken once: while one waits for its warning dialog another is
// refused, and after the route was ended nothing ends it again.
class LinePickerActions final {
 public:
  // `basic`: the basic picker, which ends the route at once (no dialog, no record).
  LinePickerActions(LinePickerEnvironment& environment, bool basic);
  LinePickerActions(const LinePickerActions&) = delete;
  LinePickerActions& operator=(const LinePickerActions&) = delete;

  // The item is taken by value: the picker's rows may change while the dialog is open.
  QCoro::Task<void> choose(NodePickerItem item);

  bool isChoosing() const { return *choosing_; }
  bool hasFinished() const { return finished_; }

 private:
  LinePickerEnvironment& env_;
  bool basic_;
  bool finished_ = false;
  // Shared with a running choice, which clears it even when this object went meanwhile.
  std::shared_ptr<bool> choosing_ = std::make_shared<bool>(false);
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
