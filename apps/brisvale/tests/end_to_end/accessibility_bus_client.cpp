// The client as a screen reader meets it: run inside the desktop that
// end_to_end_accessibility_bus_test starts (xcb on Xvfb, a session bus with the accessibility
// bus launcher, the toolkit's bridge on), it signs in and connects by its keys, then the tree
// reader, a process of its own, reads the client's accessible tree over the accessibility bus
// while this process keeps answering it. One case per language, each in its own desktop.

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>

#include "accessible_node_record.h"
#include "client_harness.h"
#include "models/node_info.h"
#include "pages/home/current_node_card.h"
#include "providers/selected_node_provider.h"
#include "qt_printers.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/probe/probe_standins.h"
#include "widgets/elided_label.h"

namespace brisvale::testing {
namespace {

using devstack::AccountArea;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

struct LanguageCase {
  const char* language;
  QString connected;   // the home's state text once connected
  QString disconnect;  // the power button's visible text then
};

void PrintTo(const LanguageCase& languageCase, std::ostream* out) { *out << languageCase.language; }

struct TreeRead {
  bool finished = false;
  int exitCode = -1;
  QList<AccessibleNodeRecord> records;
  QString errors;
};

// Runs the tree reader on this process's application and waits for it with the event loop
// running, so this process answers the reader's calls meanwhile.
TreeRead readOwnTree(ClientHarness& client) {
  QProcess reader;
  reader.setProcessChannelMode(QProcess::SeparateChannels);
  reader.setStandardInputFile(QProcess::nullDevice());
  reader.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  reader.start(QStringLiteral(ACCESSIBILITY_TREE_READER_PATH),
               {QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
                QStringLiteral("--timeout-ms"), QStringLiteral("30000")});
  TreeRead read;
  if (!reader.waitForStarted(10000)) {
    read.errors = reader.errorString();
    return read;
  }
  read.finished = client.waitUntil([&] { return reader.state() == QProcess::NotRunning; },
                                   QStringLiteral("the tree reader to finish"), 40s);
  if (!read.finished) {
    reader.kill();
    reader.waitForFinished(5000);
  }
  read.exitCode = reader.exitCode();
  read.records = parseRecords(reader.readAllStandardOutput());
  read.errors = QString::fromLocal8Bit(reader.readAllStandardError());
  return read;
}

using Takes = std::function<bool(const AccessibleNodeRecord&)>;

// The first shown node the predicate takes; null when none.
const AccessibleNodeRecord* shown(const QList<AccessibleNodeRecord>& records, const Takes& takes) {
  for (const AccessibleNodeRecord& record : records) {
    if (record.showing && takes(record)) return &record;
  }
  return nullptr;
}

qsizetype countShown(const QList<AccessibleNodeRecord>& records, const Takes& takes) {
  return std::count_if(records.begin(), records.end(),
                       [&](const AccessibleNodeRecord& record) { return record.showing && takes(record); });
}

// The first shown node the predicate takes with the nodes under it, in reading order; empty when
// none.
QList<AccessibleNodeRecord> shownSubtree(const QList<AccessibleNodeRecord>& records, const Takes& takes) {
  const AccessibleNodeRecord* top = shown(records, takes);
  if (top == nullptr) return {};
  QList<AccessibleNodeRecord> subtree{*top};
  for (qsizetype i = top - records.data() + 1; i < records.size() && records[i].depth > top->depth; ++i) {
    subtree.append(records[i]);
  }
  return subtree;
}

Takes labelNamed(const QString& text) {
  return [text](const AccessibleNodeRecord& r) { return r.role == u"label" && r.name == text; };
}

Takes labelWith(const QString& text) {
  return [text](const AccessibleNodeRecord& r) { return r.role == u"label" && r.name.contains(text); };
}

Takes named(const QString& role, const QString& name) {
  return [role, name](const AccessibleNodeRecord& r) { return r.role == role && r.name == name; };
}

// The shown nodes, one a line, for failure messages.
std::string describe(const QList<AccessibleNodeRecord>& records) {
  QStringList lines;
  for (const AccessibleNodeRecord& record : records) {
    if (!record.showing) continue;
    lines << QString(record.depth * 2, u' ') + QStringLiteral("[%1] \"%2\" \"%3\" \"%4\"%5")
                                                   .arg(record.role, record.name, record.description, record.text,
                                                        record.placed ? QString() : QStringLiteral(" (misplaced)"));
  }
  return lines.join(u'\n').toStdString();
}

class ConnectedHomeOnTheBus : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ConnectedHomeOnTheBus, AReaderOnTheBusReadsTheStateTheLineAndTheExitAddress) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "runs only inside the desktop end_to_end_accessibility_bus_test starts";
  ClientHarness::Options options;
  options.languageChoice = QString::fromLatin1(GetParam().language);
  ClientHarness client(options);
  ASSERT_TRUE(client.signInBeforeStart(QString::fromLatin1(AccountArea::kAliceEmail),
                                       QString::fromLatin1(AccountArea::kAlicePassword)));
  ASSERT_TRUE(client.start());
  // The bridge is on once it reached the accessibility bus.
  ASSERT_TRUE(client.waitUntil([] { return QAccessible::isActive(); },
                               QStringLiteral("the toolkit's bridge on the accessibility bus")));
  ASSERT_TRUE(client.waitForPressable(u"connect-button"));
  ASSERT_TRUE(client.click(u"connect-button"));
  const QString exitAddress = QString::fromLatin1(devstack::kStandinExitAddress);
  ASSERT_TRUE(client.waitUntil(
      [&] {
        return client.isShown(u"disconnect-button") && client.isShown(u"networkStatusCard.exitIp") &&
               client.find<ElidedLabel>(u"networkStatusCard.exitIp")->text().contains(exitAddress);
      },
      QStringLiteral("connected, with the exit address on the network card")));
  const auto* card = client.window().findChild<CurrentNodeCard*>();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->view().hasNode);
  const QString line = card->view().title;
  ASSERT_FALSE(line.isEmpty());
  const std::optional<NodeInfo> selected = client.read(selectedNodeProvider);
  ASSERT_TRUE(selected.has_value());

  const TreeRead read = readOwnTree(client);
  ASSERT_TRUE(read.finished) << read.errors.toStdString();
  ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
  ASSERT_FALSE(read.records.isEmpty());
  const QList<AccessibleNodeRecord>& tree = read.records;
  EXPECT_EQ(tree.first().role, QStringLiteral("application"));
  EXPECT_EQ(tree.first().depth, 0);

  // The state and the exit as static texts with their whole text; the controls by their keys
  // with their visible texts as descriptions, read once: the line card reads the line's name
  // and its detail itself, with no label of them under it.
  const QList<AccessibleNodeRecord> lineCard =
      shownSubtree(tree, named(QStringLiteral("push button"), u"current-node-card"_s));
  ASSERT_FALSE(lineCard.isEmpty()) << describe(tree);
  const QStringList lineTexts = lineCard.first().description.split(u'\n');
  EXPECT_TRUE(lineTexts.contains(line)) << "no line name " << line.toStdString() << " in\n" << describe(lineCard);
  EXPECT_TRUE(lineCard.first().description.contains(selected->id)) << describe(lineCard);
  EXPECT_EQ(shown(lineCard, labelWith(line)), nullptr) << describe(lineCard);
  // Each node where its parent lists it.
  EXPECT_EQ(countShown(tree, [](const AccessibleNodeRecord& r) { return !r.placed; }), 0) << describe(tree);
  const QList<AccessibleNodeRecord> network =
      shownSubtree(tree, [](const AccessibleNodeRecord& r) { return r.name == u"network-status-card"; });
  ASSERT_FALSE(network.isEmpty()) << describe(tree);
  EXPECT_NE(shown(network, labelWith(exitAddress)), nullptr)
      << "no exit address " << exitAddress.toStdString() << " in\n"
      << describe(network);
  // The state on the status line, besides the network card's row.
  EXPECT_GT(countShown(tree, labelNamed(GetParam().connected)), countShown(network, labelNamed(GetParam().connected)))
      << "no state text " << GetParam().connected.toStdString() << " on the status line in\n"
      << describe(tree);
  const AccessibleNodeRecord* power = shown(tree, named(QStringLiteral("push button"), u"disconnect-button"_s));
  ASSERT_NE(power, nullptr) << describe(tree);
  EXPECT_EQ(power->description, GetParam().disconnect);
}

INSTANTIATE_TEST_SUITE_P(Languages, ConnectedHomeOnTheBus,
                         ::testing::Values(LanguageCase{"zh", u"已连接"_s, u"断开"_s},
                                           LanguageCase{"en", u"Connected"_s, u"Disconnect"_s}),
                         [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace brisvale::testing
