// The wizard's step titles and hints in both languages.

#include "pages/plans/purchase_flow_model.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Compares the title and hint of three wizard steps, returned by purchaseStepTitle and
// purchaseStepHint for the Chinese and the English localizations object, with whole expected
// strings, so rewording a text means changing its row here as well.
struct StepTexts {
  PurchaseFlowStep step;
  QString zhTitle;
  QString enTitle;
  QString zhHint;
  QString enHint;
};

TEST(PurchaseFlowModelTest, StepTitlesAndHints) {
  const AppLocalizationsZh zh;
  const AppLocalizationsEn en;
  const StepTexts cases[] = {
      {PurchaseFlowStep::selectPlan, u"选择套餐"_s, u"Choose plan"_s, u"选择套餐后继续确认订单。"_s,
       u"Choose a plan to continue to checkout."_s},
      {PurchaseFlowStep::selectRegion, u"选择地区"_s, u"Choose location"_s, u"为独享套餐选择开通地区。"_s,
       u"Choose a location for this dedicated plan."_s},
      {PurchaseFlowStep::confirmOrder, u"确认订单"_s, u"Confirm order"_s, u"正在打开订单确认…"_s,
       u"Opening order confirmation…"_s},
  };
  for (const StepTexts& c : cases) {
    // All rows share the same four expectations, so the step's numeric enum value is added to a
    // failure to tell which row it came from.
    SCOPED_TRACE(static_cast<int>(c.step));
    EXPECT_EQ(purchaseStepTitle(c.step, zh), c.zhTitle);
    EXPECT_EQ(purchaseStepTitle(c.step, en), c.enTitle);
    EXPECT_EQ(purchaseStepHint(c.step, zh), c.zhHint);
    EXPECT_EQ(purchaseStepHint(c.step, en), c.enHint);
  }
}

}  // namespace
}  // namespace brisvale
