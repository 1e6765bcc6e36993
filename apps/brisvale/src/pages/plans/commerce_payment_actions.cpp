/*
 * Runs the requests of one order's payment and folds their answers into a single state that the
 * page draws from. The checkout, the order refresh and the hash report share one pattern: take the
 * lifetime token and the shown guard, count the request as busy, wait, leave if the screen is
 * gone, then update the state and announce it. The checkout and the refresh end by asking for the
 * payment status when the checkout is an automatic one. Time, texts, clipboard and address opening
 * come in through the seams, so nothing here touches a widget.
 */
#include "pages/plans/commerce_payment_actions.h"

#include <QUuid>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "pages/plans/commerce_api_user_message.h"
#include "pages/plans/commerce_order_rules.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "platform/state/provider_container.h"
#include "providers/commerce_providers.h"

namespace brisvale {
namespace {

// Each request keeps its client alive until it ended.
QCoro::Task<CommerceOrder> getOrderVia(std::shared_ptr<CommerceApiService> api, qint64 orderId) {
  // Waiting here, instead of handing the client's own task back, is what holds `api` in this
  // coroutine's frame until the answer is in.
  CommerceOrder order = co_await api->getOrder(orderId);
  co_return order;
}

QCoro::Task<CommerceCryptoCheckoutResult> checkoutVia(std::shared_ptr<CommerceApiService> api, qint64 orderId) {
  CommerceCryptoCheckoutResult result = co_await api->createCryptoCheckout(orderId);
  co_return result;
}

QCoro::Task<CommercePaymentStatusResult> statusVia(std::shared_ptr<CommerceApiService> api, qint64 orderId) {
  CommercePaymentStatusResult result = co_await api->getPaymentStatus(orderId);
  co_return result;
}

// `key` and `reference` are taken by value so that they live in the coroutine's frame and not in
// the caller's.
QCoro::Task<CommercePaymentSubmissionResult> submitVia(std::shared_ptr<CommerceApiService> api, QString key,
                                                       qint64 orderId, QString reference) {
  CommercePaymentSubmissionResult result = co_await api->submitPayment(std::move(key), orderId, std::move(reference));
  co_return result;
}

}  // namespace

CommercePaymentSeams CommercePaymentSeams::of(platform::ProviderContainer& container) {
  platform::ProviderContainer* c = &container;  // outlives every screen
  return {.getOrder = [c](qint64 id) { return getOrderVia(c->read(commerceApiServiceProvider), id); },
          .createCryptoCheckout = [c](qint64 id) { return checkoutVia(c->read(commerceApiServiceProvider), id); },
          .getPaymentStatus = [c](qint64 id) { return statusVia(c->read(commerceApiServiceProvider), id); },
          .submitPayment =
              [c](QString key, qint64 id, QString reference) {
                return submitVia(c->read(commerceApiServiceProvider), std::move(key), id, std::move(reference));
              }};
}

// Calls none of the seams: the page creates this object before its widgets, so there is nothing to
// redraw yet.
CommercePaymentActions::CommercePaymentActions(CommerceOrder order, CommercePaymentTerms terms, Seams seams)
    : terms_(std::move(terms)), seams_(std::move(seams)) {
  state_.order = std::move(order);
}

CommercePaymentActions::~CommercePaymentActions() = default;

// This callback and the snack bar may be left empty, and calling an empty std::function would
// throw. `localizations`, `shownGuard` and `now` are called without such a test and must be set.
void CommercePaymentActions::changed() {
  if (seams_.screen.changed) seams_.screen.changed();
}

void CommercePaymentActions::showSnackBar(const QString& text) {
  if (seams_.screen.showSnackBar) seams_.screen.showSnackBar(text);
}

// A counter and not a plain flag, because a refresh may start during a checkout: 1 for the
// checkout, 2 with the refresh, back to 1 when one of them ends, and `busy` stays true until the
// count is 0.
void CommercePaymentActions::beginBusy() {
  ++running_;
  state_.busy = true;
}

void CommercePaymentActions::endBusy() {
  if (running_ > 0) --running_;
  state_.busy = running_ > 0;
}

// Reads the clock on each call, so an order can become unavailable between two calls without any
// answer arriving.
bool CommercePaymentActions::unavailable() const { return isCommerceOrderUnavailable(state_.order, seams_.now()); }

// Takes the localisation at the moment of the failure, so the text is in the language shown then.
QString CommercePaymentActions::errorText(const std::exception_ptr& failure) const {
  const std::shared_ptr<const AppLocalizations> l10n = seams_.screen.localizations();
  return platform::handleError(
      failure, [&](const CommerceApiException& error) { return commerceApiUserMessage(*l10n, error); },
      [&] { return paymentGenericErrorText(*l10n); });
}

QCoro::Task<void> CommercePaymentActions::_maybeAutoPreparePayment() {
  // shouldAutoPreparePayment does not look at `busy`, hence the separate test: a refresh may
  // already be running when the queued call arrives.
  if (state_.busy || !shouldAutoPreparePayment(state_, terms_, seams_.now())) co_return;
  co_await _preparePayment();
}

QCoro::Task<void> CommercePaymentActions::_preparePayment() {
  if (state_.busy || !terms_.directUsdt || unavailable()) co_return;
  // Both are locals of the coroutine and are taken before the wait. Afterwards this object may be
  // destroyed, so `alive` has to be tested before any member is touched.
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  // Copied so that the status request below asks about the order the checkout was made for, even
  // if a refresh replaces the order meanwhile.
  const qint64 orderId = state_.order.orderId;
  beginBusy();
  changed();
  platform::Attempt<CommerceCryptoCheckoutResult> checkout =
      co_await platform::attempt([&] { return seams_.commerce.createCryptoCheckout(orderId); });
  const std::optional<CommerceCryptoCheckoutResult> result = std::move(checkout.value);
  const std::exception_ptr failure = checkout.error;
  if (!alive || !shown()) co_return;
  endBusy();
  if (failure) {
    // The state is announced before the message, so the start button is back when the snack bar
    // appears.
    changed();
    showSnackBar(errorText(failure));
    co_return;
  }
  _applyCheckout(*result);
  // _applyCheckout drops a checkout without displayable details, and then there is no payment
  // whose status could be asked for.
  if (!state_.checkout) co_return;
  if (state_.checkout->isNowpayments()) co_await _refreshCryptoPaymentStatus(orderId);
}

// Takes over the order status in either case, but keeps the checkout only when its details can be
// displayed.
void CommercePaymentActions::_applyCheckout(const CommerceCryptoCheckoutResult& result) {
  state_.order = copyWithStatus(state_.order, result.orderStatus);
  if (result.hasDisplayablePaymentDetails()) {
    state_.checkout = result;
    // Received amount and difference belong to the previous checkout and must not appear beside
    // the new one.
    state_.paymentStatus.reset();
    changed();
    return;
  }
  // Without a checkout a pending order gets its start button again, which is what the message
  // tells the user to press.
  state_.checkout.reset();
  changed();
  showSnackBar(paymentIncompleteText(*seams_.screen.localizations()));
}

// Does not count as busy: buttons stay usable while it runs, and both callers have ended their own
// busy phase before they wait for it.
QCoro::Task<void> CommercePaymentActions::_refreshCryptoPaymentStatus(qint64 orderId) {
  if (!isNowpaymentsAuto(state_)) co_return;
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  // A failure shows nothing and changes nothing.
  platform::Attempt<CommercePaymentStatusResult> status =
      co_await platform::attempt([&] { return seams_.commerce.getPaymentStatus(orderId); });
  const std::optional<CommercePaymentStatusResult> result = std::move(status.value);
  if (!alive || !shown() || !result) co_return;
  state_.paymentStatus = *result;
  state_.order = copyWithStatus(state_.order, result->orderStatus);
  // Tested again because the wait is over: another checkout may have been started and dropped in
  // between.
  if (state_.checkout) {
    // An empty text is handed on as nullopt, not as an empty string, so a status answer that lacks
    // an amount does not pass a blank as the new value.
    const auto nonEmpty = [](const QString& text) -> std::optional<QString> {
      if (text.isEmpty()) return std::nullopt;
      return text;
    };
    CommerceCryptoCheckoutResult::Changes changes;
    changes.payAmount = nonEmpty(result->payAmount);
    changes.displayPayAmount = nonEmpty(result->displayPayAmount);
    changes.displayPayCurrency = nonEmpty(result->displayPayCurrency);
    changes.paymentAmountNote = nonEmpty(result->paymentAmountNote);
    changes.orderStatus = result->orderStatus;
    state_.checkout = state_.checkout->copyWith(changes);
  }
  changed();
}

// Has no busy test, unlike the checkout and the hash report, so it may overlap either of them. The
// checkout on display is kept; only the order is replaced.
QCoro::Task<void> CommercePaymentActions::_refreshOrder() {
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  const qint64 orderId = state_.order.orderId;
  beginBusy();
  changed();
  // A failure gives no message: the screen stays as it was.
  platform::Attempt<CommerceOrder> order =
      co_await platform::attempt([&] { return seams_.commerce.getOrder(orderId); });
  std::optional<CommerceOrder> fetched = std::move(order.value);
  if (!alive || !shown()) co_return;
  endBusy();
  if (fetched) state_.order = std::move(*fetched);
  // Announced before the status request, so the fetched order is visible without waiting for the
  // second answer.
  changed();
  if (fetched && isNowpaymentsAuto(state_)) co_await _refreshCryptoPaymentStatus(orderId);
}

QCoro::Task<void> CommercePaymentActions::_submitManualPayment(QString hashText) {
  // Also reached by Enter in the hash field, so the tests cannot be left to the button. A refused
  // call ends silently.
  if (state_.busy || !canSubmitManual(state_, seams_.now())) co_return;
  const std::shared_ptr<const AppLocalizations> l10n = seams_.screen.localizations();
  const QString hash = platform::trimWs(hashText);
  // The length counts after trimming: " abc " has 3 characters and brings the hint, "abcd" has 4
  // and is sent.
  if (hash.size() < 4) {
    showSnackBar(paymentHashHintText(*l10n));
    co_return;
  }
  const platform::LifetimeToken alive = lifetime_.token();
  const std::function<bool()> shown = seams_.screen.shownGuard();
  beginBusy();
  changed();
  // A new key on every submission.
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  platform::Attempt<CommercePaymentSubmissionResult> submission =
      co_await platform::attempt([&] { return seams_.commerce.submitPayment(key, state_.order.orderId, hash); });
  const std::optional<CommercePaymentSubmissionResult> answer = std::move(submission.value);
  const std::exception_ptr failure = submission.error;

  if (!alive || !shown()) co_return;
  endBusy();
  if (failure) {
    changed();
    showSnackBar(errorText(failure));
    co_return;
  }
  // Once the answer moves the status away from "pending_payment", canSubmitManual turns false and
  // the hash form disappears.
  state_.order = copyWithStatus(state_.order, answer->status);
  changed();
  // Read anew instead of using `l10n` from before the wait, as the language may have changed
  // since.
  showSnackBar(paymentSubmittedText(*seams_.screen.localizations()));
}

// A blank text leaves the clipboard alone and shows no message.
void CommercePaymentActions::_copyToClipboard(const QString& text, const QString& message) {
  const QString trimmed = platform::trimWs(text);
  if (trimmed.isEmpty()) return;
  if (seams_.copyText) seams_.copyText(trimmed);
  // The first call makes the guard, the second asks it. No wait lies between them, so no lifetime
  // token is needed.
  if (seams_.screen.shownGuard()()) showSnackBar(message);
}

QCoro::Task<void> CommercePaymentActions::_openPaymentPage(QString url) {
  if (!seams_.openUrl) co_return;
  QCoro::Task<void> opening = seams_.openUrl(platform::trimWs(url));
  // Nothing of this object is used after the wait, so it may end while the address is being
  // opened.
  co_await std::move(opening);
}

}  // namespace brisvale
