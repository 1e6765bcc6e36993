#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "models/commerce_models.h"
#include "pages/plans/commerce_payment_model.h"
#include "pages/plans/plans_screen_seams.h"
#include "platform/async/lifetime.h"
#include "platform/core/utc_time.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The commerce requests of the payment screen as replaceable calls; of(container) sends each
// through the client commerceApiServiceProvider holds at the time of the call.
struct CommercePaymentSeams {
  std::function<QCoro::Task<CommerceOrder>(qint64 orderId)> getOrder;
  std::function<QCoro::Task<CommerceCryptoCheckoutResult>(qint64 orderId)> createCryptoCheckout;
  std::function<QCoro::Task<CommercePaymentStatusResult>(qint64 orderId)> getPaymentStatus;
  std::function<QCoro::Task<CommercePaymentSubmissionResult>(QString idempotencyKey, qint64 orderId, QString reference)>
      submitPayment;

  static CommercePaymentSeams of(platform::ProviderContainer& container);
};

// What the payment screen does: the checkout (the "Start payment" button, and by itself after
// the first frame when a manual transfer is expected), the payment status after an automatic
// checkout and after each refresh, the refresh of the order, the manual transfer report, copying
// and opening the payment page. The order's status moves only through the answers. A request
// that runs keeps the screen busy until every running request ended (a refresh overlapping a
// checkout does not offer "Start payment" again). Every wait checks that the screen is still
// shown before anything changes; failures become a snack bar (a CommerceApiException's user
// text, else the generic text), or nothing for the status and the refresh.
class CommercePaymentActions final {
 public:
  struct Seams {
    ScreenSeams screen;
    CommercePaymentSeams commerce;
    std::function<void(const QString&)> copyText;           // to the clipboard
    std::function<QCoro::Task<void>(QString url)> openUrl;  // outside the application
    std::function<platform::UtcTime()> now;
  };

  CommercePaymentActions(CommerceOrder order, CommercePaymentTerms terms, Seams seams);
  CommercePaymentActions(const CommercePaymentActions&) = delete;
  CommercePaymentActions& operator=(const CommercePaymentActions&) = delete;
  ~CommercePaymentActions();

  const CommercePaymentState& state() const { return state_; }
  const CommercePaymentTerms& terms() const { return terms_; }
  platform::UtcTime now() const { return seams_.now(); }

  QCoro::Task<void> _maybeAutoPreparePayment();
  QCoro::Task<void> _preparePayment();
  QCoro::Task<void> _refreshOrder();
  // `hashText` as typed in the field.
  QCoro::Task<void> _submitManualPayment(QString hashText);
  void _copyToClipboard(const QString& text, const QString& message);
  // Only an https or http address with a host leaves the application (openPaymentPage).
  QCoro::Task<void> _openPaymentPage(QString url);

 private:
  void _applyCheckout(const CommerceCryptoCheckoutResult& result);
  QCoro::Task<void> _refreshCryptoPaymentStatus(qint64 orderId);
  void beginBusy();
  void endBusy();
  void changed();
  void showSnackBar(const QString& text);
  QString errorText(const std::exception_ptr& failure) const;
  bool unavailable() const;

  CommercePaymentState state_;
  CommercePaymentTerms terms_;
  Seams seams_;
  int running_ = 0;  // requests that keep the screen busy
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
