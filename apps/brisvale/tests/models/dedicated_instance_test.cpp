/*
 * Checks how a JSON reply turns into a list of instance records, and the status and integer rules
 * of those records. The parsing test sends text through parseJson into parseList and compares the
 * records; the other two skip the list, setting a status by hand or passing single JSON values to
 * asInt.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/dedicated_instance.h"
#include "platform/core/json.h"

namespace brisvale {
namespace {

using platform::parseJson;

TEST(DedicatedInstanceTest, ParseListKeepsObjectsInOrder) {
  const auto instances = DedicatedInstancesParser::parseList(parseJson(R"({"instances": [
      {"region_scope": "overseas", "dedicated_type": "team", "status": "active", "expires_at_display": "2026-07-01",
       "instance_id": 9},
      3, null,
      {"status": " pending", "region_scope": 5}]})"));
  // The bare 3 and the null are dropped, so four elements give two records. The assertion ends the
  // test here if the count is off, before the indexing below.
  ASSERT_EQ(instances.size(), 2);
  EXPECT_EQ(instances[0], (DedicatedInstance{"overseas", "team", "active", "2026-07-01"}));
  EXPECT_TRUE(instances[0].isActive());
  EXPECT_EQ(instances[1].expiresAtDisplay, "—");
  EXPECT_EQ(instances[1].regionScope, "5");
  EXPECT_EQ(instances[1].status, " pending");  // nothing trimmed
  EXPECT_FALSE(instances[1].isProvisioning());

  // A missing key, a null, an object in place of the array and a top-level array each give an
  // empty list.
  for (const char* body : {"{}", R"({"instances": null})", R"({"instances": {}})", "[]"}) {
    EXPECT_TRUE(DedicatedInstancesParser::parseList(parseJson(body)).isEmpty()) << body;
  }
}

TEST(DedicatedInstanceTest, StatusTests) {
  DedicatedInstance instance;
  for (const char* status : {"provisioning", "pending"}) {
    instance.status = status;
    EXPECT_TRUE(instance.isProvisioning()) << status;
    EXPECT_FALSE(instance.isActive()) << status;
  }
  instance.status = "Active";
  EXPECT_FALSE(instance.isActive());
}

TEST(DedicatedInstanceTest, IntegerRule) {
  const std::pair<const char*, std::optional<qint64>> cases[] = {
      {"7", 7},
      {"19.99", 19},
      {"-2.7", -2},
      {R"("1999")", 1999},
      {R"("19.99")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {R"("x")", std::nullopt},
      {"1e300", std::nullopt},
  };
  // asInt takes a pointer to a JSON value, hence the one-element array. Fractions are cut toward
  // zero, text must be a whole number, and 1e300 does not fit 64 bits.
  for (const auto& [value, expected] : cases) {
    const auto json = parseJson(std::string("[") + value + "]");
    EXPECT_EQ(DedicatedInstance::asInt(&json[0]), expected) << value;
  }
  EXPECT_EQ(DedicatedInstance::asInt(nullptr), std::nullopt);
}

}  // namespace
}  // namespace brisvale
