#pragma once
// The help commands: the compiled help file "TQ51.CHM" in the start
// directory (AHelpAboutCompile and the hidden AHelpFile) and the user guide
// (AHelpAbout), an HTML page built from docs/user-guide.md that lies beside
// the program.
//
// Main window:
//   connect(AHelpAboutCompile, &QAction::triggered, this, [this] { OpenHelpFile(StartDir, Host); });
//   connect(AHelpAbout, &QAction::triggered, this, [this] { OpenUserGuide(StartDir, Host); });
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace wb51 {

class IHost;

inline constexpr const char* HelpFileName = "TQ51.CHM";
// The user guide, looked for in the start directory, then beside the
// program.
inline constexpr const char* UserGuideName = "TQ51GUIDE.HTML";

// Asks the desktop to open a URL; returns false on failure. The default
// is QDesktopServices::openUrl; tests install their own.
using TUrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(TUrlOpener opener);

// startDir + the help file name, in native separators.
QString HelpFilePath(const QString& startDir);

// Opens the help file; when it is missing or the desktop cannot open it,
// shows "不能打开文件：" followed by the path. Returns true when opened.
bool OpenHelpFile(const QString& startDir, IHost& host);

// Where the user guide is looked for: the start directory, then the
// program's directory (native separators).
QStringList UserGuidePaths(const QString& startDir);

// Opens the user guide; when none can be opened, shows "不能打开文件："
// followed by the first place looked in. Returns true when opened.
bool OpenUserGuide(const QString& startDir, IHost& host);

}  // namespace wb51
