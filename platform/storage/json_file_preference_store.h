#pragma once

#include "platform/storage/json_backed_preference_store.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace platform {

// The preference store of the application: one JSON file, an object whose members keep their
// types ("key": "text", "flag": true, "count": 3, "ratio": 0.5, "list": ["a"]).
//
// - The file is read and written on a worker thread; the GUI thread only takes a snapshot of
//   the shared values (a pointer per member).
// - Writes are coalesced: every change made while no write has started yet joins the next
//   write, and their tasks complete together when that write is done.
// - Each write goes to a temporary file that is flushed to disk and renamed over the old one,
//   so a crash leaves either the old or the new file whole.
// - One store per file; nothing else writes the file while the store is open.
class JsonFilePreferenceStore final : public QObject, public JsonBackedPreferenceStore {
  Q_OBJECT

 public:
  // The file's name in the application-support folder.
  static constexpr const char* kFileName = "preferences.json";

  // Reads the file off the GUI thread. A missing file (or folder) gives an empty store; a file
  // that is not a JSON object, or cannot be read, is moved aside to
  // "<name>.corrupt-<UTC time>" and the store starts empty. Never fails on the file's content.
  static QCoro::Task<std::unique_ptr<JsonFilePreferenceStore>> open(QString filePath);

  // Waits for the write in progress and writes what is still pending, on the calling thread:
  // changes made just before shutdown are not lost.
  ~JsonFilePreferenceStore() override;
  Q_DISABLE_COPY_MOVE(JsonFilePreferenceStore)

  const QString& filePath() const { return filePath_; }
  // Where open() moved a corrupt or unreadable file, or empty.
  const QString& setAsidePath() const { return setAsidePath_; }
  // File writes that succeeded since open().
  int completedWrites() const { return completedWrites_; }

 protected:
  QCoro::Task<void> commit() override;

 private:
  struct Ticket;
  struct WriteOutcome;

  explicit JsonFilePreferenceStore(QString filePath);
  // Writes a snapshot to the file (any thread); the error text, empty when it succeeded.
  static QString writeFile(const QString& path, const Members& members);
  void scheduleWrite();
  void startWrite();
  void finishWrite();

  QString filePath_;
  QString setAsidePath_;
  int completedWrites_ = 0;
  bool writeScheduled_ = false;
  // Changes not yet handed to a write, and the write in progress with its outcome.
  std::shared_ptr<Ticket> pending_;
  std::shared_ptr<Ticket> inFlight_;
  std::shared_ptr<WriteOutcome> inFlightOutcome_;
  // One worker thread, so writes reach the disk in order. Declared last: destroyed first.
  QThreadPool worker_;
};

}  // namespace platform
