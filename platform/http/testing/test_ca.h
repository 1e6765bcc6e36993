#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include <memory>

namespace platform::testing {

// A certificate authority made with the openssl command for tests and the devstack, with a
// server certificate it signed (SAN localhost and 127.0.0.1) and a self-signed certificate for
// the same names that nobody trusts.
class TestCa final {
 public:
  // Makes the files in `folder`, or reuses those a previous run left there while they are
  // still valid for at least a day. Throws std::runtime_error when openssl fails.
  static std::shared_ptr<const TestCa> createIn(const QString& folder);
  // One per process, in a temporary folder removed at exit.
  static const TestCa& shared();

  const QString& folder() const { return folder_; }
  QString caCertificateFile() const;
  const QSslCertificate& caCertificate() const { return caCertificate_; }
  const QSslCertificate& serverCertificate() const { return serverCertificate_; }
  const QSslKey& serverKey() const { return serverKey_; }
  const QSslCertificate& untrustedCertificate() const { return untrustedCertificate_; }
  const QSslKey& untrustedKey() const { return untrustedKey_; }

  // A client configuration that trusts this CA (the system CAs stay trusted).
  QSslConfiguration clientConfiguration() const;

 private:
  TestCa() = default;

  QString folder_;
  QSslCertificate caCertificate_;
  QSslCertificate serverCertificate_;
  QSslKey serverKey_;
  QSslCertificate untrustedCertificate_;
  QSslKey untrustedKey_;
};

}  // namespace platform::testing
