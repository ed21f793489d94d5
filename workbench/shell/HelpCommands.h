#pragma once
// The help commands: the compiled help file "TQ51.CHM" in the start
// directory (AHelpAboutCompile and the hidden AHelpFile) and the external
// user guide (AHelpAbout).
//
// Main window:
//   connect(AHelpAboutCompile, &QAction::triggered, this, [this] { OpenHelpFile(StartDir, Host); });
//   connect(AHelpAbout, &QAction::triggered, this, [this] { OpenUserGuide(StartDir); });
#include <QString>
#include <QUrl>
#include <functional>

namespace wb51 {

class IHost;

inline constexpr const char* HelpFileName = "TQ51.CHM";
// The user guide: a document or program next to the help file.
inline constexpr const char* UserGuideName = "TQ51GUIDE.PDF";

// Asks the desktop to open a URL; returns false on failure. The default
// is QDesktopServices::openUrl; tests install their own.
using TUrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(TUrlOpener opener);

// startDir + the help file name, in native separators.
QString HelpFilePath(const QString& startDir);

// Opens the help file; when it is missing or the desktop cannot open it,
// shows "不能打开文件：" followed by the path. Returns true when opened.
bool OpenHelpFile(const QString& startDir, IHost& host);

// Opens the user guide; a failure is not reported. Returns true when opened.
bool OpenUserGuide(const QString& startDir);

}  // namespace wb51
