#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

#include "widgets/link_opener.h"

class QWidget;

namespace brisvale {

// The payment page of a checkout as an address that may leave the application: the trimmed text
// as an "https" or "http" address with a host; none for anything else (another scheme, no host,
// text that does not parse).
std::optional<QUrl> paymentPageAddress(const QString& url);

// Opens the payment page through openLegalUrl when paymentPageAddress accepts it; anything else
// does nothing. Answers whether the page was opened; nothing fails out of it.
QCoro::Task<bool> openPaymentPage(const QWidget* context, QString url, QString failureMessage, LinkOpener opener = {});

}  // namespace brisvale
