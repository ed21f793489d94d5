#pragma once
// Makes the fonts the windows ask for by name ("宋体", "SimSun", "System")
// resolve to an installed CJK font where they are missing.
namespace wb51 {

// Call once after the QApplication exists.
void InstallFontFallbacks();

}  // namespace wb51
