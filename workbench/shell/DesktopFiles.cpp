#include "shell/DesktopFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace wb51 {

namespace {

const QString CurrentFileSection = QStringLiteral("CurrentFile");
const QString HistoryFileSection = QStringLiteral("HistoryFile");

// A count as the file holds it: a decimal number; anything else is 0.
int ReadCount(QSettings& ini, const QString& key) {
  bool ok = false;
  const int n = ini.value(key).toString().trimmed().toInt(&ok);
  return ok && n > 0 ? n : 0;
}

QStringList ReadSection(QSettings& ini, const QString& section, const QString& prefix) {
  QStringList out;
  ini.beginGroup(section);
  const int n = ReadCount(ini, prefix + QStringLiteral("Count"));
  // A count far beyond the keys present (a damaged file) must not make the
  // start-up walk millions of keys: only keys that exist are looked at.
  const QStringList keys = ini.childKeys();
  for (int i = 0; i < n && i <= keys.size(); ++i) {
    // An unquoted value with commas reads back as a list; it is one path.
    const QVariant v = ini.value(prefix + QString::number(i));
    out << (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString());
  }
  ini.endGroup();
  return out;
}

bool UsableFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

bool SaveDesktopFiles(const QString& iniPath, const QStringList& editorFiles, const TRecentFiles& recent) {
  QSettings ini(iniPath, QSettings::IniFormat);
  ini.beginGroup(CurrentFileSection);
  for (int n = 0; n < editorFiles.size(); ++n) ini.setValue(QStringLiteral("CF") + QString::number(n), editorFiles[n]);
  ini.setValue(QStringLiteral("CFCount"), QString::number(editorFiles.size()));
  ini.endGroup();
  ini.beginGroup(HistoryFileSection);
  for (size_t i = 0; i < recent.Count(); ++i)
    ini.setValue(QStringLiteral("HF") + QString::number(i), QString::fromStdString(recent.At(i)));
  ini.setValue(QStringLiteral("HFCount"), QString::number(recent.Count()));
  ini.endGroup();
  ini.sync();
  return ini.status() == QSettings::NoError;
}

TDesktopLists ReadDesktopLists(const QString& iniPath) {
  QSettings ini(iniPath, QSettings::IniFormat);
  return {ReadSection(ini, CurrentFileSection, QStringLiteral("CF")), ReadSection(ini, HistoryFileSection, QStringLiteral("HF"))};
}

void LoadDesktopFiles(const QString& iniPath, TRecentFiles& recent,
                      const std::function<void(const QString&)>& openSourceFile) {
  const TDesktopLists lists = ReadDesktopLists(iniPath);
  for (const QString& path : lists.EditorFiles)
    if (UsableFile(path) && openSourceFile) openSourceFile(path);
  for (const QString& path : lists.RecentFiles)
    if (UsableFile(path)) recent.Add(path.toStdString());
}

}  // namespace wb51
