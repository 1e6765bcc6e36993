// The purchase flow's arguments: entries, steps, the region code against the scope, copyWith.

#include <gtest/gtest.h>

#include "models/purchase_flow_args.h"

namespace brisvale {
namespace {

using Kind = PurchaseProductKind;
using Step = PurchaseFlowStep;
using Group = DedicatedRegionGroup;

// The type defaults to personal, so team cases have to pass "team" along with the product code.
DedicatedProduct product(QString code, QString type = QStringLiteral("personal")) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.dedicatedType = std::move(type);
  return p;
}

PlanInfo publicPlan() {
  PlanInfo p;
  p.productCode = QStringLiteral("public_1m");
  return p;
}

// One row gives the arguments and the expected answer of each step method. An empty back step
// means that there is no earlier step to return to from there.
struct StepCase {
  const char* name;
  PurchaseFlowArgs args;
  bool prefilled;
  bool canConfirm;
  Step initial;
  Step next;
  std::optional<Step> backFromConfirm;
  std::optional<Step> backFromRegion;
};

TEST(PurchaseFlowArgsTest, StepRulesTable) {
  const auto regionFirst = [](Kind kind, std::optional<QString> code, std::optional<Group> scope) {
    return PurchaseFlowArgs::regionFirst(kind, std::move(code), scope);
  };
  const auto planFirst = [](PurchaseFlowContext context) { return PurchaseFlowArgs::planFirstFrom(context); };
  // The blank code is kept as given but doesn't count as a region, so this behaves like an entry
  // with no region chosen.
  const PurchaseFlowArgs blanks = regionFirst(Kind::personal, QStringLiteral("   "), Group::international);
  const PurchaseFlowArgs singapore = regionFirst(Kind::personal, QStringLiteral("SG"), Group::international);
  // The product is known from the start and only the region is missing, the reverse of the region
  // first entries.
  const PurchaseFlowArgs teamNoRegion =
      planFirst({Kind::team, std::nullopt, product("dedi_team_overseas_1m", "team"), std::nullopt, std::nullopt});

  // The steps follow from what is still missing. With a blank region and no product the flow
  // starts at selectPlan and goes on to selectRegion; once a product is set it starts at
  // selectRegion. With "SG" the region step is skipped, so selectPlan leads straight to
  // confirmOrder. Shared plans need no region. Reaching confirmOrder doesn't mean that the order
  // can be confirmed: a shared entry without a plan starts there with canConfirmOrder false.
  const StepCase cases[] = {
      {"region first, blank region", blanks, false, false, Step::selectPlan, Step::selectRegion, Step::selectPlan,
       Step::selectPlan},
      {"region first, blank region, product chosen",
       blanks.copyWith({.dedicatedProduct = product("dedi_personal_overseas_1m")}), false, false, Step::selectRegion,
       Step::selectRegion, Step::selectPlan, Step::selectPlan},
      {"region first with SG", singapore, true, false, Step::selectPlan, Step::confirmOrder, Step::selectPlan,
       std::nullopt},
      {"region first with SG, product chosen",
       singapore.copyWith({.dedicatedProduct = product("dedi_personal_overseas_1m")}), true, true, Step::confirmOrder,
       Step::confirmOrder, Step::selectPlan, std::nullopt},
      {"plan first, team without region", teamNoRegion, false, false, Step::selectRegion, Step::selectRegion,
       Step::selectRegion, std::nullopt},
      {"plan first, team, region chosen in the wizard",
       teamNoRegion.copyWith({.regionCode = QStringLiteral("jp-tokyo-2"), .regionScope = Group::international}), true,
       true, Step::confirmOrder, Step::confirmOrder, std::nullopt, std::nullopt},
      {"plan first, shared plan", planFirst({Kind::shared, publicPlan(), std::nullopt, std::nullopt, std::nullopt}),
       false, true, Step::confirmOrder, Step::confirmOrder, std::nullopt, std::nullopt},
      {"plan first, shared without plan", planFirst({}), false, false, Step::confirmOrder, Step::confirmOrder,
       std::nullopt, std::nullopt},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.args.regionPrefilled(), c.prefilled);
    EXPECT_EQ(c.args.canConfirmOrder(), c.canConfirm);
    EXPECT_EQ(c.args.resolveInitialStep(), c.initial);
    EXPECT_EQ(c.args.nextStep(), c.next);
    EXPECT_EQ(c.args.previousStep(Step::confirmOrder), c.backFromConfirm);
    EXPECT_EQ(c.args.previousStep(Step::selectRegion), c.backFromRegion);
    // This holds for every row, so the expected value is not a column of the table.
    EXPECT_EQ(c.args.previousStep(Step::selectPlan), std::nullopt);
  }
}

// A code whose group disagrees with the scope is dropped, while the scope itself is kept. The
// factories and copyWith have to apply this rule, so each is checked as well as the function.
TEST(PurchaseFlowArgsTest, RegionCodeMustMatchTheScope) {
  struct Case {
    std::optional<QString> code;
    std::optional<Group> scope;
    std::optional<QString> kept;
  };
  // The comparison ignores case and surrounding spaces, but a code that passes is returned
  // unchanged, as " cn-sh " shows. Domestic means "CN" alone or "CN-" with a suffix; "cnx-1"
  // merely begins with the same letters and counts as international. A blank code has no group to
  // disagree with and passes through.
  const Case cases[] = {
      {"CN-SH", Group::domestic, "CN-SH"},
      {" cn-sh ", Group::domestic, " cn-sh "},
      {"CN", Group::domestic, "CN"},
      {"CN-SH", Group::international, std::nullopt},  // a Mainland city under International
      {"SG", Group::domestic, std::nullopt},          // an overseas code under Mainland China
      {"jp-tokyo-1", Group::international, "jp-tokyo-1"},
      {"cnx-1", Group::international, "cnx-1"},
      {"CN-SH", std::nullopt, "CN-SH"},  // no scope to disagree with
      {"  ", Group::domestic, "  "},
      {std::nullopt, Group::domestic, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.value_or("(none)").toStdString());
    EXPECT_EQ(regionCodeForScope(c.code, c.scope), c.kept);
    const PurchaseFlowArgs args = PurchaseFlowArgs::regionFirst(Kind::personal, c.code, c.scope);
    EXPECT_EQ(args.regionCode(), c.kept);
    // The scope survives even where the code was dropped, so the wizard still knows which group
    // was chosen.
    EXPECT_EQ(args.regionScope(), c.scope);
  }
  // A dropped code leaves the wizard asking for a region once the product is chosen.
  const PurchaseFlowArgs mismatched =
      PurchaseFlowArgs::regionFirst(Kind::personal, QStringLiteral("CN-SH"), Group::international)
          .copyWith({.dedicatedProduct = product("dedi_personal_overseas_1m")});
  // With the product set, the region is all that is missing. Had "CN-SH" been kept, the flow would
  // have gone on to confirmOrder with a city outside the chosen scope.
  EXPECT_EQ(mismatched.nextStep(), Step::selectRegion);
  EXPECT_FALSE(mismatched.canConfirmOrder());

  // A context can carry a mismatched pair as well, here "SG" under the domestic group, and
  // planFirstFrom must not let it through.
  const PurchaseFlowArgs fromContext = PurchaseFlowArgs::planFirstFrom(
      {Kind::team, std::nullopt, product("dedi_team_domestic_1m", "team"), QStringLiteral("SG"), Group::domestic});
  EXPECT_EQ(fromContext.regionCode(), std::nullopt);
  // copyWith keeps the pair consistent too: a scope switch drops a code of the other group.
  const PurchaseFlowArgs switched =
      PurchaseFlowArgs::regionFirst(Kind::personal, QStringLiteral("SG"), Group::international)
          .copyWith({.regionScope = Group::domestic});
  EXPECT_EQ(switched.regionCode(), std::nullopt);
  EXPECT_EQ(switched.regionScope(), Group::domestic);
}

TEST(PurchaseFlowArgsTest, CopyWithAndContext) {
  const PurchaseFlowArgs start =
      PurchaseFlowArgs::regionFirst(Kind::personal, QStringLiteral("SG"), Group::international)
          .copyWith({.dedicatedProduct = product("dedi_personal_overseas_1m")});
  // An empty set of changes must give equal arguments, since a field left out means keep the old
  // value.
  const PurchaseFlowArgs kept = start.copyWith({});
  EXPECT_EQ(kept, start);
  EXPECT_EQ(kept.regionCode(), "SG");  // an absent region code keeps the old one

  // Because an absent product means keep, removing one needs the separate clear flag. Both are
  // given here to fix which of them wins.
  const PurchaseFlowArgs shared = start.copyWith({.kind = Kind::shared,
                                                  .publicPlan = publicPlan(),
                                                  .dedicatedProduct = product("other"),
                                                  .clearDedicatedProduct = true});
  EXPECT_EQ(shared.kind(), Kind::shared);
  EXPECT_EQ(shared.dedicatedProduct(), std::nullopt);  // clearing wins over a product given
  EXPECT_EQ(shared.publicPlan(), publicPlan());
  EXPECT_EQ(shared.entryMode(), PurchaseFlowEntryMode::regionFirst);  // never changes

  // The context carries the kind, plan, product, region and scope, but not the entry mode.
  // Arguments rebuilt from it are therefore plan first even though they started as region first.
  const PurchaseFlowContext context = start.toFlowContext();
  // The extra parentheses are needed because the macro would otherwise split the braced list at
  // its commas.
  EXPECT_EQ(context, (PurchaseFlowContext{Kind::personal, std::nullopt, product("dedi_personal_overseas_1m"),
                                          QStringLiteral("SG"), Group::international}));
  const PurchaseFlowArgs back = PurchaseFlowArgs::planFirstFrom(context);
  EXPECT_EQ(back.entryMode(), PurchaseFlowEntryMode::planFirst);
  // A second conversion gives the same context, so nothing but the entry mode is lost on the way.
  EXPECT_EQ(back.toFlowContext(), context);
}

}  // namespace
}  // namespace brisvale
