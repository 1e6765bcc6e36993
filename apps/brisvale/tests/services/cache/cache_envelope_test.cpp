/*
 * Tests the cache that stores a value with its save time as one JSON text under a preference key.
 * Envelopes are written and read through a small sample type with its own encoder and decoder, and
 * raw texts are seeded to imitate damaged entries. Reading turns each defect into an absent value,
 * while a failed write is thrown to the caller. The last tests cover the JSON object parser in its
 * text and UTF-8 forms.
 */
#include "services/cache/local_cache_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_preference_store.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::waitForTask;

// The sample payload. The cache handles it only through the encoder and decoder passed with each
// call, and equality lets whole envelopes be compared.
struct Node {
  QString name;
  int port = 0;
  bool operator==(const Node&) const = default;
};

Json encodeNode(const Node& node) {
  // The order of these assignments shows in the stored text, which the round-trip test compares
  // exactly: "name" comes before "port".
  Json json = Json::object();
  json["name"] = platform::toUtf8(node.name);
  json["port"] = node.port;
  return json;
}

Node decodeNode(const Json& json) {
  // Throwing is how a decoder refuses a payload. The cache must catch it and report the envelope
  // as absent.
  if (!json.contains("name") || !json.contains("port")) {
    throw std::runtime_error("not a node");
  }
  return Node{platform::fromUtf8(json.at("name").get<std::string>()), json.at("port").get<int>()};
}

const QString kKey = QStringLiteral("cache.nodes.v1");

class CacheEnvelopeTest : public ::testing::Test {
 protected:
  std::optional<CacheEnvelope<Node>> read() { return waitForTask(cache_.readEnvelope<Node>(kKey, decodeNode)); }
  // Stores the text as it is, past the envelope writer, so a test can plant entries the writer
  // would not produce.
  void seed(const QString& text) { waitForTask(preferences_.setString(kKey, text)); }

  // The order matters: the source is built on the preferences and the cache on the source.
  platform::MemoryPreferenceStore preferences_;
  FixedPreferenceStoreSource source_{preferences_};
  LocalCacheStore cache_{source_};
};

TEST_F(CacheEnvelopeTest, RoundTripKeepsTheValueAndTheSaveTimeToTheMicrosecond) {
  const platform::UtcTime savedAt = *platform::parseIso(u"2026-06-26T08:15:30.123456Z");
  const CacheEnvelope<Node> written(Node{QStringLiteral("东京 1"), 51820}, savedAt);
  waitForTask(cache_.writeEnvelope<Node>(kKey, written, encodeNode));

  // One compact text, "saved_at" first.
  EXPECT_EQ(preferences_.getString(kKey).value_or(QString()),
            QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.123456Z","data":{"name":"东京 1","port":51820}})"));
  const std::optional<CacheEnvelope<Node>> back = read();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, written);
  // Compares the times directly as well, so a lost microsecond, .123456 read back as .123, would
  // show here.
  EXPECT_EQ(platform::toMicros(back->savedAt()), platform::toMicros(savedAt));
}

// The fraction has three digits when the microseconds are whole milliseconds: .120 is neither
// shortened to .12 nor padded to .120000.
TEST_F(CacheEnvelopeTest, WholeMillisecondsAreWrittenWithThreeDigits) {
  const CacheEnvelope<Node> written(Node{QStringLiteral("a"), 1}, *platform::parseIso(u"2026-06-26T08:15:30.120Z"));
  waitForTask(cache_.writeEnvelope<Node>(kKey, written, encodeNode));
  EXPECT_TRUE(preferences_.getString(kKey)->startsWith(QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.120Z",)")));
}

TEST_F(CacheEnvelopeTest, AnOffsetSaveTimeReadsInUtc) {
  seed(QStringLiteral(R"({"saved_at":"2026-06-26T16:15:30+08:00","data":{"name":"n","port":1}})"));
  const auto back = read();
  ASSERT_TRUE(back.has_value());
  // 16:15:30 at +08:00 is eight hours ahead of UTC, so it reads as 08:15:30.
  EXPECT_EQ(platform::formatIso(back->savedAt()), QStringLiteral("2026-06-26T08:15:30.000Z"));
}

// Every defect of the stored text reads as no envelope and leaves the text in place.
TEST_F(CacheEnvelopeTest, DamagedEnvelopesReadAsAbsentAndStayStored) {
  // The rows go from texts that are no JSON object, through a missing or wrongly typed payload, to
  // a save time that is missing, null, unparsable or a number. The last row has a valid outer form
  // and fails only in decodeNode.
  const QStringList damaged = {
      QString(),
      QStringLiteral("   \n\t"),
      QStringLiteral("[]"),
      QStringLiteral("null"),
      QStringLiteral("{\"saved_at\":"),
      QStringLiteral("\"text\""),
      QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.123Z","data":[1,2]})"),
      QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.123Z","data":null})"),
      QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.123Z"})"),
      QStringLiteral(R"({"data":{"name":"n","port":1}})"),
      QStringLiteral(R"({"saved_at":null,"data":{"name":"n","port":1}})"),
      QStringLiteral(R"({"saved_at":"yesterday","data":{"name":"n","port":1}})"),
      QStringLiteral(R"({"saved_at":1782461730,"data":{"name":"n","port":1}})"),
      // The decoder throws on this one.
      QStringLiteral(R"({"saved_at":"2026-06-26T08:15:30.123Z","data":{"title":"no node"}})"),
  };
  for (const QString& text : damaged) {
    seed(text);
    EXPECT_FALSE(read().has_value()) << text.toStdString();
    // Reading must not delete or rewrite the entry, even when it cannot use it.
    EXPECT_EQ(preferences_.getString(kKey), text) << text.toStdString();
  }
}

// The first read finds no key, the second a number where text is expected; neither may throw.
TEST_F(CacheEnvelopeTest, AValueOfAnotherTypeAndAMissingKeyReadAsAbsent) {
  EXPECT_FALSE(read().has_value());
  waitForTask(preferences_.setInt(kKey, 7));
  EXPECT_FALSE(read().has_value());
}

TEST_F(CacheEnvelopeTest, TheNextWriteReplacesADamagedEntryAndRemoveDeletesIt) {
  seed(QStringLiteral("{broken"));
  const CacheEnvelope<Node> fresh(Node{QStringLiteral("n"), 2}, platform::utcNow());
  waitForTask(cache_.writeEnvelope<Node>(kKey, fresh, encodeNode));
  // An absent envelope is unequal to any value, so this also checks that the read found one.
  EXPECT_EQ(read(), fresh);
  waitForTask(cache_.remove(kKey));
  EXPECT_FALSE(preferences_.contains(kKey));
}

// Unlike a bad read, a failed write is not swallowed: the caller learns that nothing was cached.
TEST_F(CacheEnvelopeTest, AFailedWriteFailsTheCaller) {
  preferences_.setFailWrites(true);
  const CacheEnvelope<Node> envelope(Node{QStringLiteral("n"), 2}, platform::utcNow());
  EXPECT_THROW(waitForTask(cache_.writeEnvelope<Node>(kKey, envelope, encodeNode)), platform::PreferenceWriteError);
}

// Valid JSON is not enough: the number 1 is refused because it is no object. Blanks around an
// object are accepted, and its keys keep their order, "b" before "a".
TEST(TryDecodeJsonMap, OnlyObjectsDecode) {
  EXPECT_FALSE(tryDecodeJsonMap(std::nullopt));
  EXPECT_FALSE(tryDecodeJsonMap(QStringLiteral("  ")));
  EXPECT_FALSE(tryDecodeJsonMap(QStringLiteral("1")));
  const auto object = tryDecodeJsonMap(QStringLiteral(R"( {"b":1,"a":{"c":[]}} )"));
  ASSERT_TRUE(object);
  EXPECT_EQ(platform::dumpJson(*object), R"({"b":1,"a":{"c":[]}})");
}

// Compares the two forms with each other instead of with fixed results, so they have to agree on
// refused texts as well. The last text starts with a UTF-8 byte order mark.
TEST(TryDecodeJsonMap, TheUtf8FormReadsAsTheTextForm) {
  for (const char* text : {"", "  ", "1", "[]", "{", " {\"b\":1,\"a\":{\"c\":[\"东京\"]}} ", "\xEF\xBB\xBF{}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tryDecodeJsonMapUtf8(std::string_view(text)), tryDecodeJsonMap(QString::fromUtf8(text)));
  }
  EXPECT_FALSE(tryDecodeJsonMapUtf8(std::nullopt));
}

}  // namespace
}  // namespace brisvale
