#include "diagnostics/diagnostic_ring_log.h"

#include <gtest/gtest.h>

#include "diagnostics/diagnostic_redaction.h"

namespace brisvale {
namespace {

using std::chrono::microseconds;

// 2026-06-26T08:00:00Z
constexpr qint64 kBaseMicros = 1782460800LL * 1000000;

class RingLogTest : public ::testing::Test {
 protected:
  RingLogTest() : log([this] { return now; }) {
    log.setOnLineAppended([this](const QString& line) { hooked.append(line); });
  }

  platform::UtcTime now = platform::fromMicros(kBaseMicros + 123000);
  DiagnosticRingLog log;
  QStringList hooked;
};

TEST_F(RingLogTest, LineIsTimeTagAndRedactedText) {
  log.line("connect", "begin session=s1 node=n1");
  now = platform::fromMicros(kBaseMicros + 123456);
  log.line("password", "token=abc");  // the tag is stored as given
  const QStringList expected = {"2026-06-26T08:00:00.123Z [connect] begin session=s1 node=n1",
                                "2026-06-26T08:00:00.123456Z [password] credential=***"};
  EXPECT_EQ(log.snapshotLines(), expected);
  EXPECT_EQ(hooked, expected);  // the hook gets exactly the stored lines
  EXPECT_EQ(log.charCount(), expected[0].size() + 1 + expected[1].size() + 1);
}

TEST_F(RingLogTest, LongTextIsCappedWithTheTruncationMarker) {
  const QString text = QStringLiteral("a ").repeated(1500);  // 3,000 units, nothing to redact
  log.line("probe", text);
  EXPECT_EQ(log.snapshotLines().constFirst(), "2026-06-26T08:00:00.123Z [probe] " + redactDiagnosticLine(text));
  EXPECT_TRUE(log.snapshotLines().constFirst().endsWith(QString::fromUtf16(u"\u2026[truncated len=3000]")));
}

TEST_F(RingLogTest, TheLineAfterTheLastAllowedDropsTheOldest) {
  for (int i = 1; i <= DiagnosticRingLog::kMaxLines + 1; ++i) {
    log.line("t", QString::number(i));
  }
  const QStringList lines = log.snapshotLines();
  ASSERT_EQ(lines.size(), DiagnosticRingLog::kMaxLines);
  EXPECT_TRUE(lines.constFirst().endsWith("] 2"));
  EXPECT_TRUE(lines.constLast().endsWith("] 2801"));
  qsizetype chars = 0;
  for (const QString& line : lines) {
    chars += line.size() + 1;
  }
  EXPECT_EQ(log.charCount(), chars);
}

TEST_F(RingLogTest, CharacterLimitCountsOneNewlinePerLine) {
  // Two restored lines filling the limit exactly are both kept.
  const qsizetype half = DiagnosticRingLog::kMaxChars / 2 - 1;
  log.restoreLines({QString(half, u'a'), QString(half, u'b')});
  EXPECT_EQ(log.lineCount(), 2);
  EXPECT_EQ(log.charCount(), DiagnosticRingLog::kMaxChars);

  log.line("t", "x");  // over the limit: the oldest goes
  const QStringList lines = log.snapshotLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(u'b'));
  EXPECT_TRUE(lines[1].endsWith("[t] x"));
}

TEST_F(RingLogTest, RestoreKeepsTheNewestWithinBothLimitsWithoutTheHook) {
  const QString big(4 * 1024 * 1024, u'z');
  log.restoreLines({"old " + big, "mid " + big, "new " + big});
  ASSERT_EQ(log.lineCount(), 2);
  EXPECT_TRUE(log.snapshotLines()[0].startsWith("mid "));
  EXPECT_EQ(log.charCount(), 2 * (big.size() + 5));

  QStringList many;
  for (int i = 0; i < 5000; ++i) {
    many.append(QStringLiteral("line %1 token=x").arg(i));  // restored lines are not redacted again
  }
  log.restoreLines(many);
  EXPECT_EQ(log.snapshotLines(), many.mid(5000 - DiagnosticRingLog::kMaxLines));
  EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(RingLogTest, ClearEmptiesWithoutTheHook) {
  log.line("t", "one");
  hooked.clear();
  log.clear();
  EXPECT_EQ(log.lineCount(), 0);
  EXPECT_EQ(log.charCount(), 0);
  EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(RingLogTest, SnapshotIsNotChangedByLaterLines) {
  log.line("t", "one");
  const QStringList snapshot = log.snapshotLines();
  log.line("t", "two\nthree");  // a newline stays inside one entry in memory
  EXPECT_EQ(snapshot.size(), 1);
  EXPECT_EQ(log.lineCount(), 2);
}

TEST_F(RingLogTest, AThrowingHookDoesNotReachTheCaller) {
  log.setOnLineAppended([](const QString&) { throw std::runtime_error("disk gone"); });
  EXPECT_NO_THROW(log.line("t", "kept"));
  EXPECT_EQ(log.lineCount(), 1);
}

}  // namespace
}  // namespace brisvale
