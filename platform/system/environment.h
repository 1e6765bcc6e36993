#pragma once

#include <QString>

#include <map>
#include <optional>

namespace platform {

// Read access to environment variables.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nullopt when it is not set (a set but empty variable gives "").
  virtual std::optional<QString> value(const QString& name) const = 0;
};

// The process environment. Names are case-insensitive on Windows, as the system has them.
class SystemEnvironment final : public Environment {
 public:
  std::optional<QString> value(const QString& name) const override;
};

// A fixed set of variables for tests; names compare exactly.
class FakeEnvironment final : public Environment {
 public:
  FakeEnvironment() = default;
  explicit FakeEnvironment(std::map<QString, QString> variables);

  void set(const QString& name, const QString& value) { variables_[name] = value; }
  void unset(const QString& name) { variables_.erase(name); }

  std::optional<QString> value(const QString& name) const override;

 private:
  std::map<QString, QString> variables_;
};

}  // namespace platform
