#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace platform {

// The default TLS configuration (system CAs) plus extra trusted CA certificates. For tests and
// the dev build only; verification stays on. Absent when the file holds no PEM certificate.
std::optional<QSslConfiguration> tlsConfigurationWithExtraCa(const QString& pemFile);
QSslConfiguration tlsConfigurationWithExtraCa(const QList<QSslCertificate>& extraCas);

}  // namespace platform
