/*
 * Finds the display record of a known node by a linear search through a constant table and copies
 * it into owned strings; an unknown id gives no record.
 */
#include "config/node_display_overrides.h"

namespace brisvale {

namespace {

struct Row {
  const char16_t* nodeId;
  const char16_t* groupCode;
  const char16_t* groupLabel;
  const char16_t* slug;
  const char16_t* cityLabel;
  const char16_t* displayName;
  const char16_t* statusLabel;
  bool isStable;
  int sortOrder;
  bool isTesting;
};

constexpr Row kRows[] = {
    {u"hk-01", u"INTL", u"国际", u"hong-kong", u"香港", u"Hong Kong", u"稳定", true, 10, false},
    {u"us-01", u"INTL", u"国际", u"united-states", u"美国", u"United States", u"稳定", true, 20, false},
    {u"cn-sh-01", u"CN", u"中国大陆", u"shanghai", u"上海", u"上海 · 中国线路", u"稳定", true, 30, false},
    {u"cn-sz-ecs-01", u"CN", u"中国大陆", u"shenzhen", u"深圳", u"深圳 · 中国线路", u"测试/排查中", false, 40, true},
};

}  // namespace

std::optional<NodeDisplayOverride> nodeDisplayOverrideFor(const QString& nodeId) {
  for (const Row& row : kRows) {
    // Case and blanks count: "hk-01" matches the first row, while "HK-01" or "hk-01 " runs through
    // the table to nullopt.
    if (nodeId == QStringView(row.nodeId)) {
      // The values go in by position and must follow the field order of NodeDisplayOverride; six
      // of them are texts, so a swap would still compile.
      return NodeDisplayOverride{QString::fromUtf16(row.groupCode),
                                 QString::fromUtf16(row.groupLabel),
                                 QString::fromUtf16(row.slug),
                                 QString::fromUtf16(row.cityLabel),
                                 QString::fromUtf16(row.displayName),
                                 QString::fromUtf16(row.statusLabel),
                                 row.isStable,
                                 row.sortOrder,
                                 row.isTesting};
    }
  }
  return std::nullopt;
}

}  // namespace brisvale
