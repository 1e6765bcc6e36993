#include "platform/system/process_info.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString SystemProcessInfo::programPath() const {
  // applicationFilePath() resolves links but needs the application object.
  const QString path = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath() : QString();
  return QDir::toNativeSeparators(path);
}

QString SystemProcessInfo::currentDirectory() const { return QDir::toNativeSeparators(QDir::currentPath()); }

}  // namespace platform
