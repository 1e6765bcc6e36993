// Behaviour every PreferenceStore shares, run against the file store and the in-memory store,
// and what the in-memory store adds for tests.
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/storage/json_file_preference_store.h"
#include "platform/storage/memory_preference_store.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "storage_test_support.h"

#include <cmath>
#include <functional>
#include <limits>

namespace platform {
namespace {

// One kind of store to run the shared tests against: a name for the test output and a function
// that makes a fresh store.
struct StoreKind {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }
  // Receives the fixture's folder so that a file store stays inside it. The in-memory kind ignores
  // it.
  std::function<std::unique_ptr<PreferenceStore>(const QTemporaryDir&)> make;
};

const StoreKind kStoreKinds[] = {
    {"file",
     [](const QTemporaryDir& dir) -> std::unique_ptr<PreferenceStore> {
       return waitForTask(JsonFilePreferenceStore::open(dir.filePath(QStringLiteral("preferences.json"))));
     }},
    {"memory",
     [](const QTemporaryDir&) -> std::unique_ptr<PreferenceStore> {
       return std::make_unique<MemoryPreferenceStore>();
     }},
};

// Runs each TEST_P once per store kind, with a new folder and a new store each time. The tests use
// only the PreferenceStore interface, so what they check holds for both kinds.
class PreferenceStoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store_ = GetParam().make(dir_);
  }
  // Declared before store_ so that it is destroyed after it: the file store may still write
  // pending changes while closing and needs the folder then.
  QTemporaryDir dir_;
  std::unique_ptr<PreferenceStore> store_;
};

// What each getter answers for a value written with each setter.
struct Typed {
  std::optional<QString> text;
  std::optional<bool> flag;
  std::optional<qint64> integer;
  std::optional<double> real;
  std::optional<QStringList> list;
};

// Asks all five getters for the same key. For a stored value exactly one should answer, since a
// value is never converted to another type; for a missing key none does.
Typed readAll(const PreferenceStore& store, const QString& key) {
  return {store.getString(key), store.getBool(key), store.getInt(key), store.getDouble(key), store.getStringList(key)};
}

TEST_P(PreferenceStoreContract, EachValueKeepsItsType) {
  // Each of these 300,000 characters takes three bytes in UTF-8, so the value comes to 900,000
  // bytes and goes far beyond small buffers.
  const QString big = QString(300'000, QChar(u'节'));
  waitForTask(store_->setString(QStringLiteral("text"), QStringLiteral("zh")));
  // A null QString is stored as an empty text and the key then exists. Qt compares null and empty
  // strings as equal, so the check does not tell them apart.
  waitForTask(store_->setString(QStringLiteral("empty"), QString()));
  waitForTask(store_->setString(QStringLiteral("big"), big));
  waitForTask(store_->setBool(QStringLiteral("flag"), false));
  waitForTask(store_->setInt(QStringLiteral("int"), std::numeric_limits<qint64>::min()));
  // A whole number set as a double must stay a double: getInt has to answer nothing for it.
  waitForTask(store_->setDouble(QStringLiteral("whole"), 443.0));
  waitForTask(store_->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString()}));
  waitForTask(store_->setStringList(QStringLiteral("nolist"), {}));

  struct Case {
    const char* key;
    Typed expected;
  };
  // The expected answers stand in the order of the fields of Typed: text, flag, integer, real,
  // list. An empty pair of braces means that getter answers nothing. An empty list, as under
  // nolist, still counts as a value.
  const Case cases[] = {
      {"text", {QStringLiteral("zh"), {}, {}, {}, {}}},
      {"empty", {QString(), {}, {}, {}, {}}},
      {"big", {big, {}, {}, {}, {}}},
      {"flag", {{}, false, {}, {}, {}}},
      {"int", {{}, {}, std::numeric_limits<qint64>::min(), {}, {}}},
      {"whole", {{}, {}, {}, 443.0, {}}},
      {"list", {{}, {}, {}, {}, QStringList{QStringLiteral("a"), QString()}}},
      {"nolist", {{}, {}, {}, {}, QStringList{}}},
      {"missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Typed got = readAll(*store_, QLatin1String(c.key));
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.flag, c.expected.flag);
    EXPECT_EQ(got.integer, c.expected.integer);
    EXPECT_EQ(got.real, c.expected.real);
    EXPECT_EQ(got.list, c.expected.list);
    EXPECT_EQ(store_->contains(QLatin1String(c.key)), std::string(c.key) != "missing");
  }
  // Keys come back in the order they were first set. Sorted by name they would start with big.
  // Asking for missing has not added it.
  EXPECT_EQ(store_->keys(), (QStringList{QStringLiteral("text"), QStringLiteral("empty"), QStringLiteral("big"),
                                         QStringLiteral("flag"), QStringLiteral("int"), QStringLiteral("whole"),
                                         QStringLiteral("list"), QStringLiteral("nolist")}));
}

TEST_P(PreferenceStoreContract, AReadSeesAWriteBeforeItCompletes) {
  auto write = store_->setString(QStringLiteral("app_locale_code"), QStringLiteral("en"));
  // The task is still waiting for the event loop, but the setter has already changed the value
  // that readers see.
  EXPECT_FALSE(write.isReady());
  EXPECT_EQ(store_->getString(QStringLiteral("app_locale_code")), QStringLiteral("en"));
  auto removal = store_->remove(QStringLiteral("app_locale_code"));
  EXPECT_FALSE(store_->contains(QStringLiteral("app_locale_code")));
  // The write is awaited only after the removal was made. Its completion must not bring the
  // removed value back.
  waitForTask(write);
  waitForTask(removal);
  EXPECT_FALSE(store_->contains(QStringLiteral("app_locale_code")));
}

TEST_P(PreferenceStoreContract, TextAsUtf8IsTheSameValueAsText) {
  const std::string utf8 = "{\"name\":\"东京-7\"} 🇯🇵";
  waitForTask(store_->setStringUtf8(QStringLiteral("cache"), utf8));
  // The length is passed explicitly, so the whole text is converted. The flag at its end lies
  // outside the range of a single QChar and needs surrogate pairs.
  EXPECT_EQ(store_->getString(QStringLiteral("cache")), QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  ASSERT_TRUE(store_->getStringUtf8(QStringLiteral("cache")));
  EXPECT_EQ(*store_->getStringUtf8(QStringLiteral("cache")), utf8);
  // Text written as text reads back as its UTF-8 (a lone surrogate as U+FFFD); other types as none.
  waitForTask(store_->setString(QStringLiteral("text"), QStringLiteral("节") + QChar(0xD800)));
  // The shared pointer keeps this text alive on its own. The store must put a new text in place
  // when the value changes and not edit the one already handed out.
  const std::shared_ptr<const std::string> text = store_->getStringUtf8(QStringLiteral("text"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string("节\uFFFD"));
  // A text handed out stays as it was when the value changes.
  waitForTask(store_->setString(QStringLiteral("text"), QStringLiteral("later")));
  EXPECT_EQ(*text, std::string("节\uFFFD"));
  waitForTask(store_->setInt(QStringLiteral("int"), 7));
  // A value of another type and a missing key both give a null pointer, so callers have to check
  // it before reading the text.
  EXPECT_EQ(store_->getStringUtf8(QStringLiteral("int")), nullptr);
  EXPECT_EQ(store_->getStringUtf8(QStringLiteral("missing")), nullptr);
}

TEST_P(PreferenceStoreContract, ReplacingAValueMayChangeItsType) {
  waitForTask(store_->setInt(QStringLiteral("k"), 7));
  waitForTask(store_->setString(QStringLiteral("k"), QStringLiteral("7")));
  // The new value replaces the old one together with its type. The text 7 is not read as a number,
  // and the key is listed once.
  EXPECT_EQ(store_->getInt(QStringLiteral("k")), std::nullopt);
  EXPECT_EQ(store_->getString(QStringLiteral("k")), QStringLiteral("7"));
  EXPECT_EQ(store_->keys(), QStringList{QStringLiteral("k")});
}

TEST_P(PreferenceStoreContract, RemovingAMissingKeySucceeds) {
  EXPECT_NO_THROW(waitForTask(store_->remove(QStringLiteral("diag_last_upload_id"))));
  EXPECT_TRUE(store_->keys().isEmpty());
}

TEST_P(PreferenceStoreContract, RefusesNumbersThatAreNotFinite) {
  waitForTask(store_->setDouble(QStringLiteral("d"), 1.5));
  // JSON has no form for NaN or the infinities. Such a value is refused before it reaches the
  // view, so 1.5 stays readable, unlike a write that fails later and leaves its new value in view.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(waitForTask(store_->setDouble(QStringLiteral("d"), bad)), PreferenceWriteError);
    EXPECT_EQ(store_->getDouble(QStringLiteral("d")), 1.5);
  }
}

// Names each instance after its kind, as in
// Stores/PreferenceStoreContract.EachValueKeepsItsType/file. GoogleTest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContract, ::testing::ValuesIn(kStoreKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryPreferenceStore, StartsFromTheGivenValues) {
  MemoryPreferenceStore store(Json{{"device_id", "legacy-1"}, {"count", 2}});
  EXPECT_EQ(store.getString(QStringLiteral("device_id")), QStringLiteral("legacy-1"));
  EXPECT_EQ(store.getInt(QStringLiteral("count")), 2);
  // The starting values count as committed already, without any write having been made.
  EXPECT_EQ(store.committedValues(), (Json{{"device_id", "legacy-1"}, {"count", 2}}));
}

TEST(MemoryPreferenceStore, FailsWritesOnRequestButKeepsTheNewView) {
  MemoryPreferenceStore store;
  waitForTask(store.setString(QStringLiteral("a"), QStringLiteral("1")));
  store.setFailWrites(true);
  EXPECT_THROW(waitForTask(store.setString(QStringLiteral("a"), QStringLiteral("2"))), PreferenceWriteError);
  // The key b does not exist, but removing it still asks for a commit and so fails as well.
  EXPECT_THROW(waitForTask(store.remove(QStringLiteral("b"))), PreferenceWriteError);
  EXPECT_EQ(store.getString(QStringLiteral("a")), QStringLiteral("2"));
  // The view has moved on to 2 while the committed state stays at 1. Failed writes do not add to
  // the commit count.
  EXPECT_EQ(store.committedValues(), (Json{{"a", "1"}}));
  EXPECT_EQ(store.commitCount(), 1);

  store.setFailWrites(false);
  waitForTask(store.setBool(QStringLiteral("c"), true));
  // A commit takes in the whole view, so a arrives with its newer value 2 although its own write
  // failed.
  EXPECT_EQ(store.committedValues(), (Json{{"a", "2"}, {"c", true}}));
  EXPECT_EQ(store.commitCount(), 2);
}

TEST(MemoryPreferenceStore, RunsUnderAVirtualScheduler) {
  // Declared before the store that is given it, so it outlives that store.
  VirtualScheduler scheduler;
  MemoryPreferenceStore store(Json::object(), scheduler);
  scheduler.run(store.setString(QStringLiteral("app_locale_code"), QStringLiteral("zh")));
  EXPECT_EQ(store.commitCount(), 1);
  // The write completes without any virtual time having to pass, so it does not rest on a delay.
  EXPECT_EQ(scheduler.elapsed(), std::chrono::milliseconds{0});
}

}  // namespace
}  // namespace platform
