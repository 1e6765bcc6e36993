/*
 * Checks how country codes and region texts become Chinese or English names, and that input
 * without a match is still shown. Country codes are trimmed and upper-cased, so an unknown " xx "
 * style input ends as a bare code, while region texts without a match come back untouched.
 */
#include "l10n/country_names.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <cstring>

namespace brisvale {
namespace {

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

TEST(CountryNamesTest, CodesAreReadTrimmedInAnyCaseAndUnknownOnesStayCodes) {
  EXPECT_EQ(countryDisplayName(zh, QStringLiteral(" jp ")), QStringLiteral("日本"));
  EXPECT_EQ(countryDisplayName(en, QStringLiteral(" jp ")), QStringLiteral("Japan"));
  EXPECT_EQ(countryDisplayName(en, QStringLiteral("gb")), QStringLiteral("United Kingdom"));
  EXPECT_EQ(countryDisplayName(zh, QStringLiteral("xx")), QStringLiteral("XX"));
  EXPECT_EQ(countryDisplayName(zh, QStringLiteral("日本")), QStringLiteral("日本"));
  EXPECT_EQ(countryDisplayName(en, QString()), QString());
}

TEST(CountryNamesTest, TheTableHas48UniqueSortedCodes) {
  qsizetype count = 0;
  const detail::CountryName* rows = detail::countryNames(&count);
  EXPECT_EQ(count, 48);
  for (qsizetype i = 1; i < count; ++i) {
    // Strictly less checks order and uniqueness together, as a repeated code would compare as 0
    // and fail.
    EXPECT_LT(std::strcmp(rows[i - 1].code, rows[i].code), 0) << rows[i].code;
  }
}

TEST(CountryNamesTest, CityNames) {
  // The city is found inside a longer text in either case, as in "cn-shanghai".
  EXPECT_EQ(regionCityDisplayName(zh, QStringLiteral("SHANGHAI Pudong")), QStringLiteral("上海"));
  EXPECT_EQ(regionCityDisplayName(en, QStringLiteral("cn-shanghai")), QStringLiteral("Shanghai"));
  EXPECT_EQ(regionCityDisplayName(en, QStringLiteral("Shenzhen")), QStringLiteral("Shenzhen"));
  EXPECT_EQ(regionCityDisplayName(en, QStringLiteral("上海")), QStringLiteral("上海"));
  EXPECT_EQ(regionCityDisplayName(zh, QStringLiteral(" 北京 ")), QStringLiteral(" 北京 ")) << "not trimmed";
}

}  // namespace
}  // namespace brisvale
