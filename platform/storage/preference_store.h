#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/text.h"
#include "platform/storage/prepared_text.h"

namespace platform {

// A preference change that could not be made durable. The message names the file and the
// reason, never a value.
class PreferenceWriteError final : public std::runtime_error {
 public:
  explicit PreferenceWriteError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

// The key-value preference store: typed values under text keys.
//
// - Reads are synchronous and see every change at once, also one whose write has not
//   finished yet.
// - A value keeps the type it was written with: each getter answers only values of its own
//   type (an int read with getString or getDouble gives nullopt, a double read with getInt
//   gives nullopt).
// - Setters and remove change the in-memory view before they return and complete once the
//   change is durable; they throw PreferenceWriteError when it cannot be made durable. The
//   in-memory view keeps the change in that case, and the next write carries it again.
// - GUI thread only. The store must outlive the tasks it hands out.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<bool> getBool(const QString& key) const = 0;
  virtual std::optional<qint64> getInt(const QString& key) const = 0;
  virtual std::optional<double> getDouble(const QString& key) const = 0;
  virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
  // True for a key holding a value of any type.
  virtual bool contains(const QString& key) const = 0;
  // Keys in the order they were first written.
  virtual QStringList keys() const = 0;

  // Parameters by value: the caller's arguments may be gone before the write completes.
  virtual QCoro::Task<void> setString(QString key, QString value) = 0;
  virtual QCoro::Task<void> setBool(QString key, bool value) = 0;
  virtual QCoro::Task<void> setInt(QString key, qint64 value) = 0;
  // A value that is not finite (NaN, infinity) is refused with PreferenceWriteError and
  // changes nothing.
  virtual QCoro::Task<void> setDouble(QString key, double value) = 0;
  virtual QCoro::Task<void> setStringList(QString key, QStringList value) = 0;
  // Removing a key that is not there succeeds.
  virtual QCoro::Task<void> remove(QString key) = 0;

  // getString and setString with the text as UTF-8 bytes, for large texts (a cached answer of
  // megabytes): the JSON-backed stores hand out the stored bytes themselves, shared and never
  // changed (any thread may read them), and take a new text without converting it on the GUI
  // thread. Null when no text is stored. `value` is UTF-8; invalid sequences read back as
  // U+FFFD.
  virtual std::shared_ptr<const std::string> getStringUtf8(const QString& key) const {
    const std::optional<QString> text = getString(key);
    return text ? std::make_shared<const std::string>(toUtf8(*text)) : nullptr;
  }
  virtual QCoro::Task<void> setStringUtf8(QString key, std::string value) {
    return setString(std::move(key), fromUtf8(value));
  }
  // setStringUtf8 with a text prepared on a worker: the JSON file store takes its escaped form.
  virtual QCoro::Task<void> setPreparedText(QString key, PreparedText text) {
    return setStringUtf8(std::move(key), std::move(text.utf8));
  }
};

}  // namespace platform
