/*
 * Carries one press of the confirm button from its checks through the team choice, where one is
 * needed, and the request to the final message. submitting_ and choosingTeam_ bar a second press
 * during the two waits, and setSubmitting also tells the page to redraw. After each wait the
 * lifetime token and the shown guard are tested before any member is used. The order is built anew
 * from context_ on each press, so a failed press can be repeated.
 */
#include "pages/plans/order_confirmation_actions.h"

#include <QUuid>

#include <exception>
#include <utility>

#include "models/dedicated_region_note.h"
#include "pages/plans/commerce_api_user_message.h"
#include "pages/plans/order_status_labels.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "services/commerce_api_exception.h"
#include "services/membership_api_exception.h"

namespace brisvale {

namespace {

QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

}  // namespace

OrderConfirmationActions::OrderConfirmationActions(PurchaseFlowContext context, QList<DedicatedTeam> teams, Seams seams)
    : context_(std::move(context)), teams_(std::move(teams)), seams_(std::move(seams)) {
  // The caller may leave the generator out; confirm() calls it without a test, so it must be set
  // here.
  if (!seams_.newIdempotencyKey) seams_.newIdempotencyKey = &OrderConfirmationActions::newUuid;
}

QString OrderConfirmationActions::newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void OrderConfirmationActions::setSubmitting(bool submitting) {
  // The flag changes before the callback, since the page's redraw reads isSubmitting().
  submitting_ = submitting;
  if (seams_.screen.changed) seams_.screen.changed();
}

QCoro::Task<void> OrderConfirmationActions::confirm() {
  // submitting_ is still false while the team dialog is open, so choosingTeam_ is what stops a
  // second dialog.
  if (submitting_ || choosingTeam_) co_return;
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  const auto l10n = seams_.screen.localizations();
  if (context_.kind == PurchaseProductKind::shared) {
    seams_.screen.showSnackBar(
        commerceApiUserMessageForCode(*l10n, QString::fromUtf16(CommerceApiException::kCommerceDisabled)));
    co_return;
  }
  // Region and product are dereferenced when the order is built, so neither may be missing past
  // this point.
  if (!context_.regionCode || platform::isBlank(*context_.regionCode) || !context_.dedicatedProduct) {
    seams_.screen.showSnackBar(pick(*l10n, u"选择地区后可继续下单", u"Pick a location, then continue to checkout"));
    co_return;
  }
  std::optional<qint64> teamId;
  std::optional<QString> teamName;
  if (context_.kind == PurchaseProductKind::team) {
    choosingTeam_ = true;
    QCoro::Task<std::optional<DedicatedTeamSelection>> choosing = seams_.chooseTeam(teams_);
    const std::optional<DedicatedTeamSelection> selection = co_await std::move(choosing);
    if (!alive || !shown()) co_return;
    choosingTeam_ = false;
    if (!selection) co_return;
    // An id counts from 1 up and a name must not be blank. Id 0 with the name "Ops" sends the name
    // alone, id 7 with "Ops" sends both, and id 0 with a blank name ends in the text below.
    const bool hasTeam = selection->teamId && *selection->teamId > 0;
    const bool hasName = selection->teamName && !platform::isBlank(*selection->teamName);
    if (!hasTeam && !hasName) {
      seams_.screen.showSnackBar(
          pick(*l10n, u"团队线路需填写团队名称或选择已有团队", u"Enter a team name or pick an existing team"));
      co_return;
    }
    if (hasTeam) teamId = selection->teamId;
    if (hasName) teamName = selection->teamName;
  }

  setSubmitting(true);
  // The client belongs to this press: it stays in the frame until its request has ended.
  const std::unique_ptr<PlansStore> store = seams_.makeStore();
  DedicatedIntentOrder order(seams_.newIdempotencyKey(), context_.dedicatedProduct->productCode);
  order = order.withNote(DedicatedRegionNote::encode(*context_.regionCode));
  if (teamName) order = order.withTeamName(*teamName);
  if (teamId) order = order.withTeamId(*teamId);
  platform::Attempt<DedicatedOrderCreateResult> sent =
      co_await platform::attempt([&] { return store->createIntentOrder(std::move(order)); });
  const std::optional<DedicatedOrderCreateResult> created = std::move(sent.value);
  const std::exception_ptr failure = sent.error;

  if (!alive || !shown()) co_return;
  // The language may have changed while the request ran.
  const auto now = seams_.screen.localizations();
  if (created) {
    // Stored before setSubmitting(false) triggers the redraw, so the order number row shows the
    // new id.
    createdOrderId_ = created->orderId;
    seams_.screen.showSnackBar(pick(*now, u"已提交", u"Request submitted") + QStringLiteral(" · ") +
                               friendlyOrderStatusLabel(*now, created->status));
    setSubmitting(false);
    // On true, openConfirmation on the plans screen loads its dedicated lists again.
    seams_.close(true);
    co_return;
  }
  const QString message = platform::handleError(
      failure, [](const MembershipApiException& error) { return error.message(); },
      [&] { return pick(*now, u"网络异常，请稍后重试。", u"Something went wrong. Please try again later."); });
  seams_.screen.showSnackBar(message);
  setSubmitting(false);
}

}  // namespace brisvale
