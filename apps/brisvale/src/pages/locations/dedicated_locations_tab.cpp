/*
 * Forms one dedicated tab from a title, a sales line, the region panel, the current selection and
 * the plans button. Input flows down through setView, which rewrites texts, visibility, the
 * button's action and the panel's fields; user choices flow back up through the callbacks in
 * Actions. The widget stores no selection of its own, so its owner must call setView again after a
 * change.
 */
#include "pages/locations/dedicated_locations_tab.h"

#include <QVBoxLayout>

#include "widgets/automation_key.h"
#include "widgets/focus_chain.h"
#include "widgets/plain_label.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

DedicatedLocationsTab::DedicatedLocationsTab(platform::ProviderContainer& container, PurchaseProductKind kind,
                                             const LocationsSelection& selection, Actions actions, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      actions_(std::move(actions)),
      title_(new PlainLabel(QString(), AppTextStyle::titleLarge)),
      sellCopy_(new PlainLabel(QString(), AppTextStyle::bodySmall)),
      selected_(new PlainLabel(QString(), AppTextStyle::bodyMedium)),
      scope_(new PlainLabel(QString(), AppTextStyle::bodySmall)),
      viewPlans_(new VariantButton(QString(), "filled")) {
  // fieldsFor reads kind_ and actions_, so the panel is created in the body, after the initialiser
  // list has set both.
  DedicatedScopedRegionPanel::Fields fields = fieldsFor(selection);
  fields.initialScope = selection.scopeOf(kind_);
  panel_ = new DedicatedScopedRegionPanel(container, std::move(fields));

  sellCopy_->setWordWrap(true);
  selected_->setWordWrap(true);
  setAutomationKey(*viewPlans_, u"locations.viewPlans");
  viewPlans_->setMaximumWidth(DedicatedScopedRegionPanel::kMaxWidth);  // as wide as the panel

  // The layout belongs to this widget, so each addWidget also makes the parentless labels, panel
  // and button its children, and they are deleted with it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(title_);
  column->addWidget(sellCopy_);
  column->addSpacing(4);
  column->addWidget(panel_);
  column->addWidget(selected_);
  column->addWidget(scope_);
  column->addSpacing(4);
  column->addWidget(viewPlans_);
}

// Used for both construction and updates, so the panel gets the callbacks again each time. They
// are copied, not moved, because actions_ has to stay intact for the next call.
DedicatedScopedRegionPanel::Fields DedicatedLocationsTab::fieldsFor(const LocationsSelection& selection) const {
  DedicatedScopedRegionPanel::Fields fields;
  fields.kind = kind_;
  fields.selectedRegionCode = selection.regionCode;
  fields.initialScope = selection.scopeOf(kind_);
  fields.onRegionSelected = actions_.regionSelected;
  fields.onScopeChanged = actions_.scopeChanged;
  return fields;
}

void DedicatedLocationsTab::setView(const DedicatedTabView& view, const LocationsSelection& selection) {
  title_->setText(view.title);
  sellCopy_->setText(view.sellCopy);
  setShown(*sellCopy_, !view.sellCopy.isEmpty());
  // Without a value the label is emptied as well as hidden, so no text of an earlier selection
  // stays behind.
  selected_->setText(view.selectedText.value_or(QString()));
  setShown(*selected_, view.selectedText.has_value());
  scope_->setText(view.scopeText.value_or(QString()));
  setShown(*scope_, view.scopeText.has_value());
  viewPlans_->setLabel(view.viewPlansLabel);
  // When the view disables the button, an empty action replaces the callback, so viewPlans cannot
  // run; a later enabled view puts it back.
  viewPlans_->setAction(view.viewPlansEnabled ? actions_.viewPlans : TapAction{});
  panel_->setFields(fieldsFor(selection));
  // Runs after setFields because the panel's last focus widget is looked up at this moment and may
  // differ once the regions have changed.
  followInFocusChain(lastInFocusChain(*panel_), *viewPlans_);  // below the regions, Tab too
}

}  // namespace brisvale
