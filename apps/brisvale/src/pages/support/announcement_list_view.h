#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "models/help_center_models.h"

namespace brisvale {

// One pill of an announcement card.
struct AnnouncementPillLook {
  QString label;
  QColor colour;
  char16_t icon;
  bool operator==(const AnnouncementPillLook&) const = default;
};

// The pills of an announcement, in order: "置顶" when pinned, then its severity: "重要"
// (critical, error colour), "提醒" (warning, amber) or "通知" (any other, accent).
QList<AnnouncementPillLook> announcementPills(const AnnouncementItem& item);

}  // namespace brisvale
