// Behaviour every SecretStore shares, run against the in-memory store and the chunked store
// over a backend with the Windows credential limit; then what each of them adds.
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/storage/chunked_secret_store.h"
#include "platform/storage/memory_secret_store.h"
#include "platform/storage/secret_chunks.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

#include "storage_test_support.h"

#include <functional>
#include <map>

namespace platform {
namespace {

using testing_support::sameSecret;

const QString kName = QStringLiteral("auth.bearer_credential");

// Entries of at most `limit` bytes, as Windows Credential Manager keeps them; a bigger entry
// is refused the way the real store refuses it. Mutations can be made to fail from a given
// one on, like a process that dies half-way through a write.
class LimitedEntryBackend final : public SecretEntryBackend {
 public:
  explicit LimitedEntryBackend(qsizetype limit) : limit_(limit) {}

  // Open to the tests, which inspect, plant and erase entries behind the store's back. The map is
  // sorted, so a head comes before its parts.
  std::map<QString, QByteArray> entries;
  // While set, each read throws this code, even for a name that has no entry.
  std::optional<SecretStoreError::Code> readFailure;
  int mutations = 0;
  // The zero-based number of the first change to fail: 0 fails at once, 3 lets three changes
  // through.
  int failMutationsFrom = -1;  // -1: never

  QCoro::Task<std::optional<QByteArray>> readEntry(QString name) override {
    // Even a zero delay suspends the coroutine, so the caller gets a pending task and overlapping
    // operations can meet here. The name is taken by value because it must outlive that
    // suspension.
    co_await Scheduler::instance().delay(std::chrono::milliseconds{0});
    if (readFailure) {
      throw SecretStoreError(*readFailure, QStringLiteral("read of %1 failed").arg(name));
    }
    if (auto it = entries.find(name); it != entries.end()) {
      // A copy: QCoro 0.8 moves from an lvalue given to co_return.
      co_return std::optional<QByteArray>(it->second);
    }
    co_return std::nullopt;
  }

  QCoro::Task<void> writeEntry(QString name, QByteArray bytes) override {
    co_await Scheduler::instance().delay(std::chrono::milliseconds{0});
    // Comes before the size check and the assignment: an interrupted write leaves the entries
    // untouched, and a refused oversized one still counts as a change.
    mutate(name);
    if (bytes.size() > limit_) {
      throw SecretStoreError(SecretStoreError::Code::failed,
                             QStringLiteral("credential size exceeds maximum size of %1").arg(limit_));
    }
    entries[name] = bytes;
  }

  // Deleting a missing name is no error, but it counts as a change like any other.
  QCoro::Task<void> deleteEntry(QString name) override {
    co_await Scheduler::instance().delay(std::chrono::milliseconds{0});
    mutate(name);
    entries.erase(name);
  }

 private:
  // Counts only while failures are armed, because the first condition cuts the second short. Once
  // the limit is reached all later changes fail too, so the store cannot clean up after itself,
  // just as a dead process could not.
  void mutate(const QString& name) {
    if (failMutationsFrom >= 0 && mutations++ >= failMutationsFrom) {
      throw SecretStoreError(SecretStoreError::Code::failed, QStringLiteral("interrupted at %1").arg(name));
    }
  }
  qsizetype limit_;
};

// Adds characters until the UTF-8 form has at least `size` bytes. A three-byte fill can overshoot:
// 40,000 with '中' starts from 14 bytes, adds 13,329 characters and ends at 40,001.
QString longSecret(int size, QChar fill) {
  QString text = QStringLiteral("Bearer 令牌-");
  while (text.toUtf8().size() < size) {
    text += fill;
  }
  return text;
}

struct StoreKind {
  const char* name;
  friend void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }
  // A factory and not a store, so each test starts with an empty one of its own.
  std::function<std::unique_ptr<SecretStore>()> make;
};

const StoreKind kStoreKinds[] = {
    {"memory", [] { return std::unique_ptr<SecretStore>(new MemorySecretStore); }},
    {"chunked",
     [] {
       return std::unique_ptr<SecretStore>(
           new ChunkedSecretStore(std::make_unique<LimitedEntryBackend>(kCredentialBlobLimit), kCredentialBlobLimit));
     }},
};

class SecretStoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  std::unique_ptr<SecretStore> store_ = GetParam().make();
};

TEST_P(SecretStoreContract, WritesReadsAndRemoves) {
  EXPECT_TRUE(sameSecret(waitForTask(store_->read(kName)), std::nullopt));
  // Each value overwrites the one before. The empty string must come back as a value and not as
  // nullopt, the padding must survive, and the last short value must not pick up parts of the long
  // one.
  for (const QString& value :
       {QStringLiteral("token"), QString(), QStringLiteral("  padded  "), longSecret(8 * 1024, QChar(u'x')),
        longSecret(40'000, QChar(u'中')), QStringLiteral("short again")}) {
    waitForTask(store_->write(kName, value));
    EXPECT_TRUE(sameSecret(waitForTask(store_->read(kName)), value));
  }
  waitForTask(store_->remove(kName));
  EXPECT_TRUE(sameSecret(waitForTask(store_->read(kName)), std::nullopt));
  EXPECT_NO_THROW(waitForTask(store_->remove(kName)));
}

// "a" is long enough to need parts in the chunked store, so removing "b" must touch neither its
// head nor its parts.
TEST_P(SecretStoreContract, KeepsNamesApart) {
  waitForTask(store_->write(QStringLiteral("a"), longSecret(9000, QChar(u'a'))));
  waitForTask(store_->write(QStringLiteral("b"), QStringLiteral("b")));
  waitForTask(store_->remove(QStringLiteral("b")));
  EXPECT_TRUE(sameSecret(waitForTask(store_->read(QStringLiteral("a"))), longSecret(9000, QChar(u'a'))));
  EXPECT_TRUE(sameSecret(waitForTask(store_->read(QStringLiteral("b"))), std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(Stores, SecretStoreContract, ::testing::ValuesIn(kStoreKinds),
                         [](const auto& info) { return std::string(info.param.name); });

class ChunkedSecretStoreTest : public ::testing::Test {
 protected:
  ChunkedSecretStoreTest() {
    auto backend = std::make_unique<LimitedEntryBackend>(kCredentialBlobLimit);
    // Taken before the move, which hands over ownership but leaves the object where it is, so the
    // pointer holds as long as store_ does.
    backend_ = backend.get();
    store_ = std::make_unique<ChunkedSecretStore>(std::move(backend), kCredentialBlobLimit);
  }
  QStringList entryNames() const {
    QStringList names;
    for (const auto& [name, bytes] : backend_->entries) {
      names << name;
    }
    return names;
  }
  void write(const QString& value) { waitForTask(store_->write(kName, value)); }
  std::optional<QString> read() { return waitForTask(store_->read(kName)); }

  LimitedEntryBackend* backend_;  // owned by store_
  std::unique_ptr<ChunkedSecretStore> store_;
};

TEST_F(ChunkedSecretStoreTest, KeepsOnlyTheEntriesOfTheCurrentSecret) {
  write(longSecret(8192, QChar(u'a')));  // 4 parts in set a
  EXPECT_EQ(entryNames(), (QStringList{kName, kName + QStringLiteral("#a1"), kName + QStringLiteral("#a2"),
                                       kName + QStringLiteral("#a3"), kName + QStringLiteral("#a4")}));
  write(longSecret(5000, QChar(u'b')));  // 2 parts in set b; set a goes
  EXPECT_EQ(entryNames(), (QStringList{kName, kName + QStringLiteral("#b1"), kName + QStringLiteral("#b2")}));
  write(QStringLiteral("short"));  // one plain entry
  EXPECT_EQ(entryNames(), QStringList{kName});
  EXPECT_EQ(backend_->entries[kName], QByteArray("short"));
  waitForTask(store_->remove(kName));
  EXPECT_TRUE(backend_->entries.empty());
}

// Repeats the same overwrite, cut off one change later each time. The order of changes is what
// keeps a secret whole: new parts go in beside the old ones, the head then switches over, and only
// after that do the old parts go.
TEST_F(ChunkedSecretStoreTest, AWriteThatStopsHalfWayLeavesTheOldOrTheNewSecretWhole) {
  const QString oldSecret = longSecret(8192, QChar(u'o'));
  const QString newSecret = longSecret(12'000, QChar(u'n'));
  // The new secret's 5 parts, its head and the 4 old parts: 10 changes.
  for (int stopAt = 0; stopAt <= 10; ++stopAt) {
    SCOPED_TRACE(stopAt);
    backend_->entries.clear();
    backend_->failMutationsFrom = -1;
    write(oldSecret);

    // The count from the round before is still there, and the limit is measured from the start of
    // this write.
    backend_->mutations = 0;
    backend_->failMutationsFrom = stopAt;
    bool failed = false;
    try {
      write(newSecret);
    } catch (const SecretStoreError&) {
      failed = true;
    }
    backend_->failMutationsFrom = -1;

    const std::optional<QString> seen = read();
    ASSERT_TRUE(seen.has_value());
    // Changes 0 to 4 are the parts and change 5 is the head. With stopAt 5 the head itself fails
    // and the old secret stays; with 6 it is in and the new one reads back.
    const bool headWritten = stopAt > 5;
    EXPECT_TRUE(*seen == (headWritten ? newSecret : oldSecret))
        << "read " << seen->left(20).toStdString() << "... of " << seen->size() << " characters";
    // For stopAt 6 to 9 the write reports a failure although the new secret already counts,
    // because deleting old parts failed. At 10 nothing is left to fail.
    EXPECT_EQ(failed, stopAt < 10);

    // The next write tidies up whatever the interrupted one left.
    write(QStringLiteral("tidy"));
    EXPECT_EQ(entryNames(), QStringList{kName});
  }
}

// The three tasks are started before any is awaited. The read must see exactly the first secret,
// neither nothing nor a mixture, so operations have to run in the order they were called.
TEST_F(ChunkedSecretStoreTest, RunsOverlappingOperationsOneAtATime) {
  const QString first = longSecret(9000, QChar(u'1'));
  const QString second = longSecret(7000, QChar(u'2'));
  auto writeFirst = store_->write(kName, first);
  auto readBetween = store_->read(kName);
  auto writeSecond = store_->write(kName, second);
  waitForTask(writeFirst);
  EXPECT_TRUE(sameSecret(waitForTask(readBetween), first));
  waitForTask(writeSecond);
  EXPECT_TRUE(sameSecret(read(), second));
  // One head and three parts: with a limit of 2560, 7000 bytes need 2560 + 2560 + 1880. The first
  // secret's parts must be gone.
  EXPECT_EQ(entryNames().size(), 1 + 3);
}

// The entry goes straight into the backend as bare UTF-8, so a value without a head must be read
// as the secret itself.
TEST_F(ChunkedSecretStoreTest, ReadsAPlainEntryLeftByAnotherWriter) {
  backend_->entries[kName] = QStringLiteral("旧令牌").toUtf8();
  EXPECT_TRUE(sameSecret(read(), QStringLiteral("旧令牌")));
}

TEST_F(ChunkedSecretStoreTest, ReportsPartsThatDoNotFitAsCorruptAndRecoversOnWrite) {
  write(longSecret(8192, QChar(u'c')));
  backend_->entries.erase(kName + QStringLiteral("#a3"));
  try {
    read();
    FAIL() << "a secret with a missing part must not read";
  } catch (const SecretStoreError& error) {
    EXPECT_EQ(error.code(), SecretStoreError::Code::corrupt);
  }
  write(QStringLiteral("fresh"));  // the head still names 4 parts: all of them go
  EXPECT_TRUE(sameSecret(read(), QStringLiteral("fresh")));
  EXPECT_EQ(entryNames(), QStringList{kName});

  // It starts like a head but its part count is no number. Handing it out as a plain secret would
  // hide the damage, so the read must throw, yet a write must still get through.
  backend_->entries[kName] = QByteArray("\0parts:a:x:1", 12);  // a damaged head
  EXPECT_THROW(read(), SecretStoreError);
  write(QStringLiteral("again"));
  EXPECT_TRUE(sameSecret(read(), QStringLiteral("again")));
}

// Only reads are set to fail, and the write fails as well, because it has to learn the current
// head before it changes anything.
TEST_F(ChunkedSecretStoreTest, PassesBackendFailuresOnUnchanged) {
  backend_->readFailure = SecretStoreError::Code::unavailable;
  for (auto operation : {0, 1}) {
    try {
      if (operation == 0) {
        read();
      } else {
        write(QStringLiteral("v"));
      }
      FAIL() << "expected a failure";
    } catch (const SecretStoreError& error) {
      EXPECT_EQ(error.code(), SecretStoreError::Code::unavailable);
    }
  }
  EXPECT_TRUE(backend_->entries.empty());  // a write never guesses past a failed read
}

// A failure set for one operation lasts until it is cleared with nullopt and leaves the others
// alone: the read works while remove is failing.
TEST(MemorySecretStore, RecordsCallsAndFailsOnRequest) {
  MemorySecretStore store;
  store.seed(kName, QStringLiteral("seeded"));
  store.setFailure(MemorySecretStore::Operation::write, SecretStoreError::Code::accessDenied);
  try {
    waitForTask(store.write(kName, QStringLiteral("new")));
    FAIL() << "expected a failure";
  } catch (const SecretStoreError& error) {
    EXPECT_EQ(error.code(), SecretStoreError::Code::accessDenied);
    EXPECT_FALSE(error.message().contains(QStringLiteral("new")));
  }
  EXPECT_EQ(store.stored(kName), QStringLiteral("seeded"));
  store.setFailure(MemorySecretStore::Operation::write, std::nullopt);
  store.setFailure(MemorySecretStore::Operation::remove, SecretStoreError::Code::failed);
  EXPECT_THROW(waitForTask(store.remove(kName)), SecretStoreError);
  EXPECT_TRUE(sameSecret(waitForTask(store.read(kName)), QStringLiteral("seeded")));

  // Failed calls are recorded too: write, remove, read. seed(), setFailure() and stored() are not.
  ASSERT_EQ(store.calls().size(), 3u);
  EXPECT_EQ(store.calls()[0].operation, MemorySecretStore::Operation::write);
  EXPECT_EQ(store.calls()[2].operation, MemorySecretStore::Operation::read);
  EXPECT_EQ(store.calls()[2].name, kName);
  EXPECT_EQ(store.callCount(MemorySecretStore::Operation::remove), 1);
}

// The call is recorded at once, but the value changes only when the task completes, so callers
// cannot come to rely on an immediate write.
TEST(MemorySecretStore, CompletesOnALaterEventLoopTurn) {
  MemorySecretStore store;
  auto write = store.write(kName, QStringLiteral("v"));
  EXPECT_FALSE(write.isReady());
  EXPECT_EQ(store.calls().size(), 1u);
  EXPECT_EQ(store.stored(kName), std::nullopt);
  waitForTask(write);
  EXPECT_EQ(store.stored(kName), QStringLiteral("v"));
}

TEST(MemorySecretStore, RunsUnderAVirtualScheduler) {
  // Declared before the store, so it is destroyed after it.
  VirtualScheduler scheduler;
  MemorySecretStore store(scheduler);
  scheduler.run(store.write(kName, QStringLiteral("v")));
  EXPECT_TRUE(sameSecret(scheduler.run(store.read(kName)), QStringLiteral("v")));
}

}  // namespace
}  // namespace platform
