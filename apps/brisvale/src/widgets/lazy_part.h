#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

#include "widgets/focus_chain.h"
#include "widgets/visibility.h"

namespace brisvale {

// A part of a page that most starts never show (a failure panel, an error card): it is built
// the first time it shows, then kept and updated in place like any other part. Until then its
// place in the page's layout is an empty hidden slot, which takes no room and no spacing; built,
// it takes the slot's place in the Tab order too.
template <typename Part>
class LazyPart {
 public:
  using Make = std::function<Part*(QWidget& slot)>;

  LazyPart() = default;
  LazyPart(QWidget* parent, Make make) : slot_(new QWidget(parent)), make_(std::move(make)) {
    auto* layout = new QVBoxLayout(slot_);
    layout->setContentsMargins(0, 0, 0, 0);
    slot_->hide();
  }

  // What the page's layout holds in the part's place.
  QWidget* slot() const { return slot_; }
  // The part, or nullptr while it has never shown.
  Part* part() const { return part_; }

  // Shows or hides the part. `update(part)` runs on a built part, shown or not, before it
  // shows; a part that never showed is neither built nor updated.
  template <typename Update>
  void apply(bool shown, Update&& update) {
    if (part_ == nullptr && !shown) {
      return;
    }
    if (part_ == nullptr) {
      part_ = make_(*slot_);
      slot_->layout()->addWidget(part_);
      followInFocusChain(*slot_, *part_);  // Tab reaches it where it stands
    }
    std::forward<Update>(update)(*part_);
    setShown(*slot_, shown);
  }

 private:
  QWidget* slot_ = nullptr;
  Part* part_ = nullptr;
  Make make_;
};

}  // namespace brisvale
