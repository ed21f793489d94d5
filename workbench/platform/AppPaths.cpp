/*
 * Resolves the workbench's per-user file paths from Qt's standard locations. Whether a path goes
 * in the configuration directory or the start directory is decided by platform when the code is
 * compiled.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace wb51 {

void InitAppIdentity() {
  QCoreApplication::setOrganizationName(QString::fromLatin1(OrganisationName));
  QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
}

QString AppConfigDir() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // An empty location is returned without any attempt to create it, and AppConfigFile then falls
  // back to the bare name, which is relative to the working directory.
  if (dir.isEmpty()) return dir;
  QDir().mkpath(dir);
  return dir;
}

QString AppConfigFile(const QString& name) {
  const QString dir = AppConfigDir();
  return dir.isEmpty() ? name : QDir(dir).filePath(name);
}

namespace {

QString PerUserOrStartDir(const QString& startDir, const char* name) {
#ifdef Q_OS_WIN
  return QDir(startDir).filePath(QString::fromLatin1(name));
#else
  Q_UNUSED(startDir);
  return AppConfigFile(QString::fromLatin1(name));
#endif
}

}  // namespace

QString SettingsFilePath(const QString& startDir) { return PerUserOrStartDir(startDir, SettingsFileName); }

QString DesktopIniPath(const QString& startDir) { return PerUserOrStartDir(startDir, DesktopIniFileName); }

QString SerialPortLinkPath(int index) {
  // Only indices 0 to 3 name a port; for example, index 2 gives "COM3".
  if (index < 0 || index > 3) return {};
  const QString name = QStringLiteral("COM%1").arg(index + 1);
#ifdef Q_OS_WIN
  return name;
#else
  return AppConfigFile(name);
#endif
}

}  // namespace wb51
