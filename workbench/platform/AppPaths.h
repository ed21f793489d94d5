#pragma once
// Where the workbench keeps its per-user files.
//
// On Linux everything lives in the per-user configuration directory
// (QStandardPaths::AppConfigLocation for organisation "Workbench51",
// application "workbench51", normally ~/.config/Workbench51/workbench51):
// the settings file "kpx51m.dsk", the desktop list "kpx51n.ini" and the
// links COM1..COM4 that name the serial devices behind the four port
// entries. On Windows the settings file and the desktop list stay in the
// start directory and the ports are the system's own COM1..COM4.
#include <QString>

namespace wb51 {

inline constexpr const char* OrganisationName = "Workbench51";
inline constexpr const char* ApplicationName = "workbench51";
inline constexpr const char* SettingsFileName = "kpx51m.dsk";
inline constexpr const char* DesktopIniFileName = "kpx51n.ini";

// Sets the organisation and application names QStandardPaths and QSettings
// use. Call once after the QApplication exists (main() and tests).
void InitAppIdentity();

// The per-user configuration directory, created when missing. Empty when
// the platform names none.
QString AppConfigDir();

// Full path of a file in the configuration directory.
QString AppConfigFile(const QString& name);

// Full path of "kpx51m.dsk": in the configuration directory on Linux, in
// startDir on Windows.
QString SettingsFilePath(const QString& startDir);

// Full path of "kpx51n.ini": in the configuration directory on Linux, in
// startDir on Windows.
QString DesktopIniPath(const QString& startDir);

// The device behind port entry index 0..3: on Linux the path of the link
// "COM1".."COM4" in the configuration directory (the user points it at
// /dev/ttyUSB0 or similar), on Windows "COM1".."COM4". Empty for any other
// index (the parallel-port entries have no device).
QString SerialPortLinkPath(int index);

}  // namespace wb51
