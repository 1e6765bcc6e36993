#pragma once

// Printing and comparing helpers the storage tests share.
#include <gtest/gtest.h>
#include <QString>

#include <optional>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace platform::testing_support {

// Compares secrets without printing them whole when they differ (they run to many KiB).
inline ::testing::AssertionResult sameSecret(const std::optional<QString>& got, const std::optional<QString>& want) {
  if (got == want) {
    return ::testing::AssertionSuccess();
  }
  const auto describe = [](const std::optional<QString>& text) {
    return text ? QStringLiteral("\"%1...\" (%2 characters)").arg(text->left(24)).arg(text->size()).toStdString()
                : std::string("nothing");
  };
  return ::testing::AssertionFailure() << "got " << describe(got) << ", want " << describe(want);
}

}  // namespace platform::testing_support
