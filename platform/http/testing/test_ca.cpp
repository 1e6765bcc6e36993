/*
 * Creates the certificates and keys for TLS tests with the openssl command and loads them into
 * Qt's SSL types. createIn() checks the three certificates in a folder, has generate() write the
 * whole set anew if one is not usable, and then reads the files back into a TestCa, whether new or
 * reused. The files in that folder are the only link between openssl and the Qt side. Failed steps
 * throw through fail(), so a caller gets a fully loaded TestCa or an exception. shared() runs the
 * same path once for the process.
 */
#include "platform/http/testing/test_ca.h"

#include "platform/http/tls_configuration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mutex>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcTestCa, "brisvale.platform.http.testing.ca", QtWarningMsg)

namespace platform::testing {

namespace {

// These are bare names: openssl resolves them against its working directory, which runOpenssl()
// sets to the folder, while the C++ side joins them to the folder with filePath().
const QString kCaKey = QStringLiteral("ca.key");
const QString kCaCert = QStringLiteral("ca.pem");
const QString kServerKey = QStringLiteral("server.key");
const QString kServerCsr = QStringLiteral("server.csr");
const QString kServerCert = QStringLiteral("server.pem");
const QString kServerExt = QStringLiteral("server.ext");
const QString kUntrustedKey = QStringLiteral("untrusted.key");
const QString kUntrustedCert = QStringLiteral("untrusted.pem");
// Written in the syntax that both an -addext argument and a line of an extension file accept, so
// the server certificate and the untrusted one carry exactly the same names.
const QString kSubjectAltName = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(("test CA: " + what).toStdString()); }

// Runs one openssl command to its end and throws unless it exits normally with code 0. The output
// channels are merged because openssl reports errors on stderr, and readAll() would otherwise miss
// them in the message.
void runOpenssl(const QString& folder, const QStringList& arguments) {
  const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (openssl.isEmpty()) {
    fail(QStringLiteral("the openssl command is not installed"));
  }
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(openssl, arguments);
  // waitForFinished() also returns false when the process could not start or is still running
  // after 60000 ms, so it comes first; the exit code means something only after a normal exit.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    fail(QStringLiteral("openssl %1 failed: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll())));
  }
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("cannot read %1").arg(path));
  }
  return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  // A short write counts as a failure too, since openssl would otherwise read a truncated file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
    fail(QStringLiteral("cannot write %1").arg(path));
  }
}

QSslCertificate loadCertificate(const QString& path) {
  const QList<QSslCertificate> certificates = QSslCertificate::fromData(readFile(path), QSsl::Pem);
  if (certificates.isEmpty()) {
    fail(QStringLiteral("no certificate in %1").arg(path));
  }
  return certificates.first();
}

QSslKey loadKey(const QString& path) {
  // The algorithm has to match the key type that generate() asks for; a key of another type gives
  // a null QSslKey and ends in the exception below.
  QSslKey key(readFile(path), QSsl::Ec, QSsl::Pem);
  if (key.isNull()) {
    fail(QStringLiteral("no EC key in %1").arg(path));
  }
  return key;
}

// A missing or unreadable certificate counts as not valid, which leads to a new set instead of an
// error. With the 30 days given in generate(), a certificate is reused for about 29 days; one
// whose start lies in the future is rejected as well.
bool validForADay(const QString& path) {
  if (!QFile::exists(path)) {
    return false;
  }
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path);
  return !certificates.isEmpty() && certificates.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(1) &&
         certificates.first().effectiveDate() <= QDateTime::currentDateTimeUtc();
}

void generate(const QString& folder) {
  // Passed to each command that makes a key. Without -nodes openssl would ask for a passphrase,
  // which nobody can type here and loadKey() does not supply.
  const QStringList newEcKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // The CA has to come first, because signing the server certificate below reads both its
  // certificate and its key. CA:TRUE and keyCertSign are what allow it to act as an issuer.
  runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newEcKey +
                         QStringList{QStringLiteral("-keyout"), kCaKey, QStringLiteral("-out"), kCaCert,
                                     QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                                     QStringLiteral("/CN=Brisvale Test CA"), QStringLiteral("-addext"),
                                     QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                     QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
  runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newEcKey +
                         QStringList{QStringLiteral("-keyout"), kServerKey, QStringLiteral("-out"), kServerCsr,
                                     QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});
  // The signing step takes the extensions from this file, not from the request, which holds only a
  // subject and a key. Without the subjectAltName line the certificate would not match 127.0.0.1.
  writeFile(QDir(folder).filePath(kServerExt),
            (kSubjectAltName + QStringLiteral("\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                              "extendedKeyUsage=serverAuth\n"))
                .toUtf8());
  // The serial is the current time in milliseconds, so a later set does not repeat a serial under
  // the same issuer name.
  runOpenssl(folder, QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), kServerCsr,
                                 QStringLiteral("-CA"), kCaCert, QStringLiteral("-CAkey"), kCaKey,
                                 QStringLiteral("-set_serial"), QString::number(QDateTime::currentMSecsSinceEpoch()),
                                 QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), kServerExt,
                                 QStringLiteral("-out"), kServerCert});
  // Self-signed but with the same names as the server certificate, so a client that refuses it
  // does so for lack of trust and not for a host name mismatch.
  runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newEcKey +
                         QStringList{QStringLiteral("-keyout"), kUntrustedKey, QStringLiteral("-out"), kUntrustedCert,
                                     QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                                     QStringLiteral("/CN=localhost"), QStringLiteral("-addext"), kSubjectAltName});
}

}  // namespace

std::shared_ptr<const TestCa> TestCa::createIn(const QString& folder) {
  if (!QDir().mkpath(folder)) {
    fail(QStringLiteral("cannot create %1").arg(folder));
  }
  const QDir dir(folder);
  // One unusable certificate renews all of them: a new CA beside an old server certificate would
  // not verify it.
  if (!validForADay(dir.filePath(kCaCert)) || !validForADay(dir.filePath(kServerCert)) ||
      !validForADay(dir.filePath(kUntrustedCert))) {
    generate(folder);
  }
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<TestCa> ca(new TestCa);
  // Stored as an absolute path so that caCertificateFile() stays right if the process changes its
  // working directory.
  ca->folder_ = dir.absolutePath();
  ca->caCertificate_ = loadCertificate(dir.filePath(kCaCert));
  ca->serverCertificate_ = loadCertificate(dir.filePath(kServerCert));
  ca->serverKey_ = loadKey(dir.filePath(kServerKey));
  ca->untrustedCertificate_ = loadCertificate(dir.filePath(kUntrustedCert));
  ca->untrustedKey_ = loadKey(dir.filePath(kUntrustedKey));
  return ca;
}

// Safe to call from several threads at once, as call_once lets one do the work while the others
// wait. If the setup throws, the flag stays unset and the next call tries again. The temporary
// folder is kept in a static because its destructor deletes the files that caCertificateFile()
// points to.
const TestCa& TestCa::shared() {
  static std::once_flag once;
  static std::unique_ptr<QTemporaryDir> folder;
  static std::shared_ptr<const TestCa> ca;
  std::call_once(once, [] {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brisvale-ca-XXXXXX"));
    if (!folder->isValid()) {
      fail(QStringLiteral("cannot make a temporary folder"));
    }
    ca = createIn(folder->path());
  });
  return *ca;
}

QString TestCa::caCertificateFile() const { return QDir(folder_).filePath(kCaCert); }

QSslConfiguration TestCa::clientConfiguration() const {
  return tlsConfigurationWithExtraCa(QList<QSslCertificate>{caCertificate_});
}

}  // namespace platform::testing
