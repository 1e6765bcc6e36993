#pragma once

#include "platform/core/json.h"
#include "platform/storage/preference_store.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The part every preference store shares: the values form one JSON object (strings, booleans,
// integers, doubles and arrays of strings, so each keeps its type), and each change is handed to
// commit(), which makes the whole object durable. Each member's value is kept shared and never
// changed in place, so a snapshot of all values costs a pointer per member, however large the
// values are.
class JsonBackedPreferenceStore : public PreferenceStore {
 public:
  std::optional<QString> getString(const QString& key) const final;
  std::optional<bool> getBool(const QString& key) const final;
  std::optional<qint64> getInt(const QString& key) const final;
  std::optional<double> getDouble(const QString& key) const final;
  std::optional<QStringList> getStringList(const QString& key) const final;
  bool contains(const QString& key) const final;
  QStringList keys() const final;

  QCoro::Task<void> setString(QString key, QString value) final;
  QCoro::Task<void> setBool(QString key, bool value) final;
  QCoro::Task<void> setInt(QString key, qint64 value) final;
  QCoro::Task<void> setDouble(QString key, double value) final;
  QCoro::Task<void> setStringList(QString key, QStringList value) final;
  QCoro::Task<void> remove(QString key) final;
  std::shared_ptr<const std::string> getStringUtf8(const QString& key) const final;
  QCoro::Task<void> setStringUtf8(QString key, std::string value) final;
  QCoro::Task<void> setPreparedText(QString key, PreparedText text) final;

 protected:
  // `values` must be a JSON object; members of other types are kept and written back as they
  // are, but no getter answers them.
  explicit JsonBackedPreferenceStore(Json values);

  // One stored value, shared and never changed. Its text in the file is made the first time a
  // write needs it (on any thread) and kept: a write escapes only the values that changed.
  class Value final {
   public:
    explicit Value(Json json) : json_(std::move(json)) {}
    // A text whose file form (`escaped`) is already made.
    Value(std::string text, std::shared_ptr<const std::string> escaped);
    const Json& json() const { return json_; }
    // The value as the file's object writes it: dumpJson(…, 2) of it as a first-level member.
    const std::string& fileText() const;
    // A text of a megabyte or more.
    bool isLarge() const { return json_.is_string() && json_.get_ref<const std::string&>().size() >= (1 << 20); }

   private:
    Json json_;
    mutable std::once_flag made_;
    mutable std::string fileText_;
    std::shared_ptr<const std::string> madeText_;  // the file form given at construction
  };

  // The members in first-write order.
  using Members = std::vector<std::pair<std::string, std::shared_ptr<const Value>>>;

  // A snapshot that later changes leave as it is; any thread may read it.
  const Members& members() const { return members_; }
  // The JSON object of a snapshot (a copy of every value).
  static Json toObject(const Members& members);
  // The file's text of a snapshot: byte for byte dumpJson(toObject(members), 2).
  static std::string fileText(const Members& members);
  // The same text handed to `put` piece by piece (each value's kept text whole, no copy of the
  // file in memory); stops at the first piece `put` refuses and gives false then.
  static bool writeFileText(const Members& members, const std::function<bool(std::string_view)>& put);
  Json values() const { return toObject(members_); }
  void replaceValues(Json values);

  // Called after every change of values(); completes when the current values are durable,
  // throws PreferenceWriteError when they cannot be made so.
  virtual QCoro::Task<void> commit() = 0;

 private:
  const Json* find(const QString& key) const;
  QCoro::Task<void> store(QString key, Json value);
  QCoro::Task<void> store(QString key, std::shared_ptr<const Value> value);

  Members members_;
};

}  // namespace platform
