/*
 * Exercises AsyncValue<int> on its own, with no container. A table of cases builds loading, data
 * and failure states, some carrying a value over from an earlier state through keepingValueOf(),
 * and one parameterized test compares the accessors with the expected columns. Separate tests
 * cover what value() throws, what equality compares and how an exception becomes text.
 */
#include "platform/state/async_value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace platform {
namespace {

using Value = AsyncValue<int>;

std::exception_ptr makeError(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }

struct Case {
  const char* name;
  Value value;
  bool isLoading;
  bool hasError;
  bool hasValue;
  bool isRefreshing;
  // Differs from loaded during a reload or after a failed one: loading that follows data(7) has
  // kept 7 but loaded empty.
  std::optional<int> kept;    // valueOrNull
  std::optional<int> loaded;  // loadedValue
};

// Found by gtest through argument-dependent lookup, so a failing case is reported by name rather
// than as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AsyncValueStates : public ::testing::TestWithParam<Case> {};

TEST_P(AsyncValueStates, KeptValueAndLoadedValueAreDistinct) {
  const Case& c = GetParam();
  EXPECT_EQ(c.value.isLoading(), c.isLoading);
  EXPECT_EQ(c.value.hasError(), c.hasError);
  EXPECT_EQ(c.value.hasValue(), c.hasValue);
  EXPECT_EQ(c.value.isRefreshing(), c.isRefreshing);
  const int* kept = c.value.valueOrNull();
  // The pointer becomes an optional so that null and a held value fit one comparison.
  EXPECT_EQ(kept ? std::optional<int>(*kept) : std::nullopt, c.kept);
  EXPECT_EQ(c.value.loadedValue(), c.loaded);
  EXPECT_EQ(c.value.valueOr(-1), c.kept.value_or(-1));
}

// Keeping a value chains: 7 passes from data to the failure, then from the failure to the next
// loading state. Data never takes the earlier value, so 8 stays 8.
INSTANTIATE_TEST_SUITE_P(
    Table, AsyncValueStates,
    ::testing::Values(
        Case{"first_load", Value::loading(), true, false, false, false, std::nullopt, std::nullopt},
        Case{"data", Value::data(7), false, false, true, false, 7, 7},
        Case{"reload_keeps_value", Value::loading().keepingValueOf(Value::data(7)), true, false, true, true, 7,
             std::nullopt},
        Case{"failed_reload_keeps_value", Value::failure(makeError("x")).keepingValueOf(Value::data(7)), false, true,
             true, false, 7, std::nullopt},
        Case{"failed_first_load", Value::failure(makeError("x")), false, true, false, false, std::nullopt,
             std::nullopt},
        Case{"reload_after_failed_reload_keeps_value",
             Value::loading().keepingValueOf(Value::failure(makeError("x")).keepingValueOf(Value::data(7))), true,
             false, true, true, 7, std::nullopt},
        Case{"data_ignores_previous", Value::data(8).keepingValueOf(Value::data(7)), false, false, true, false, 8, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncValue, ValueWithoutOneRethrowsTheErrorOrReportsLoading) {
  const auto failed = Value::failure(makeError("network down"));
  EXPECT_EQ(failed.errorText(), QStringLiteral("network down"));
  EXPECT_THROW(
      {
        try {
          (void)failed.value();
        } catch (const std::runtime_error& e) {
          // The message is checked here, then the exception is rethrown so that the enclosing
          // EXPECT_THROW still sees it.
          EXPECT_STREQ(e.what(), "network down");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_THROW((void)Value::loading().value(), ProviderError);
  // A failure with a kept value still hands the value out.
  EXPECT_EQ(failed.keepingValueOf(Value::data(3)).value(), 3);
}

TEST(AsyncValue, EqualityComparesKindValueAndError) {
  const auto error = makeError("e");
  EXPECT_EQ(Value::data(1), Value::data(1));
  EXPECT_NE(Value::data(1), Value::data(2));
  EXPECT_NE(Value::data(1), Value::loading().keepingValueOf(Value::data(1)));
  EXPECT_EQ(Value::failure(error), Value::failure(error));
  // Exception pointers compare by the exception object, not its message, so two errors both saying
  // "e" differ.
  EXPECT_NE(Value::failure(error), Value::failure(makeError("e")));
  EXPECT_NE(Value::failure(error, QStringLiteral("a")), Value::failure(error, QStringLiteral("b")));
}

TEST(AsyncValue, DescribeErrorUsesWhatOrAFixedText) {
  EXPECT_EQ(describeError(makeError("boom")), QStringLiteral("boom"));
  // An int has no what(), so the fixed text is used.
  EXPECT_EQ(describeError(std::make_exception_ptr(42)), QStringLiteral("unknown error"));
  EXPECT_EQ(describeError(nullptr), QString());
}

}  // namespace
}  // namespace platform
