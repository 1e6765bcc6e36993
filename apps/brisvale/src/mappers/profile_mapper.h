#pragma once

#include <QString>

#include <exception>
#include <string>

#include "models/profile_response.h"
#include "models/vpn_profile.h"

namespace brisvale {

// A profile answer the client cannot start a tunnel with; the message names the first bad field.
class ProfileMapperException final : public std::exception {
 public:
  explicit ProfileMapperException(QString message);
  const QString& message() const { return message_; }
  // "ProfileMapperException: " and the message.
  QString toText() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

// Turns the backend's loose profile answer into a strict VpnProfile.
class ProfileMapper final {
 public:
  // Throws ProfileMapperException at the first failed check. Pure.
  static VpnProfile fromResponse(const ProfileResponse& response);
  // The resolver used when the answer names none.
  static QString defaultDns();
};

}  // namespace brisvale
