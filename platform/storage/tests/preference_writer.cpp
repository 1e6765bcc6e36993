// Test helper: rewrites a large preference over and over until it is killed.
//   storage_preference_writer FILE
// Before each change it prints "begin N", after the write is durable "done N".
#include "platform/storage/json_file_preference_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

// The payload of generation n, so a reader can tell a whole value from a torn one.
QString payload(qint64 generation) {
  return QStringLiteral("gen=%1;").arg(generation) +
         QString(2'000'000, QChar(u'a' + static_cast<char16_t>(generation % 26)));
}

QCoro::Task<void> writeForever(QString file) {
  auto store = co_await platform::JsonFilePreferenceStore::open(file);
  for (qint64 generation = 1;; ++generation) {
    std::printf("begin %lld\n", static_cast<long long>(generation));
    std::fflush(stdout);
    auto text = store->setString(QStringLiteral("payload"), payload(generation));
    auto number = store->setInt(QStringLiteral("generation"), generation);
    co_await text;
    co_await number;
    std::printf("done %lld\n", static_cast<long long>(generation));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    return 2;
  }
  auto task = writeForever(QString::fromLocal8Bit(argv[1]));
  return app.exec();
}
