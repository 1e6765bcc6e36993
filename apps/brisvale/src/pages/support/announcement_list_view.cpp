/*
 * Turns an announcement's pinned flag and severity into the pills its card draws, as plain values
 * with no widget involved.
 */
#include "pages/support/announcement_list_view.h"

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

QList<AnnouncementPillLook> announcementPills(const AnnouncementItem& item) {
  QList<AnnouncementPillLook> pills;
  if (item.pinned) pills.append({QStringLiteral("置顶"), AppThemeTokens::accent(), AppIcons::pushPin});
  // A pinned "critical" item gets two pills, "置顶" then "重要"; an empty severity ends in the last
  // branch.
  if (item.severity == u"critical") {
    pills.append({QStringLiteral("重要"), AppThemeTokens::error(), AppIcons::info});
  } else if (item.severity == u"warning") {
    pills.append({QStringLiteral("提醒"), QColor::fromRgba(AppThemeTokens::kAmber), AppIcons::info});
  } else {
    pills.append({QStringLiteral("通知"), AppThemeTokens::accent(), AppIcons::info});
  }
  return pills;
}

}  // namespace brisvale
