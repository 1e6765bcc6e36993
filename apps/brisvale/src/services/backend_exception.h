#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace brisvale {

// What the errors of the backend clients have in common: the text the screens show, the
// server's code, the HTTP status, and what() as each client words it.
class BackendException : public std::exception {
 public:
  const QString& message() const { return message_; }
  const std::optional<QString>& code() const { return code_; }
  const std::optional<int>& statusCode() const { return statusCode_; }

  const char* what() const noexcept override { return what_.constData(); }

 protected:
  BackendException(QString message, std::optional<QString> code, std::optional<int> statusCode);

  // Set by each client's error once its own members are in place.
  void setWhat(const QString& text) { what_ = text.toUtf8(); }
  bool sameMembers(const BackendException& other) const;

 private:
  QString message_;
  std::optional<QString> code_;
  std::optional<int> statusCode_;
  QByteArray what_;
};

}  // namespace brisvale
