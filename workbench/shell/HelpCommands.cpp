#include "shell/HelpCommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "common/Host.h"

namespace wb51 {

namespace {

TUrlOpener& Opener() {
  static TUrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

bool OpenLocalFile(const QString& path) {
  // A missing file is a failure here, before the desktop is asked: some
  // desktops accept the request and only later find nothing to open.
  if (!QFileInfo(path).isFile()) return false;
  return Opener() && Opener()(QUrl::fromLocalFile(path));
}

}  // namespace

void SetUrlOpener(TUrlOpener opener) {
  Opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString HelpFilePath(const QString& startDir) {
  return QDir::toNativeSeparators(QDir(startDir).filePath(QString::fromLatin1(kHelpFileName)));
}

bool OpenHelpFile(const QString& startDir, IHost& host) {
  const QString path = HelpFilePath(startDir);
  if (OpenLocalFile(path)) return true;
  host.ShowMessage((QStringLiteral("不能打开文件：") + path).toStdString());
  return false;
}

bool OpenUserGuide(const QString& startDir) {
  return OpenLocalFile(QDir(startDir).filePath(QString::fromLatin1(kUserGuideName)));
}

}  // namespace wb51
