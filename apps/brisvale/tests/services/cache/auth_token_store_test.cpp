/*
 * Tests the store that keeps the bearer credential in protected storage and moves a plain copy out
 * of the preference file. Most tests put a starting state into the file, the protected storage or
 * both, call the token store, and then look at both places and at the bytes on disk. The last test
 * covers the process-wide store, whose reads and writes wait while it is held.
 */
#include "services/cache/auth_token_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/wait_for.h"
#include "platform/storage/json_file_preference_store.h"
#include "platform/storage/memory_secret_store.h"

namespace brisvale {
namespace {

using platform::MemorySecretStore;
using platform::waitForTask;
using Operation = MemorySecretStore::Operation;

// The same name is used for the protected entry and for the plain preference key.
const QString kName = QStringLiteral("auth.bearer_credential");

// Protected storage in memory; the preference store is the real file in a temporary folder,
// so the tests can read what reached the disk.
class AuthTokenStoreTest : public ::testing::Test {
 protected:
  AuthTokenStoreTest() { openPreferences(); }

  // Starts again from the given file, or from the file already there when none is given. The old
  // source goes first because it writes pending changes when destroyed, which could otherwise land
  // on top of the new content. The protected storage is not touched, so its secrets and call
  // counts carry over.
  void openPreferences(const QByteArray& initialFile = {}) {
    source_.reset();
    if (!initialFile.isEmpty()) {
      QFile file(path());
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(initialFile);
    }
    source_ = std::make_unique<FilePreferenceStoreSource>([this] { return path(); });
    // Points into the source, so it must be fetched again whenever the source is replaced and not
    // used after a reset.
    preferences_ = waitForTask(source_->obtain());
    // Rebuilt last, because the earlier token store was made on the source that was just
    // destroyed.
    tokens_ = std::make_unique<AuthTokenStore>(secrets_, *source_);
  }

  QString path() const { return dir_.filePath(QStringLiteral("preferences.json")); }
  // Reads the file afresh on each call, so it sees only what has been written out. A file that
  // cannot be opened gives empty bytes.
  QByteArray fileOnDisk() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Declared before the source and therefore destroyed after it, so the folder still exists when
  // the source makes its last write.
  QTemporaryDir dir_;
  MemorySecretStore secrets_;
  std::unique_ptr<FilePreferenceStoreSource> source_;
  platform::PreferenceStore* preferences_ = nullptr;
  std::unique_ptr<AuthTokenStore> tokens_;
};

// Trimming happens on reading, not on saving: "  tok-123 \n" is stored unchanged and read as
// "tok-123". hasToken() follows the trimmed value, so a stored entry of blanks counts as no token.
TEST_F(AuthTokenStoreTest, TheCredentialIsReadTrimmedAndABlankOneIsAbsent) {
  struct Case {
    QString stored;
    std::optional<QString> read;
  };
  const Case cases[] = {
      {QStringLiteral("  tok-123 \n"), QStringLiteral("tok-123")},
      {QStringLiteral("tok"), QStringLiteral("tok")},
      {QStringLiteral("   "), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Case& c : cases) {
    waitForTask(tokens_->saveToken(c.stored));
    EXPECT_EQ(secrets_.stored(kName), c.stored) << "stored as given";
    EXPECT_EQ(waitForTask(tokens_->readToken()), c.read) << c.stored.toStdString();
    EXPECT_EQ(waitForTask(tokens_->hasToken()), c.read.has_value()) << c.stored.toStdString();
  }
}

TEST_F(AuthTokenStoreTest, TheCredentialNeverReachesThePreferenceFile) {
  waitForTask(preferences_->setString(QStringLiteral("app_locale_code"), QStringLiteral("zh")));
  waitForTask(tokens_->saveToken(QStringLiteral("secret-bearer-4711")));
  EXPECT_EQ(waitForTask(tokens_->readToken()), QStringLiteral("secret-bearer-4711"));
  // A preference write after the save makes the file go out once more at a time when the
  // credential is known.
  waitForTask(preferences_->setString(QStringLiteral("other"), QStringLiteral("x")));
  source_.reset();  // writes whatever is pending
  const QByteArray file = fileOnDisk();
  // Proves the file was really written; without it the two checks below would also hold for a
  // missing file.
  EXPECT_TRUE(file.contains("app_locale_code"));
  EXPECT_FALSE(file.contains("secret-bearer-4711"));
  EXPECT_FALSE(file.contains("auth.bearer_credential"));
}

TEST_F(AuthTokenStoreTest, APlainCredentialOfAnEarlierReleaseMovesIntoProtectedStorageAtItsFirstRead) {
  openPreferences(R"({"auth.bearer_credential":" legacy-bearer-99 ","vpn_device_id_v2":"prod-windows-x"})");
  EXPECT_EQ(waitForTask(tokens_->readToken()), QStringLiteral("legacy-bearer-99"));
  // The move copies the text with its blanks; only the value handed to the caller is trimmed.
  EXPECT_EQ(secrets_.stored(kName), QStringLiteral(" legacy-bearer-99 "));
  EXPECT_FALSE(preferences_->contains(kName));
  // Gone from the disk when the read completes, not at some later write.
  EXPECT_FALSE(fileOnDisk().contains("legacy-bearer-99"));
  // Only the credential leaves the file; the other preferences stay.
  EXPECT_TRUE(fileOnDisk().contains("prod-windows-x"));

  // Later reads come from protected storage alone.
  EXPECT_EQ(waitForTask(tokens_->readToken()), QStringLiteral("legacy-bearer-99"));
  // Still one write after two reads, so the second read did not repeat the move.
  EXPECT_EQ(secrets_.callCount(Operation::write), 1);
}

// The plain copy may be removed only after the protected write has succeeded; the other order
// would lose the credential when that write fails. The read throws instead of returning the plain
// value, and the next read tries the move again.
TEST_F(AuthTokenStoreTest, AFailedMoveKeepsThePlainCredentialAndFailsTheRead) {
  openPreferences(R"({"auth.bearer_credential":"legacy-bearer-99"})");
  secrets_.setFailure(Operation::write, platform::SecretStoreError::Code::unavailable);
  EXPECT_THROW(waitForTask(tokens_->readToken()), platform::SecretStoreError);
  EXPECT_TRUE(preferences_->contains(kName));
  EXPECT_TRUE(fileOnDisk().contains("legacy-bearer-99"));

  // Lifts the failure, so this read can complete the move.
  secrets_.setFailure(Operation::write, std::nullopt);
  EXPECT_EQ(waitForTask(tokens_->readToken()), QStringLiteral("legacy-bearer-99"));
  EXPECT_FALSE(fileOnDisk().contains("legacy-bearer-99"));
}

// A plain value of blanks counts as absent, so nothing is written to protected storage.
TEST_F(AuthTokenStoreTest, ABlankPlainCredentialIsNotMoved) {
  openPreferences(R"({"auth.bearer_credential":"   "})");
  EXPECT_EQ(waitForTask(tokens_->readToken()), std::nullopt);
  EXPECT_EQ(secrets_.callCount(Operation::write), 0);
}

// The protected value wins. The plain copy is dropped without being moved, since moving it would
// overwrite the current credential with a stale one.
TEST_F(AuthTokenStoreTest, APlainCopyNextToAProtectedCredentialIsRemoved) {
  openPreferences(R"({"auth.bearer_credential":"stale-plain"})");
  secrets_.seed(kName, QStringLiteral("current"));
  EXPECT_EQ(waitForTask(tokens_->readToken()), QStringLiteral("current"));
  EXPECT_EQ(secrets_.stored(kName), QStringLiteral("current"));
  EXPECT_FALSE(fileOnDisk().contains("stale-plain"));
}

TEST_F(AuthTokenStoreTest, ClearingRemovesBothCopiesAndSucceedsWhenNothingIsStored) {
  waitForTask(tokens_->clearToken());
  EXPECT_FALSE(waitForTask(tokens_->hasToken()));

  openPreferences(R"({"auth.bearer_credential":"legacy"})");
  secrets_.seed(kName, QStringLiteral("current"));
  waitForTask(tokens_->clearToken());
  EXPECT_FALSE(secrets_.stored(kName).has_value());
  EXPECT_FALSE(preferences_->contains(kName));
  EXPECT_FALSE(fileOnDisk().contains("legacy"));
  // A plain copy left behind would be moved back in by this read and undo the sign-out.
  EXPECT_EQ(waitForTask(tokens_->readToken()), std::nullopt);
}

// Errors keep their code on the way to the caller, so a storage failure is not mistaken for a
// missing token. The message must not contain the credential.
TEST_F(AuthTokenStoreTest, ProtectedStorageFailuresReachTheCaller) {
  secrets_.seed(kName, QStringLiteral("tok"));
  secrets_.setFailure(Operation::read, platform::SecretStoreError::Code::accessDenied);
  try {
    waitForTask(tokens_->readToken());
    FAIL() << "the read did not fail";
  } catch (const platform::SecretStoreError& error) {
    EXPECT_EQ(error.code(), platform::SecretStoreError::Code::accessDenied);
    EXPECT_FALSE(error.message().contains(QStringLiteral("tok")));
  }
  secrets_.setFailure(Operation::remove, platform::SecretStoreError::Code::failed);
  // A failed removal has to be reported too, or the caller would take the credential as gone.
  EXPECT_THROW(waitForTask(tokens_->clearToken()), platform::SecretStoreError);
}

// The client holds the process store back until its first frame is painted.
TEST_F(AuthTokenStoreTest, AHeldProcessStoreAnswersOnlyAfterItsRelease) {
  secrets_.seed(kName, QStringLiteral("held-bearer"));
  // Puts the in-memory storage behind the process store for the length of this test. The token
  // store below is built on the process store, because the fixture's own one uses the memory
  // storage directly and would not be held.
  AuthTokenStore::ScopedProcessSecretStore useSecrets{secrets_};
  AuthTokenStore tokens(AuthTokenStore::processSecretStore(), *source_);
  // Gives the event loop several turns, so a task that is still not ready afterwards is waiting
  // for the release and not just for its first turn.
  auto turns = [] {
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  };

  AuthTokenStore::holdProcessSecretStore();
  QCoro::Task<std::optional<QString>> read = tokens.readToken();
  turns();
  EXPECT_FALSE(read.isReady());
  AuthTokenStore::releaseProcessSecretStore();
  EXPECT_EQ(waitForTask(read), QStringLiteral("held-bearer"));

  AuthTokenStore::holdProcessSecretStore();
  QCoro::Task<void> save = tokens.saveToken(QStringLiteral("new-bearer"));
  turns();
  EXPECT_FALSE(save.isReady());
  // The held save has not reached the storage yet: the old value is still there.
  EXPECT_EQ(secrets_.stored(kName), QStringLiteral("held-bearer"));
  AuthTokenStore::releaseProcessSecretStore();
  waitForTask(save);
  EXPECT_EQ(waitForTask(tokens.readToken()), QStringLiteral("new-bearer"));
}

}  // namespace
}  // namespace brisvale
