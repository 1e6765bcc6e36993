#include "platform/storage/json_file_preference_store.h"

#include "platform/async/off_thread.h"
#include "platform/core/simd_json.h"
#include "platform/core/utc_time.h"
#include "platform/storage/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <string>
#include <vector>

namespace platform {

Q_LOGGING_CATEGORY(lcPreferences, "brisvale.platform.storage.preferences", QtWarningMsg)

// A one-shot event that coroutines await; finishing it resumes them on a later event-loop turn.
struct JsonFilePreferenceStore::Ticket {
  bool finished = false;
  std::exception_ptr error;
  std::vector<std::coroutine_handle<>> waiters;

  void finish(std::exception_ptr failure) {
    finished = true;
    error = std::move(failure);
    QTimer::singleShot(0, [waiting = std::move(waiters)] {
      for (std::coroutine_handle<> handle : waiting) {
        handle.resume();
      }
    });
    waiters.clear();
  }

  // Holds a plain pointer: the awaiting frame keeps the ticket alive, and g++ 12 mishandles
  // awaiters with non-trivial destructors.
  struct Awaiter {
    Ticket* ticket;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      if (ticket->finished) {
        QTimer::singleShot(0, [handle] { handle.resume(); });
      } else {
        ticket->waiters.push_back(handle);
      }
    }
    void await_resume() const {
      if (ticket->error) {
        std::rethrow_exception(ticket->error);
      }
    }
  };
};

struct JsonFilePreferenceStore::WriteOutcome {
  bool done = false;
  QString error;  // empty when the write succeeded
};

namespace {

struct LoadOutcome {
  Json values = Json::object();
  QString setAsidePath;
};

QString setAsideName(const QString& path) {
  QString stamp = formatIso(utcNow());
  stamp.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char('.'));
  const QString base = path + QStringLiteral(".corrupt-") + stamp;
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate); ++n) {
    candidate = base + QLatin1Char('-') + QString::number(n);
  }
  return candidate;
}

// The whole file, with room after it for the padding of its read as JSON (no copy then).
std::string readAllPadded(QFile& file) {
  const qint64 expected = file.size();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(expected) + SimdDocument::kPadding);
  bytes.resize(static_cast<std::size_t>(expected));
  const qint64 read = file.read(bytes.data(), expected);
  if (read < 0) return {};  // file.error() tells
  bytes.resize(static_cast<std::size_t>(read));
  if (!file.atEnd()) {  // it grew meanwhile
    const QByteArray rest = file.readAll();
    bytes.append(rest.constData(), static_cast<std::size_t>(rest.size()));
  }
  return bytes;
}

LoadOutcome loadFile(const QString& path) {
  LoadOutcome outcome;
  const QFileInfo info(path);
  if (!info.exists()) {
    return outcome;
  }
  QString problem = QStringLiteral("cannot be read");
  if (!info.isDir()) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      std::string bytes = readAllPadded(file);
      if (file.error() == QFileDevice::NoError) {
        // The bytes (unless a large text took them over) and simdjson's document are freed
        // after the store is open.
        const auto dispose = [](SimdDocument document) { releaseOffThread(std::move(document)); };
        std::optional<Json> parsed = tryReadJson(bytes, dispose);
        releaseOffThread(std::move(bytes));
        if (parsed && parsed->is_object()) {
          outcome.values = std::move(*parsed);
          return outcome;
        }
        problem = QStringLiteral("is not a JSON object");
      }
    }
  }
  const QString aside = setAsideName(path);
  if (QDir().rename(path, aside)) {
    outcome.setAsidePath = aside;
    qCWarning(lcPreferences).noquote() << "preference file" << path << problem << "- moved to" << aside
                                       << "and starting empty";
  } else {
    qCWarning(lcPreferences).noquote() << "preference file" << path << problem
                                       << "and could not be moved aside; starting empty";
  }
  return outcome;
}

}  // namespace

QString JsonFilePreferenceStore::writeFile(const QString& path, const Members& members) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!makePrivateFolder(folder)) {
    return QStringLiteral("cannot create the folder %1").arg(folder);
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !makeOwnerOnly(file)) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  const auto put = [&file](std::string_view piece) {
    return file.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
  };
  if (!writeFileText(members, put)) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  // Flushes the temporary file to disk and renames it over the old one.
  if (!file.commit()) {
    return QStringLiteral("cannot replace %1: %2").arg(path, file.errorString());
  }
  return {};
}

JsonFilePreferenceStore::JsonFilePreferenceStore(QString filePath)
    : JsonBackedPreferenceStore(Json::object()), filePath_(std::move(filePath)) {
  worker_.setMaxThreadCount(1);
}

// The path is taken by value: the caller's text may be gone before the file is read.
QCoro::Task<std::unique_ptr<JsonFilePreferenceStore>> JsonFilePreferenceStore::open(QString filePath) {
  std::unique_ptr<JsonFilePreferenceStore> store(new JsonFilePreferenceStore(filePath));
  auto loaded = std::make_shared<Ticket>();
  auto outcome = std::make_shared<LoadOutcome>();
  JsonFilePreferenceStore* context = store.get();
  store->worker_.start([filePath, loaded, outcome, context] {
    *outcome = loadFile(filePath);
    QMetaObject::invokeMethod(
        context, [loaded] { loaded->finish(nullptr); }, Qt::QueuedConnection);
  });
  co_await Ticket::Awaiter{loaded.get()};
  store->replaceValues(std::move(outcome->values));
  store->setAsidePath_ = outcome->setAsidePath;
  co_return store;
}

JsonFilePreferenceStore::~JsonFilePreferenceStore() {
  worker_.waitForDone();
  // The outcome of the last write was posted to this object and will not be delivered.
  if (inFlight_) {
    finishWrite();
  }
  if (pending_) {
    const QString error = writeFile(filePath_, members());
    if (!error.isEmpty()) {
      qCWarning(lcPreferences) << "final preference write failed:" << error;
    }
    pending_->finish(error.isEmpty() ? nullptr : std::make_exception_ptr(PreferenceWriteError(error)));
    pending_.reset();
  }
}

QCoro::Task<void> JsonFilePreferenceStore::commit() {
  if (!pending_) {
    pending_ = std::make_shared<Ticket>();
  }
  const std::shared_ptr<Ticket> ticket = pending_;  // kept until this change is durable
  scheduleWrite();
  co_await Ticket::Awaiter{ticket.get()};
}

void JsonFilePreferenceStore::scheduleWrite() {
  if (inFlight_ || writeScheduled_) {
    return;  // a finishing write schedules the next one
  }
  writeScheduled_ = true;
  // Changes made in the same event-loop turn share one write.
  QTimer::singleShot(0, this, &JsonFilePreferenceStore::startWrite);
}

void JsonFilePreferenceStore::startWrite() {
  writeScheduled_ = false;
  if (inFlight_ || !pending_) {
    return;
  }
  inFlight_ = std::move(pending_);
  inFlightOutcome_ = std::make_shared<WriteOutcome>();
  // The snapshot shares the values: the GUI thread copies no value, however large.
  worker_.start([this, path = filePath_, snapshot = members(), outcome = inFlightOutcome_] {
    // Only the values that changed since the last write are escaped again.
    outcome->error = writeFile(path, snapshot);
    outcome->done = true;
    QMetaObject::invokeMethod(this, &JsonFilePreferenceStore::finishWrite, Qt::QueuedConnection);
  });
}

void JsonFilePreferenceStore::finishWrite() {
  if (!inFlight_) {
    return;
  }
  std::shared_ptr<Ticket> ticket = std::move(inFlight_);
  std::shared_ptr<WriteOutcome> outcome = std::move(inFlightOutcome_);
  if (outcome->done && outcome->error.isEmpty()) {
    ++completedWrites_;
    ticket->finish(nullptr);
  } else {
    const QString error = outcome->done ? outcome->error : QStringLiteral("preference write did not run");
    qCWarning(lcPreferences) << "preference write failed:" << error;
    ticket->finish(std::make_exception_ptr(PreferenceWriteError(error)));
  }
  if (pending_) {
    scheduleWrite();
  }
}

}  // namespace platform
