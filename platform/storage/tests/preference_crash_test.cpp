// A process killed (SIGKILL) in the middle of a preference write leaves the old or the new file
// whole, never a torn one.
#include "platform/async/wait_for.h"
#include "platform/storage/json_file_preference_store.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

namespace platform {
namespace {

const QString kWriter = QStringLiteral(PREFERENCE_WRITER_PATH);

struct Progress {
  qint64 begun = 0;
  qint64 done = 0;
};

// Takes in the writer's "begin N" / "done N" lines read so far.
void absorb(QProcess& writer, Progress& progress) {
  while (writer.canReadLine()) {
    const QList<QByteArray> words = writer.readLine().trimmed().split(' ');
    if (words.size() == 2 && words[0] == "begin") {
      progress.begun = words[1].toLongLong();
    } else if (words.size() == 2 && words[0] == "done") {
      progress.done = words[1].toLongLong();
    }
  }
}

// Reads the writer's lines until `count` writes have begun.
bool readUntilBegun(QProcess& writer, qint64 count, Progress& progress) {
  absorb(writer, progress);
  while (progress.begun < count) {
    if (!writer.waitForReadyRead(20'000)) {
      return false;
    }
    absorb(writer, progress);
  }
  return true;
}

TEST(PreferenceCrash, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("preferences.json"));
  int interruptedWrites = 0;

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(kWriter, {file});
    ASSERT_TRUE(writer.waitForStarted(10'000));

    Progress progress;
    ASSERT_TRUE(readUntilBegun(writer, 2 + round % 3, progress));
    // Land somewhere inside the write that has just begun.
    QThread::msleep(QRandomGenerator::global()->bounded(25));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10'000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);
    absorb(writer, progress);  // lines still buffered
    // A write that had begun and was not reported done was cut off by the kill.
    if (progress.begun > progress.done) {
      ++interruptedWrites;
    }

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const std::optional<Json> values = tryParseJson(bytes);
    ASSERT_TRUE(values.has_value()) << "the file is torn: " << bytes.size() << " bytes, ending \""
                                    << bytes.right(40).toStdString() << "\"";
    ASSERT_TRUE(values->is_object());
    const qint64 generation = (*values)["generation"].get<qint64>();
    // Every write reported durable is in the file; nothing newer than the last begun one.
    EXPECT_GE(generation, progress.done);
    EXPECT_LE(generation, progress.begun);
    const std::string expectedPrefix = "gen=" + std::to_string(generation) + ";";
    const std::string& payload = (*values)["payload"].get_ref<const std::string&>();
    EXPECT_EQ(payload.substr(0, expectedPrefix.size()), expectedPrefix);
    EXPECT_EQ(payload.size(), expectedPrefix.size() + 2'000'000);

    // The next start reads the file as it is, without setting it aside.
    auto store = waitForTask(JsonFilePreferenceStore::open(file));
    EXPECT_TRUE(store->setAsidePath().isEmpty());
    EXPECT_EQ(store->getInt(QStringLiteral("generation")), generation);
  }
  // The writer is almost always inside a write; a run where no kill cut one off shows nothing.
  EXPECT_GT(interruptedWrites, 0);
  std::printf("kills that cut off a write: %d of 8\n", interruptedWrites);
}

}  // namespace
}  // namespace platform
