// The client's start-up over damaged local state, as main.cpp starts it (app_main_probe), in a
// throwaway home: it shows its home with whatever can be kept, and names in the ring log what it
// set aside; a data folder it cannot use ends on the failure screen naming it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/core/json.h"

namespace {

class AppMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    dataFolder_ = home_.filePath(QStringLiteral("data/Tarnwick/brisvale"));
    diagnostics_ = dataFolder_ + QStringLiteral("/diagnostics");
  }

  // Starts the client and answers its one line ("home <title>" or "failed <text>").
  QString launch(const QStringList& arguments = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("BRISVALE_PIPE_DIR"), home_.filePath(QStringLiteral("pipes")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(QStringLiteral(APP_MAIN_PROBE), arguments);
    const bool ended = client.waitForFinished(60000);
    if (!ended) {
      client.kill();
      client.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the client did not quit";
    // A clean end: no crash on the way out (nor a leak, under the sanitizers).
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    // Every task it started ended before it did (loads in flight when it quit included).
    QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).trimmed().split(u'\n');
    EXPECT_EQ(lines.takeLast(), QStringLiteral("left 0"));
    return lines.join(u'\n');
  }

  static void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The one file of the folder whose name starts with `prefix`; empty when there is not one.
  static QString onlyFile(const QString& folder, const QString& prefix) {
    const QStringList names = QDir(folder).entryList({prefix + u'*'}, QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.front()) : QString();
  }

  QString preferences() const { return dataFolder_ + QStringLiteral("/preferences.json"); }
  QString ringFile() const { return diagnostics_ + QStringLiteral("/diag_ring.log"); }
  QString eventsFile() const { return diagnostics_ + QStringLiteral("/diag_events.json"); }

  QTemporaryDir home_;
  QString dataFolder_;
  QString diagnostics_;
};

TEST_F(AppMainTest, DamagedFilesAreSetAsideNamedAndTheHomeShows) {
  const QByteArray garbage(
      "\x7f"
      "ELF not preferences \xff\xfe");
  write(preferences(), garbage);
  write(eventsFile(), "{\"last_connect\": {\"at\": ");
  const QByteArray oldLines =
      "2026-06-26T08:00:00.000Z [connect] begin session=a node=hk-01\n"
      "2026-06-26T08:00:01.000Z [probe] bad \xc3\x28 bytes\n" +
      QByteArray(6000, 'x') + '\n';
  write(ringFile(), oldLines);

  EXPECT_EQ(launch(), QStringLiteral("home Orvanta"));

  const QString preferencesAside = onlyFile(dataFolder_, QStringLiteral("preferences.json.corrupt-"));
  ASSERT_FALSE(preferencesAside.isEmpty());
  EXPECT_EQ(read(preferencesAside), garbage);
  const QString eventsAside = onlyFile(diagnostics_, QStringLiteral("diag_events.json.corrupt-"));
  ASSERT_FALSE(eventsAside.isEmpty());
  EXPECT_EQ(read(eventsAside), "{\"last_connect\": {\"at\": ");
  // A new preference file with a new device identifier took the old one's place.
  const std::optional<platform::Json> fresh = platform::tryParseJson(read(preferences()));
  ASSERT_TRUE(fresh && fresh->is_object());
  EXPECT_TRUE(fresh->contains("vpn_device_id_v2"));

  // Only this user's: the data folders and every file written (the ring file was planted 0644).
  const auto mode = [](const QString& path) { return QFileInfo(path).permissions().toInt() & 0x0777; };
  EXPECT_EQ(mode(dataFolder_), 0x0700);
  EXPECT_EQ(mode(diagnostics_), 0x0700);
  EXPECT_EQ(mode(preferences()), 0x0600);
  EXPECT_EQ(mode(ringFile()), 0x0600);

  // The ring file kept its lines and names each thing set aside or mended.
  const QString ring = QString::fromUtf8(read(ringFile()));
  EXPECT_TRUE(read(ringFile()).startsWith(oldLines));
  for (const QString& named :
       {QStringLiteral("[startup] preference file could not be read as a JSON object; set aside as ") +
            QFileInfo(preferencesAside).fileName(),
        QStringLiteral("[startup] events file is not a JSON object; set aside as ") + QFileInfo(eventsAside).fileName(),
        QStringLiteral("[startup] ring file: 1 line(s) over 4096 characters restored cut")}) {
    EXPECT_TRUE(ring.contains(named)) << named.toStdString() << "\nin\n" << ring.right(1500).toStdString();
  }
}

TEST_F(AppMainTest, ValuesOfTheWrongTypeAreLeftAloneAndTheOthersKept) {
  platform::Json values = platform::Json::object();
  values["vpn_device_id_v2"] = "prod-windows-kept-device";
  values["app_locale_code"] = "en";
  values["cache.user.v1"] = R"({"saved_at": 5, "data": []})";  // an envelope of the wrong shape
  values["cache.membership.v1"] = "not json";
  values["cache.nodes.v1"] = 42;  // not even a text
  values["cache.selected_node.v1"] = platform::Json::array({1, 2});
  write(preferences(), QByteArray::fromStdString(platform::dumpJson(values)));

  EXPECT_EQ(launch(), QStringLiteral("home Tarnwick Global"));  // the English choice was read

  const std::optional<platform::Json> after = platform::tryParseJson(read(preferences()));
  ASSERT_TRUE(after && after->is_object());
  for (const char* key : {"vpn_device_id_v2", "app_locale_code", "cache.user.v1", "cache.membership.v1",
                          "cache.nodes.v1", "cache.selected_node.v1"}) {
    EXPECT_EQ(after->value(key, platform::Json()), values[key]) << key;
  }
  EXPECT_TRUE(QDir(dataFolder_).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files).isEmpty());
  EXPECT_FALSE(QString::fromUtf8(read(ringFile())).contains(QStringLiteral("[startup]")));
}

// Quit while the start-up waits for the preference file: the steps finish on the way out and
// what they stored is written.
TEST_F(AppMainTest, AQuitDuringStartUpEndsCleanlyAndKeepsWhatTheStepsStored) {
  EXPECT_EQ(launch({QStringLiteral("--quit-during-start-up")}), QString());
  const std::optional<platform::Json> stored = platform::tryParseJson(read(preferences()));
  ASSERT_TRUE(stored && stored->is_object());
  EXPECT_TRUE(stored->contains("vpn_device_id_v2"));
}

TEST_F(AppMainTest, ADataFolderThatCannotBeUsedShowsTheFailureNamingIt) {
  // A file where the data folder should be.
  write(dataFolder_, "not a folder");
  const QString line = launch();
  EXPECT_TRUE(line.startsWith(QStringLiteral("failed "))) << line.toStdString();
  EXPECT_TRUE(line.contains(dataFolder_)) << line.toStdString();
}

}  // namespace
