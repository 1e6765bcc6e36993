#pragma once

#include <QString>

#include <stdexcept>

namespace brisvale {

// The plain error of an operation called in the wrong state or with a request it must refuse
// (a connect that would name a configuration path, a connect the service turned down, a wait
// whose session was superseded). what() is the message as UTF-8.
class StateError final : public std::logic_error {
 public:
  explicit StateError(const QString& message) : std::logic_error(message.toStdString()), message_(message) {}

  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

}  // namespace brisvale
