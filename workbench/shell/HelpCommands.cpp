/*
 * Opens the help file and the user guide through one replaceable URL opener, checking first that
 * the file exists. A failure is reported through the host with the path tried.
 */
#include "shell/HelpCommands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "common/Host.h"

namespace wb51 {

namespace {

bool DesktopOpen(const QUrl& url) { return QDesktopServices::openUrl(url); }

TUrlOpener& Opener() {
  // Starts as the desktop opener; SetUrlOpener replaces it for every later call.
  static TUrlOpener opener = DesktopOpen;
  return opener;
}

bool OpenLocalFile(const QString& path) {
  // A missing file is a failure here, before the desktop is asked: some
  // desktops accept the request and only later find nothing to open.
  if (!QFileInfo(path).isFile()) return false;
  return Opener()(QUrl::fromLocalFile(path));
}

}  // namespace

// An empty opener restores the desktop one.
void SetUrlOpener(TUrlOpener opener) { Opener() = opener ? std::move(opener) : TUrlOpener(DesktopOpen); }

QString HelpFilePath(const QString& startDir) {
  return QDir::toNativeSeparators(QDir(startDir).filePath(QString::fromLatin1(HelpFileName)));
}

bool OpenHelpFile(const QString& startDir, IHost& host) {
  const QString path = HelpFilePath(startDir);
  if (OpenLocalFile(path)) return true;
  host.ShowMessage((QStringLiteral("不能打开文件：") + path).toStdString());
  return false;
}

QStringList UserGuidePaths(const QString& startDir) {
  QStringList paths;
  for (const QString& dir : {startDir, QCoreApplication::applicationDirPath()}) {
    const QString path = QDir::toNativeSeparators(QDir(dir).filePath(QString::fromLatin1(UserGuideName)));
    // When the start directory is the program's directory, the path is listed once, so it is not
    // tried twice.
    if (!paths.contains(path)) paths << path;
  }
  return paths;
}

bool OpenUserGuide(const QString& startDir, IHost& host) {
  const QStringList paths = UserGuidePaths(startDir);
  for (const QString& path : paths)
    if (OpenLocalFile(path)) return true;
  // The list is never empty: the first directory's path is always added.
  host.ShowMessage((QStringLiteral("不能打开文件：") + paths.first()).toStdString());
  return false;
}

}  // namespace wb51
