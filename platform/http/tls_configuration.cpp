/*
 * Builds TLS client configurations that trust extra CA certificates besides the system's. The file
 * version reads the certificates and passes them to the list version; an unreadable file or one
 * without a certificate gives a warning and no configuration.
 */
#include "platform/http/tls_configuration.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTls, "brisvale.platform.http.tls", QtWarningMsg)

namespace platform {

std::optional<QSslConfiguration> tlsConfigurationWithExtraCa(const QString& pemFile) {
  QFile file(pemFile);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcTls) << "cannot read the extra CA file" << pemFile << file.errorString();
    return std::nullopt;
  }
  const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (certificates.isEmpty()) {
    qCWarning(lcTls) << "no PEM certificate in" << pemFile;
    return std::nullopt;
  }
  return tlsConfigurationWithExtraCa(certificates);
}

QSslConfiguration tlsConfigurationWithExtraCa(const QList<QSslCertificate>& extraCas) {
  // Adding CAs switches off Qt's on-demand loading of the system store, so the system CAs are
  // listed explicitly (read once per process).
  static const QList<QSslCertificate> systemCas = QSslConfiguration::systemCaCertificates();
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  QList<QSslCertificate> cas = configuration.caCertificates();
  for (const QSslCertificate& certificate : systemCas) {
    // The default configuration may already list some system CAs, so those are not added twice.
    if (!cas.contains(certificate)) {
      cas.append(certificate);
    }
  }
  cas.append(extraCas);
  // This replaces the whole list, so it must hold the system CAs too; only the returned copy
  // changes, not the process default.
  configuration.setCaCertificates(cas);
  return configuration;
}

}  // namespace platform
