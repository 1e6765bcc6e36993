/*
 * Looks variables up in the process or in a fixed map, keeping unset apart from empty.
 */
#include "platform/system/environment.h"

namespace platform {

std::optional<QString> SystemEnvironment::value(const QString& name) const {
  const QByteArray key = name.toLocal8Bit();
  // Asked first because qEnvironmentVariable() alone gives an empty string in both cases.
  if (!qEnvironmentVariableIsSet(key.constData())) {
    return std::nullopt;
  }
  return qEnvironmentVariable(key.constData());
}

FakeEnvironment::FakeEnvironment(std::map<QString, QString> variables) : variables_(std::move(variables)) {}

std::optional<QString> FakeEnvironment::value(const QString& name) const {
  if (auto it = variables_.find(name); it != variables_.end()) {
    return it->second;
  }
  return std::nullopt;
}

}  // namespace platform
