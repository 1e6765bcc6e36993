/*
 * Compares what the file store answers from memory with the bytes it leaves on disk. Each test
 * works in its own temporary folder, opens a store there, changes it through setters that return
 * tasks, and reads the file once those tasks have been awaited or the store has been closed. The
 * order of awaiting matters: a task held back keeps changes in one event loop turn, while
 * waitForTask or processEvents lets a write start. Other tests put unusable content or a blocked
 * folder in the way and check what is kept, moved aside or thrown.
 */
#include "platform/storage/json_file_preference_store.h"
#include "platform/async/wait_for.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "storage_test_support.h"

namespace platform {
namespace {

class JsonFilePreferenceStoreTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
  // folder path.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path() const { return dir_.filePath(QStringLiteral("preferences.json")); }
  std::unique_ptr<JsonFilePreferenceStore> open() const { return waitForTask(JsonFilePreferenceStore::open(path())); }
  // Gives empty bytes for a file that cannot be opened as well as for an empty one. A test that
  // must tell the two apart asks QFileInfo::exists.
  static QByteArray readBytes(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  Json fileJson() const { return parseJson(readBytes(path())); }
  // ASSERT_TRUE returns without a value, so this helper has to be void. The file is flushed and
  // closed when out leaves scope, before a store opens it.
  void writeBytes(const QByteArray& bytes) const {
    QFile out(path());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  // Hidden entries are included so that a leftover with a leading dot shows up too. Sorting by
  // name gives a fixed order to compare with.
  QStringList folderEntries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  // Removes the folder when the fixture is destroyed, which is after the stores local to a test
  // body are gone.
  QTemporaryDir dir_;
};

TEST_F(JsonFilePreferenceStoreTest, WritesOneJsonObjectWhoseMembersKeepTheirTypes) {
  auto store = open();
  waitForTask(store->setString(QStringLiteral("vpn_device_id_v2"), QStringLiteral("prod-windows-x")));
  waitForTask(store->setBool(QStringLiteral("velmora_vpn_had_stable_probe_v1"), true));
  waitForTask(store->setInt(QStringLiteral("count"), 3));
  waitForTask(store->setDouble(QStringLiteral("ratio"), 2.0));
  waitForTask(store->setStringList(QStringLiteral("list"), {QStringLiteral("中文")}));
  EXPECT_EQ(fileJson(), (Json{{"vpn_device_id_v2", "prod-windows-x"},
                              {"velmora_vpn_had_stable_probe_v1", true},
                              {"count", 3},
                              {"ratio", 2.0},
                              {"list", {"中文"}}}));
  // JSON comparison takes 2 and 2.0 as equal, so the check above would also pass if the ratio had
  // been written as an integer.
  EXPECT_TRUE(fileJson()["ratio"].is_number_float());

  // A second store over the file reads the same typed values.
  store.reset();
  // The values now come from the file alone. getInt finds nothing under ratio, so the written text
  // must have kept it a floating-point number.
  auto reopened = open();
  EXPECT_EQ(reopened->getDouble(QStringLiteral("ratio")), 2.0);
  EXPECT_EQ(reopened->getInt(QStringLiteral("ratio")), std::nullopt);
  EXPECT_EQ(reopened->getStringList(QStringLiteral("list")), QStringList{QStringLiteral("中文")});
  EXPECT_EQ(reopened->keys().size(), 5);
  EXPECT_TRUE(reopened->setAsidePath().isEmpty());
}

TEST_F(JsonFilePreferenceStoreTest, ChangesOfOneEventLoopTurnShareOneWrite) {
  auto store = open();
  // The tasks are kept and awaited only after the last change. Awaiting one inside the loop would
  // run the event loop and let a write start early.
  std::vector<QCoro::Task<void>> writes;
  for (int i = 0; i < 50; ++i) {
    writes.push_back(store->setInt(QStringLiteral("k%1").arg(i), i));
  }
  // k0 is set and removed in the same turn, so it never reaches the file: 50 keys set less one
  // leaves the 49 members checked below.
  writes.push_back(store->remove(QStringLiteral("k0")));
  for (auto& write : writes) {
    waitForTask(write);
  }
  EXPECT_EQ(store->completedWrites(), 1);
  const Json file = fileJson();
  EXPECT_EQ(file.size(), 49u);
  EXPECT_FALSE(file.contains("k0"));
  EXPECT_EQ(file["k49"], 49);
}

TEST_F(JsonFilePreferenceStoreTest, AChangeMadeDuringAWriteReachesTheFileAfterIt) {
  auto store = open();
  // The long text gives the first write real work, so the next two changes arrive while it is
  // under way.
  auto first = store->setString(QStringLiteral("cache.nodes.v1"), QString(200'000, QLatin1Char('x')));
  QCoreApplication::processEvents();  // the first write starts
  // Both changes come too late for the running write and share the one after it, which makes two
  // completed writes for three changes. That second write must carry the newest text, not the long
  // one.
  auto second = store->setString(QStringLiteral("cache.nodes.v1"), QStringLiteral("newest"));
  auto third = store->setBool(QStringLiteral("other"), true);
  waitForTask(first);
  waitForTask(second);
  waitForTask(third);
  EXPECT_EQ(store->completedWrites(), 2);
  EXPECT_EQ(fileJson(), (Json{{"cache.nodes.v1", "newest"}, {"other", true}}));
}

TEST_F(JsonFilePreferenceStoreTest, AMissingFileAndFolderGiveAnEmptyStoreAndAreMadeOnWrite) {
  // Neither a nor a/b exists yet. Opening must cope with that and make nothing; the first write
  // makes both folders.
  const QString nested = dir_.filePath(QStringLiteral("a/b/preferences.json"));
  auto store = waitForTask(JsonFilePreferenceStore::open(nested));
  EXPECT_TRUE(store->keys().isEmpty());
  EXPECT_TRUE(store->setAsidePath().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(nested));  // nothing is written until a change
  waitForTask(store->setString(QStringLiteral("app_locale_code"), QStringLiteral("zh")));
  EXPECT_EQ(parseJson(readBytes(nested)), (Json{{"app_locale_code", "zh"}}));
#ifndef Q_OS_WIN
  // Only this user's: the folders made and the file, also after a rewrite of an older,
  // looser file. (The user, group and other bits of Qt's permissions, as in an octal mode.)
  const auto mode = [](const QString& file) { return QFileInfo(file).permissions().toInt() & 0x0777; };
  // Qt keeps the user's bits in 0x0700, the group's in 0x0070 and the others' in 0x0007. The mask
  // drops the separate owner bits in 0x7000, so 0x0600 means the user may read and write and
  // nobody else may do anything.
  EXPECT_EQ(mode(nested), 0x0600);
  for (const char* folder : {"a", "a/b"}) EXPECT_EQ(mode(dir_.filePath(QString::fromLatin1(folder))), 0x0700) << folder;
  // ReadOther adds 0x0004, so the file is readable by others until the next write brings it back
  // to 0x0600.
  QFile::setPermissions(nested, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  waitForTask(store->setString(QStringLiteral("app_locale_code"), QStringLiteral("en")));
  EXPECT_EQ(mode(nested), 0x0600);
#endif
}

TEST_F(JsonFilePreferenceStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Covers empty and blank files, valid JSON that is not an object, an object cut short, text
  // after a complete object, and bytes that are not UTF-8 outside and inside a string.
  const QByteArray corrupt[] = {
      "", "   \n", "[1,2]", "null", "\"text\"", "{\"a\":", "{\"a\":1} trailing", "\xff\xfe{}", "{\"a\":\"\xff\"}"};
  // Accepts eight digits, a T, nine or twelve digits and a Z after the fixed prefix. A further
  // number such as -1 may follow.
  const QRegularExpression asideName(QStringLiteral("^preferences\\.json\\.corrupt-\\d{8}T\\d{9}(\\d{3})?Z(-\\d+)?$"));
  for (const QByteArray& bytes : corrupt) {
    SCOPED_TRACE(bytes.toStdString());
    // Clears the preferences file and the set-aside file of the previous case, so each case starts
    // from an empty folder.
    for (const QString& entry : folderEntries()) {
      QFile::remove(dir_.filePath(entry));
    }
    writeBytes(bytes);
    auto store = open();
    EXPECT_TRUE(store->keys().isEmpty());
    ASSERT_FALSE(store->setAsidePath().isEmpty());
    EXPECT_TRUE(asideName.match(QFileInfo(store->setAsidePath()).fileName()).hasMatch())
        << store->setAsidePath().toStdString();
    EXPECT_EQ(readBytes(store->setAsidePath()), bytes);
    // The file was moved, not copied: its old name stays free until the first write.
    EXPECT_FALSE(QFileInfo::exists(path()));

    waitForTask(store->setBool(QStringLiteral("fresh"), true));
    EXPECT_EQ(fileJson(), (Json{{"fresh", true}}));
    EXPECT_EQ(readBytes(store->setAsidePath()), bytes);  // the old file stays aside
  }
}

TEST_F(JsonFilePreferenceStoreTest, AnUnreadableFileIsMovedAsideToo) {
  // A folder where the file should be cannot be read as a file, whoever runs the test.
  ASSERT_TRUE(QDir().mkpath(path()));
  // The unreadable entry is renamed whole, so the set-aside path is itself a folder. That frees
  // the name for the ordinary file the write below creates.
  auto store = open();
  EXPECT_TRUE(store->keys().isEmpty());
  ASSERT_FALSE(store->setAsidePath().isEmpty());
  EXPECT_TRUE(QFileInfo(store->setAsidePath()).isDir());
  waitForTask(store->setInt(QStringLiteral("n"), 1));
  EXPECT_EQ(fileJson(), (Json{{"n", 1}}));
}

TEST_F(JsonFilePreferenceStoreTest, AFailedWriteThrowsAndTheNextOneCarriesTheChange) {
  const QString folder = dir_.filePath(QStringLiteral("support"));
  const QString file = folder + QStringLiteral("/preferences.json");
  auto store = waitForTask(JsonFilePreferenceStore::open(file));
  // This write creates the support folder, which is then swapped for a plain file of the same
  // name.
  waitForTask(store->setString(QStringLiteral("a"), QStringLiteral("1")));

  // Replace the folder with a plain file: nothing can be written there any more.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  {
    // Opening for writing is enough to create the file. The inner scope closes it again before it
    // is removed further down.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // Caught by hand rather than with EXPECT_THROW because the message is examined: it must not
  // repeat the preference's value.
  try {
    waitForTask(store->setString(QStringLiteral("b"), QStringLiteral("secret-free")));
    FAIL() << "the write should have failed";
  } catch (const PreferenceWriteError& error) {
    EXPECT_FALSE(error.message().contains(QStringLiteral("secret-free")));
  }
  // A failed write does not roll back the change in memory, so readers still see b.
  EXPECT_EQ(store->getString(QStringLiteral("b")), QStringLiteral("secret-free"));

  // With the blocker gone the store has to make the folder again. Each write carries all values,
  // so the file regains a, whose earlier copy was deleted, and b, whose own write failed, along
  // with c.
  ASSERT_TRUE(QFile::remove(folder));
  waitForTask(store->setString(QStringLiteral("c"), QStringLiteral("3")));
  EXPECT_EQ(parseJson(readBytes(file)), (Json{{"a", "1"}, {"b", "secret-free"}, {"c", "3"}}));
}

TEST_F(JsonFilePreferenceStoreTest, ClosingTheStoreWritesWhatIsStillPending) {
  auto store = open();
  auto first = store->setString(QStringLiteral("early"), QStringLiteral("1"));
  // Lets the write of early start, so the store is closed with one write running and one change
  // still waiting.
  QCoreApplication::processEvents();
  auto second = store->setString(QStringLiteral("late"), QStringLiteral("2"));
  store.reset();  // neither write has been awaited
  EXPECT_EQ(fileJson(), (Json{{"early", "1"}, {"late", "2"}}));
  // The tasks outlive the store, and awaiting them afterwards must still end without an error.
  EXPECT_NO_THROW(waitForTask(first));
  EXPECT_NO_THROW(waitForTask(second));
}

TEST_F(JsonFilePreferenceStoreTest, KeepsMembersOfOtherTypesAsTheyAre) {
  // None of the first three members fits a preference type: an object, a null and a list that is
  // not all text. The getters answer nothing for them, yet contains() is true and a rewrite caused
  // by s keeps them.
  writeBytes(R"({"nested": {"x": [1, {"y": null}]}, "nothing": null, "mixed": ["a", 1], "s": "v"})");
  auto store = open();
  EXPECT_EQ(store->getString(QStringLiteral("nested")), std::nullopt);
  EXPECT_EQ(store->getStringList(QStringLiteral("mixed")), std::nullopt);
  EXPECT_TRUE(store->contains(QStringLiteral("nothing")));
  waitForTask(store->setString(QStringLiteral("s"), QStringLiteral("w")));
  EXPECT_EQ(fileJson(), parseJson(R"({"nested": {"x": [1, {"y": null}]}, "nothing": null,
                                      "mixed": ["a", 1], "s": "w"})"));
}

// The file holds exactly the text of the values' indented dump, whichever values changed:
// each value's text is kept from the write that first needed it.
TEST_F(JsonFilePreferenceStoreTest, TheFileIsTheIndentedDumpOfTheValues) {
  // The number under u is the largest unsigned 64-bit value, beyond the range of qint64. It has to
  // survive the rewrites without being rounded or turned negative.
  writeBytes(
      R"({"nested": {"x": [1, {"y": null}], "e": {}}, "nothing": null, "mixed": ["a", 1.5], "u": 18446744073709551615,
                 "empty": [], "s": "v"})");
  auto store = open();
  // A text that itself holds JSON. Its quotes and backslashes must be escaped once more in the
  // file and come back unchanged.
  const QString envelope =
      QStringLiteral(R"({"saved_at":"2026-06-01T08:00:00.123Z","data":{"name":"香港 \"01\"\n/\t"}})");
  waitForTask(store->setString(QStringLiteral("cache.nodes.v1"), envelope));
  waitForTask(store->setStringList(QStringLiteral("list"), {QStringLiteral("中文"), QString(QChar(0x01))}));
  waitForTask(store->setStringList(QStringLiteral("none"), {}));
  // Holds a lead byte without its continuation, an encoded surrogate and a DEL character. The
  // first two are not valid UTF-8, yet the file must still parse.
  waitForTask(store->setStringUtf8(QStringLiteral("bytes"), std::string("a\xc3(b\xed\xa0\x80 \x7f")));
  // Texts escaped before they are set (as on a worker), valid UTF-8 or not.
  waitForTask(
      store->setPreparedText(QStringLiteral("prepared"), PreparedText::prepare("{\"名\":\"香港 \\\"01\\\"\"}\n")));
  waitForTask(store->setPreparedText(QStringLiteral("prepared bytes"), PreparedText::prepare("a\xc3(b")));
  EXPECT_EQ(store->getString(QStringLiteral("prepared")), QStringLiteral("{\"名\":\"香港 \\\"01\\\"\"}\n"));
  waitForTask(store->setString(QStringLiteral("键 \"q\""), QStringLiteral("中")));
  waitForTask(store->setDouble(QStringLiteral("ratio"), 0.1));
  waitForTask(store->setBool(QStringLiteral("flag"), false));
  waitForTask(store->setInt(QStringLiteral("count"), -3));
  // Taken from the file itself, so the comparison proves only the layout and escaping. The checks
  // at the end of the test prove the values.
  Json expected = parseJson(readBytes(path()));
  EXPECT_EQ(readBytes(path()).toStdString(), dumpJson(expected, 2));
  // One small change: the other members' texts stay as they were.
  waitForTask(store->setString(QStringLiteral("s"), QStringLiteral("w")));
  // The expected object is changed here rather than read again, so a kept text that went stale or
  // was lost would show as a difference.
  expected["s"] = "w";
  EXPECT_EQ(readBytes(path()).toStdString(), dumpJson(expected, 2));
  waitForTask(store->remove(QStringLiteral("nested")));
  expected.erase("nested");
  EXPECT_EQ(readBytes(path()).toStdString(), dumpJson(expected, 2));
  EXPECT_EQ(expected["cache.nodes.v1"], toUtf8(envelope));
  EXPECT_EQ(expected["u"].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(expected["prepared"], "{\"名\":\"香港 \\\"01\\\"\"}\n");
}

TEST_F(JsonFilePreferenceStoreTest, AnEmptyStoreWritesAnEmptyObject) {
  writeBytes(R"({"k": 1})");
  auto store = open();
  waitForTask(store->remove(QStringLiteral("k")));
  // Compared as bytes: the empty object has no line break or indentation, unlike the indented form
  // with members.
  EXPECT_EQ(readBytes(path()), QByteArray("{}"));
}

TEST_F(JsonFilePreferenceStoreTest, LeavesNoTemporaryFilesBehind) {
  auto store = open();
  for (int i = 0; i < 5; ++i) {
    waitForTask(store->setInt(QStringLiteral("i"), i));
  }
  // One file remains after five rewrites. The listing includes hidden entries, so a temporary file
  // with a leading dot would fail the check.
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("preferences.json")});
}

}  // namespace
}  // namespace platform
