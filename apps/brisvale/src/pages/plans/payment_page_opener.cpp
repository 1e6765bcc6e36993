/*
 * Checks a checkout link and passes it to the shared link opener only when it is a web address.
 */
#include "pages/plans/payment_page_opener.h"

#include <utility>

#include "platform/core/text.h"

namespace brisvale {

std::optional<QUrl> paymentPageAddress(const QString& url) {
  std::optional<QUrl> address = parseOutsideLink(platform::trimWs(url));
  if (!address) return std::nullopt;
  const QString scheme = address->scheme().toLower();
  if (scheme != u"https" && scheme != u"http") return std::nullopt;  // no mail links here
  return address;
}

QCoro::Task<bool> openPaymentPage(const QWidget* context, QString url, QString failureMessage, LinkOpener opener) {
  const std::optional<QUrl> address = paymentPageAddress(url);
  if (!address) co_return false;
  // Opens the parsed address in encoded form rather than the caller's raw text, so the value that
  // was checked is the one used.
  const bool opened = co_await openLegalUrl(context, address->toString(QUrl::FullyEncoded), std::move(failureMessage),
                                            std::move(opener));
  co_return opened;
}

}  // namespace brisvale
