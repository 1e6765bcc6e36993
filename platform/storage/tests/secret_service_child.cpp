// Runs inside the sessions that keychain_secret_store_test.cpp starts:
//   SecretServiceSession.*  under dbus-run-session with an unlocked gnome-keyring
//   SecretServiceAbsent.*   with no session bus at all
// BRISVALE_SECRET_MARKER holds a random text that every secret written here contains, so the
// parent can search the home folder for it in the clear.
#include "platform/async/wait_for.h"
#include "platform/storage/keychain_secret_store.h"
#include "platform/storage/secret_chunks.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QUuid>

#include "storage_test_support.h"

namespace platform {
namespace {

using testing_support::sameSecret;

const QString kService = QStringLiteral("brisvale-test");

QString marker() { return qEnvironmentVariable("BRISVALE_SECRET_MARKER"); }

// Measures UTF-8 bytes, not characters, since each of the two Chinese characters takes three
// bytes. The padding adds one byte a turn, so the result has exactly the size asked for, unless
// the marker and its suffix are already longer.
QString secretOfSize(int bytes) {
  QString text = marker() + QStringLiteral("-令牌-");
  while (text.toUtf8().size() < bytes) {
    text += QChar(static_cast<char16_t>(u'a' + text.size() % 26));
  }
  return text;
}

// A fresh name for each test keeps entries left by an aborted run from being found.
QString uniqueName() {
  return QStringLiteral("auth.bearer_credential.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SecretServiceSession, RoundTripsLongAndShortSecrets) {
  // An empty marker would make the parent's search of the home folder meaningless.
  ASSERT_FALSE(marker().isEmpty());
  KeychainSecretStore store(kService);
  const QString name = uniqueName();
  EXPECT_TRUE(sameSecret(waitForTask(store.read(name)), std::nullopt));
  // Each write replaces the one before, growing, shrinking and growing again, so parts left from a
  // longer secret would spoil a later read.
  for (int size : {8 * 1024, 20'000, 40, 3000}) {
    SCOPED_TRACE(size);
    const QString secret = secretOfSize(size);
    waitForTask(store.write(name, secret));
    EXPECT_TRUE(sameSecret(waitForTask(store.read(name)), secret));
  }
  waitForTask(store.remove(name));
  EXPECT_TRUE(sameSecret(waitForTask(store.read(name)), std::nullopt));
  EXPECT_NO_THROW(waitForTask(store.remove(name)));
}

TEST(SecretServiceSession, StoresLongSecretsInPartsWithinTheCredentialLimit) {
  KeychainSecretStore store(kService);
  const QString name = uniqueName();
  waitForTask(store.write(name, secretOfSize(8 * 1024)));

  // A second backend on the same service sees the raw entries that the store joins together.
  auto entries = makeKeychainEntryBackend(kService);
  const std::optional<QByteArray> head = waitForTask(entries->readEntry(name));
  ASSERT_TRUE(head.has_value());
  const std::optional<SecretHead> parsed = parseSecretHead(*head);
  ASSERT_TRUE(parsed.has_value());
  // With a limit of 2560, 8192 bytes fill three parts and leave 512 for a fourth. Part numbers
  // start at 1.
  EXPECT_EQ(parsed->partCount, 4);
  for (int index = 1; index <= parsed->partCount; ++index) {
    const auto part = waitForTask(entries->readEntry(secretPartName(name, parsed->set, index)));
    ASSERT_TRUE(part.has_value());
    EXPECT_LE(part->size(), kCredentialBlobLimit);
  }
  waitForTask(store.remove(name));
  // Removing the secret must take its parts along and not just the head.
  EXPECT_EQ(waitForTask(entries->readEntry(secretPartName(name, parsed->set, 1))), std::nullopt);
}

TEST(SecretServiceSession, ReadsAndDeletesMissingEntriesWithoutError) {
  auto entries = makeKeychainEntryBackend(kService);
  const QString name = uniqueName();
  EXPECT_EQ(waitForTask(entries->readEntry(name)), std::nullopt);
  EXPECT_NO_THROW(waitForTask(entries->deleteEntry(name)));
  // The leading NUL and the byte 0xff, which is invalid in UTF-8, would be lost if the entry were
  // handled as text. The length 8 counts both.
  waitForTask(entries->writeEntry(name, QByteArray("\0binary\xff", 8)));
  EXPECT_EQ(waitForTask(entries->readEntry(name)), QByteArray("\0binary\xff", 8));
  waitForTask(entries->deleteEntry(name));
  EXPECT_EQ(waitForTask(entries->readEntry(name)), std::nullopt);
}

TEST(SecretServiceSession, KeepsServicesApart) {
  KeychainSecretStore mine(kService);
  KeychainSecretStore other(kService + QStringLiteral("-other"));
  const QString name = uniqueName();
  waitForTask(mine.write(name, secretOfSize(100)));
  EXPECT_TRUE(sameSecret(waitForTask(other.read(name)), std::nullopt));
  waitForTask(mine.remove(name));
}

// The three operations must throw when there is no session bus. The write error may carry any code
// but corrupt, and its message must not contain the marker, which stands in every secret made
// here.
TEST(SecretServiceAbsent, FailsEveryOperationWithoutFallingBack) {
  KeychainSecretStore store(kService);
  const QString name = uniqueName();
  const QString secret = secretOfSize(8 * 1024);
  try {
    waitForTask(store.write(name, secret));
    FAIL() << "a write without protected storage must fail";
  } catch (const SecretStoreError& error) {
    EXPECT_NE(error.code(), SecretStoreError::Code::corrupt);
    EXPECT_FALSE(error.message().contains(marker()));
    std::printf("write failed as expected: %s\n", error.what());
  }
  EXPECT_THROW(waitForTask(store.read(name)), SecretStoreError);
  EXPECT_THROW(waitForTask(store.remove(name)), SecretStoreError);
}

}  // namespace
}  // namespace platform
