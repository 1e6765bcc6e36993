/*
 * Splits byte strings of chosen sizes and checks that head and parts keep to the limit, parse back
 * and join to the same bytes. Mismatched heads and parts must be refused, and the set letter and
 * part names for a next write must come out as expected. No store or backend takes part, so the
 * layout rules are tested alone.
 */
#include "platform/storage/secret_chunks.h"

#include <gtest/gtest.h>

#include "storage_test_support.h"

namespace platform {
namespace {

// The bytes run from '!' to 'z', so no NUL makes them look like a head. The pattern repeats only
// every 90 bytes, which lets lost or shifted bytes show.
QByteArray secretOfSize(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>('!' + (i * 7) % 90);
  }
  return bytes;
}

TEST(SplitSecret, EveryEntryFitsAndJoiningGivesTheSecretBack) {
  for (qsizetype size : {0, 1, 2559, 2560, 2561, 5120, 8192, 10'000, 65'536}) {
    SCOPED_TRACE(size);
    const QByteArray secret = secretOfSize(size);
    const SecretLayout layout = splitSecret(secret, kCredentialBlobLimit, 'b');
    EXPECT_LE(layout.head.size(), kCredentialBlobLimit);
    for (const QByteArray& part : layout.parts) {
      EXPECT_LE(part.size(), kCredentialBlobLimit);
      EXPECT_FALSE(part.isEmpty());
    }
    const bool fits = size <= kCredentialBlobLimit;
    EXPECT_EQ(layout.parts.isEmpty(), fits);
    if (fits) {
      EXPECT_EQ(layout.head, secret);  // stored as it is, as any other writer would
    } else {
      // Division rounded up: with a limit of 2560, 2561 bytes give 5120 / 2560 = 2 parts, and 5120
      // bytes also give 2.
      EXPECT_EQ(layout.parts.size(), (size + kCredentialBlobLimit - 1) / kCredentialBlobLimit);
      const std::optional<SecretHead> head = parseSecretHead(layout.head);
      ASSERT_TRUE(head.has_value());
      EXPECT_EQ(head->set, 'b');
      EXPECT_EQ(head->partCount, layout.parts.size());
      EXPECT_EQ(head->length, size);
    }
    EXPECT_EQ(joinSecret(layout.head, layout.parts), secret);
  }
}

TEST(SplitSecret, ASecretThatLooksLikeAHeadIsStillStoredInParts) {
  // The length is passed because the text starts with NUL, where a plain literal would end. Stored
  // as it is, this secret would be read back as a head.
  const QByteArray lookalike = QByteArray("\0parts:a:0:0", 12);
  const SecretLayout layout = splitSecret(lookalike, kCredentialBlobLimit, 'a');
  EXPECT_EQ(layout.parts.size(), 1);
  EXPECT_NE(layout.head, lookalike);
  EXPECT_EQ(joinSecret(layout.head, layout.parts), lookalike);
}

TEST(JoinSecret, RefusesPartsThatDoNotFitTheHead) {
  const QByteArray secret = secretOfSize(6000);
  const SecretLayout layout = splitSecret(secret, kCredentialBlobLimit, 'a');
  ASSERT_EQ(layout.parts.size(), 3);
  QList<QByteArray> missing = layout.parts;
  missing.removeLast();
  QList<QByteArray> extra = layout.parts;
  extra << "x";
  QList<QByteArray> shortPart = layout.parts;
  // The part count still matches here, so only the length can give the damage away.
  shortPart[1].chop(1);
  const QByteArray damagedHead = layout.head.left(layout.head.size() - 2) + "zz";

  EXPECT_EQ(joinSecret(layout.head, missing), std::nullopt);
  EXPECT_EQ(joinSecret(layout.head, extra), std::nullopt);
  EXPECT_EQ(joinSecret(layout.head, shortPart), std::nullopt);
  EXPECT_EQ(joinSecret(damagedHead, layout.parts), std::nullopt);
  EXPECT_EQ(joinSecret("plain", {"stray part"}), std::nullopt);
  EXPECT_EQ(joinSecret("plain", {}), QByteArray("plain"));
}

// The next set differs from the one the head names, so new parts never overwrite those still in
// use. Without a readable head the choice is 'a'.
TEST(NextSecretSet, AlternatesAwayFromTheCurrentHead) {
  const QByteArray big = secretOfSize(3000);
  EXPECT_EQ(nextSecretSet(std::nullopt), 'a');
  EXPECT_EQ(nextSecretSet(QByteArray("plain secret")), 'a');
  EXPECT_EQ(nextSecretSet(splitSecret(big, kCredentialBlobLimit, 'a').head), 'b');
  EXPECT_EQ(nextSecretSet(splitSecret(big, kCredentialBlobLimit, 'b').head), 'a');
  EXPECT_EQ(nextSecretSet(QByteArray("\0parts:?", 8)), 'a');
}

TEST(SecretPartName, NumbersPartsWithinTheirSet) {
  EXPECT_EQ(secretPartName(QStringLiteral("auth.bearer_credential"), 'a', 1),
            QStringLiteral("auth.bearer_credential#a1"));
  EXPECT_EQ(secretPartName(QStringLiteral("x"), 'b', 12), QStringLiteral("x#b12"));
}

}  // namespace
}  // namespace platform
