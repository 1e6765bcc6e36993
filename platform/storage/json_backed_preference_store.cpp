/*
 * Holds preferences in memory as an ordered list of keys and shared immutable values, and renders
 * that list as JSON text. The typed getters look a key up through find and answer only when the
 * stored JSON type fits. The setters end in store, which swaps a member's pointer and then awaits
 * commit of the derived class. For the file, writeFileText adds keys and punctuation around the
 * text each Value caches, so an unchanged value is not rendered again for a later snapshot.
 */
#include "platform/storage/json_backed_preference_store.h"

#include "platform/async/off_thread.h"
#include "platform/core/json_writer.h"
#include "platform/core/text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

JsonBackedPreferenceStore::JsonBackedPreferenceStore(Json values) { replaceValues(std::move(values)); }

// Anything but an object leaves the store empty. This does not call commit, so loading values
// causes no write.
void JsonBackedPreferenceStore::replaceValues(Json values) {
  members_.clear();
  if (!values.is_object()) {
    return;
  }
  members_.reserve(values.size());
  // The parameter is this function's own, so each value is moved out instead of copied.
  for (auto& [key, value] : values.items()) {
    members_.emplace_back(key, std::make_shared<const Value>(std::move(value)));
  }
}

JsonBackedPreferenceStore::Value::Value(std::string text, std::shared_ptr<const std::string> escaped)
    : json_(std::move(text)), madeText_(std::move(escaped)) {}

const std::string& JsonBackedPreferenceStore::Value::fileText() const {
  if (madeText_) return *madeText_;
  // Snapshots on several threads can share this value; call_once lets one of them build the text
  // while the others wait for it.
  std::call_once(made_, [this] {
    if (json_.is_string()) {
      appendJsonString(fileText_, std::string_view(json_.get_ref<const std::string&>()));
      return;
    }
    // Lists and the rest are small: the reference writer indents them, inside a one-member
    // object, and its frame is cut off.
    Json wrapped = Json::object();
    // Wrapping gives nested lines the indentation of a first-level member. For the value 5 the
    // dump has 12 characters: 9 of head, the 5, and 2 of tail, so substr(9, 1) leaves the 5. The
    // -1 in both constants drops the literal's terminating zero.
    wrapped["k"] = json_;
    const std::string text = dumpJson(wrapped, 2);
    constexpr std::size_t kHead = sizeof("{\n  \"k\": ") - 1;
    constexpr std::size_t kTail = sizeof("\n}") - 1;
    fileText_ = text.substr(kHead, text.size() - kHead - kTail);
  });
  return fileText_;
}

Json JsonBackedPreferenceStore::toObject(const Members& members) {
  Json object = Json::object();
  for (const auto& [key, value] : members) {
    object[key] = value->json();
  }
  return object;
}

bool JsonBackedPreferenceStore::writeFileText(const Members& members,
                                              const std::function<bool(std::string_view)>& put) {
  // Without this case an empty store would come out as braces around a blank line.
  if (members.empty()) return put("{}");
  if (!put("{\n")) return false;
  bool first = true;
  std::string head;
  for (const auto& [key, value] : members) {
    // The comma goes before every member but the first, so none trails after the last one.
    head.assign(first ? "  " : ",\n  ");
    first = false;
    appendJsonString(head, std::string_view(key));
    head.append(": ");
    if (!put(head) || !put(value->fileText())) return false;
  }
  return put("\n}");
}

std::string JsonBackedPreferenceStore::fileText(const Members& members) {
  // The 4 covers the opening and closing brace with their line breaks. Of the 16 per member, 8
  // cover separator, indentation, quotes and colon, and the rest leaves room for escapes in the
  // key. A low estimate only costs a reallocation.
  std::size_t size = 4;
  for (const auto& [key, value] : members) size += key.size() + value->fileText().size() + 16;
  std::string text;
  text.reserve(size);
  writeFileText(members, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

// The pointer stays good until the key is replaced or removed; growth of members_ moves only the
// shared pointers, not the values. A stored JSON null gives a non-null pointer, so contains
// reports it.
const Json* JsonBackedPreferenceStore::find(const QString& key) const {
  const std::string name = toUtf8(key);
  for (const auto& [memberKey, value] : members_) {
    if (memberKey == name) {
      return &value->json();
    }
  }
  return nullptr;
}

std::optional<QString> JsonBackedPreferenceStore::getString(const QString& key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return fromUtf8(value->get_ref<const std::string&>());
}

std::optional<bool> JsonBackedPreferenceStore::getBool(const QString& key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_boolean()) {
    return std::nullopt;
  }
  return value->get<bool>();
}

std::optional<qint64> JsonBackedPreferenceStore::getInt(const QString& key) const {
  const Json* value = find(key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (value->is_number_integer()) {
    return value->get<qint64>();
  }
  // An unsigned value only comes from a hand-edited file; keep it when it fits.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<qint64>(value->get<std::uint64_t>());
  }
  return std::nullopt;
}

std::optional<double> JsonBackedPreferenceStore::getDouble(const QString& key) const {
  const Json* value = find(key);
  // Integers are not widened: a stored 3 is answered by getInt and gives nullopt here.
  if (value == nullptr || !value->is_number_float()) {
    return std::nullopt;
  }
  return value->get<double>();
}

std::optional<QStringList> JsonBackedPreferenceStore::getStringList(const QString& key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_array()) {
    return std::nullopt;
  }
  QStringList list;
  list.reserve(static_cast<qsizetype>(value->size()));
  for (const Json& element : *value) {
    // One element of another type rejects the whole list: ["a", 1] gives nullopt, not a shortened
    // list. An empty array gives an empty list.
    if (!element.is_string()) {
      return std::nullopt;
    }
    list << fromUtf8(element.get_ref<const std::string&>());
  }
  return list;
}

bool JsonBackedPreferenceStore::contains(const QString& key) const { return find(key) != nullptr; }

QStringList JsonBackedPreferenceStore::keys() const {
  QStringList result;
  result.reserve(static_cast<qsizetype>(members_.size()));
  for (const auto& member : members_) {
    result << fromUtf8(member.first);
  }
  return result;
}

QCoro::Task<void> JsonBackedPreferenceStore::store(QString key, Json value) {
  return store(std::move(key), std::make_shared<const Value>(std::move(value)));
}

QCoro::Task<void> JsonBackedPreferenceStore::store(QString key, std::shared_ptr<const Value> shared) {
  // A new shared value: snapshots taken before keep the old one.
  std::string name = toUtf8(key);
  // A replaced key keeps its place and a new one goes to the end, which keeps the order of members
  // in the file stable.
  const auto it = std::find_if(members_.begin(), members_.end(), [&name](const auto& m) { return m.first == name; });
  if (it == members_.end()) {
    members_.emplace_back(std::move(name), std::move(shared));
  } else {
    std::shared_ptr<const Value> replaced = std::exchange(it->second, std::move(shared));
    // A large text (and its escaped form) is freed on the worker, not here.
    if (replaced->isLarge()) releaseOffThread(std::move(replaced));
  }
  // The getters already see the new value while this waits, and they keep seeing it if commit
  // throws.
  co_await commit();
}

QCoro::Task<void> JsonBackedPreferenceStore::setString(QString key, QString value) {
  return store(std::move(key), Json(toUtf8(value)));
}

QCoro::Task<void> JsonBackedPreferenceStore::setBool(QString key, bool value) {
  return store(std::move(key), Json(value));
}

QCoro::Task<void> JsonBackedPreferenceStore::setInt(QString key, qint64 value) {
  return store(std::move(key), Json(static_cast<std::int64_t>(value)));
}

QCoro::Task<void> JsonBackedPreferenceStore::setDouble(QString key, double value) {
  // JSON has no form for NaN or infinity. The check comes before store, so members_ stays
  // unchanged; as this is a coroutine, the exception reaches the caller when the task is awaited.
  if (!std::isfinite(value)) {
    throw PreferenceWriteError(
        QStringLiteral("preference \"%1\": a value that is not finite cannot be stored").arg(key));
  }
  co_await store(std::move(key), Json(value));
}

QCoro::Task<void> JsonBackedPreferenceStore::setStringList(QString key, QStringList value) {
  return store(std::move(key), jsonTextList(value));
}

std::shared_ptr<const std::string> JsonBackedPreferenceStore::getStringUtf8(const QString& key) const {
  const std::string name = toUtf8(key);
  for (const auto& [memberKey, value] : members_) {
    if (memberKey == name) {
      // Shares the member's value: the text itself, without a copy.
      const Json& json = value->json();
      // The aliasing constructor points at the string but owns the whole Value, so the caller's
      // text outlives a later replacement or removal of the key.
      return json.is_string() ? std::shared_ptr<const std::string>(value, &json.get_ref<const std::string&>())
                              : nullptr;
    }
  }
  return nullptr;
}

QCoro::Task<void> JsonBackedPreferenceStore::setStringUtf8(QString key, std::string value) {
  return store(std::move(key), Json(std::move(value)));
}

// The escaped text goes into the file exactly as given, so it must be the complete JSON string of
// utf8, quotes included. Without it, the value is escaped when a write first needs it.
QCoro::Task<void> JsonBackedPreferenceStore::setPreparedText(QString key, PreparedText text) {
  if (!text.escaped) return setStringUtf8(std::move(key), std::move(text.utf8));
  return store(std::move(key), std::make_shared<const Value>(std::move(text.utf8), std::move(text.escaped)));
}

QCoro::Task<void> JsonBackedPreferenceStore::remove(QString key) {
  const std::string name = toUtf8(key);
  // Snapshots keep their own pointers to the erased value. An absent key erases nothing, yet
  // commit is still awaited.
  std::erase_if(members_, [&name](const auto& m) { return m.first == name; });
  co_await commit();
}

}  // namespace platform
