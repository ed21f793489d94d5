#pragma once
// The workbench's one settings object and its desktop file "kpx51m.dsk":
// emulator mode and port choice, tool options and directories, window
// placements and open flags, the editor font and (through the two target
// images) the register definitions.
//
// File form: a fixed block of 208 bytes (little-endian numbers, magic
// 5102000CH at offset 0), then tagged records: tag byte, 16-bit length,
// that many bytes of text. Every text of the file (paths, tool options, the
// editor font name, register names) is GBK there and UTF-8 here; a text
// GBK cannot hold is never written (Save refuses it with a message).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/EmulatorSettings.h"
#include "project/ViewKind.h"

namespace wb51 {

class TCPU;

struct TWindowPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TWindowPlacement&) const = default;
};

struct TEditorFont {
  int32_t Color = 0;
  int32_t Height = -15;
  std::string Name = "宋体";  // UTF-8; at most 32 bytes once converted to GBK
  uint8_t Pitch = 0;
  int32_t Size = 11;
  uint8_t Style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  bool operator==(const TEditorFont&) const = default;
};

// Record tags of the desktop file.
namespace optiontag {
constexpr uint8_t AsmOther = 0, COther = 1, LinkOther = 2, LibName = 3, BinPath = 4, IncPath = 5, LibPath = 6,
                  WorkingDir = 7, RegisterDef = 8;
// One byte, 1 or 0: peripheral simulation offline. Readers that do not know
// the tag skip it; a file without it means on.
constexpr uint8_t PeripheralSim = 9;
// One byte: the character set of new source files in the editor, 0 GBK,
// 1 UTF-8. A file without it means GBK.
constexpr uint8_t EditorEncoding = 10;
// Four bytes, least significant first: the crystal frequency of the
// simulated machine in Hz. A file without it, or a value out of range,
// means 11.0592 MHz.
constexpr uint8_t CrystalHz = 11;
// 32 bytes, four 32-bit words each least significant byte first: the bounds
// of the serial terminal, then of the port panel (left, top, width, height).
constexpr uint8_t MachineWindows = 12;
}  // namespace optiontag

// Names of the settings' texts in messages, as the option dialog calls them.
namespace optiontext {
constexpr const char* AsmOther = "汇编语言命令行参数";
constexpr const char* COther = "C语言命令行参数";
constexpr const char* LinkOther = "连接命令行参数";
constexpr const char* LibName = "连接库";
constexpr const char* BinPath = "编译器路径";
constexpr const char* IncPath = "头文件路径";
constexpr const char* LibPath = "库文件路径";
constexpr const char* FontName = "编辑器字体";
constexpr const char* RegisterName = "寄存器名";
}  // namespace optiontext

class TOption {
 public:
  static constexpr uint32_t Magic = 0x5102000C;
  static constexpr size_t FixedBlockSize = 208;
  static constexpr const char* DefaultFileName = "kpx51m.dsk";

  // Every view kind but the build-message window has an open-at-exit flag.
  static constexpr size_t ViewFlagCount = ViewIndex(TViewKind::CLMsg);

  // fileName: full path of the desktop file. live/previous: the two target
  // images whose register definitions the file carries; either may be null
  // (the command-line tools have none).
  explicit TOption(std::string fileName = {}, TCPU* live = nullptr, TCPU* previous = nullptr);

  std::string FileName;
  TCPU* Live;
  TCPU* Previous;

  // --- fixed block ---
  TEmulatorSettings Emulator;   // CPU type, ROM, RAM, P3.6, P3.7, port choice
  uint8_t AsmRegisterBank = 0;  // 0..3: "RB(0)".."RB(3)"
  uint8_t CRegisterBank = 0;    // 0..3
  uint8_t CMemoryModel = 0;     // 0 "SM", 1 "CP", 2 "LA"
  uint8_t COptimize = 5;        // 0..5: "OT(0)".."OT(5)"
  TWindowPlacement RegisterWindow{4, 2, 105, 243};
  TWindowPlacement Memory1Window{205, 250, 478, 171};
  TWindowPlacement Memory2Window{205, 250, 478, 171};
  TWindowPlacement DebugWindow{205, 2, 478, 244};
  TWindowPlacement StackWindow{10, 10, 300, 280};
  TWindowPlacement VariableWindow{4, 250, 198, 171};
  TWindowPlacement MessageWindow{5, 293, 524, 157};
  // No size: the windows open where the frame puts a new window.
  TWindowPlacement TerminalWindow;
  TWindowPlacement PortsWindow;
  std::array<uint8_t, ViewFlagCount> ViewOpen{1, 0, 0, 1, 0, 0};  // open-at-exit flags, indexed by ViewIndex
  TWindowPlacement MainWindow{0, 0, 640, 480};
  TEditorFont EditorFont;
  uint8_t DelayTime = 1;               // seconds; kept for the option dialog, not used by the build
  uint8_t CmdShow = 0;                 // build console: 0 hidden, 1 normal, 2 minimised, 3 maximised
  std::array<uint8_t, 11> Reserved{};  // offsets 197..207, kept as read

  // --- tagged records ---
  std::string AsmOther;
  std::string COther;
  std::string LinkOther = "ramsize(256)";
  std::vector<std::string> LibNames;
  std::string BinPath = DefaultBinPath();
  std::string IncPath = DefaultIncPath();
  std::string LibPath = DefaultLibPath();
  // Offline the simulator runs the whole machine (cycles, timers,
  // interrupts, serial port, pins) rather than instructions alone.
  bool PeripheralSim = true;
  // Character set of the editor's new files (and of files that hold only
  // ASCII so far): 0 GBK, 1 UTF-8.
  uint8_t EditorEncoding = 0;
  // Crystal frequency of the simulated machine in Hz: the stopwatch turns
  // machine cycles (12 oscillator periods) into time with it.
  static constexpr uint32_t DefaultCrystalHz = 11059200;
  static constexpr uint32_t MinCrystalHz = 100000, MaxCrystalHz = 100000000;
  uint32_t CrystalHz = DefaultCrystalHz;

  // Tag 7: the last working directory read from the file. When
  // ApplyWorkingDirectory is set (the default), Load also makes it the
  // current directory, ignoring a failure.
  std::string WorkingDirectory;
  bool ApplyWorkingDirectory = true;

  // Every field to its default (its member initialiser), AsmOther/COther/
  // LibNames emptied, and the built-in register definitions in both target
  // images.
  void SetDefaults();

  // Reads FileName. 0 when the file was read (a foreign magic still gives
  // the defaults), -1 when it could not be opened, is shorter than the
  // fixed block or larger than MaxTextFileSize (then the defaults are
  // applied). Records are applied as they come; a record cut short by the
  // end of the file ends the reading.
  int Load();

  // What the last Load (or Deserialize) has to tell the user: a file too
  // large to read, paths that are neither GBK nor an existing file's name
  // (kept as read). Empty when all is well.
  std::vector<std::string> LoadProblems;

  // Writes FileName: the fixed block, the register definitions of the live
  // image, then the string records, with workingDir as tag 7 (the current
  // directory when empty; not written when GBK cannot hold it). The file is
  // written to a temporary file in the same directory and renamed over the
  // old one, so a failure never leaves a truncated file. False when it
  // could not be written; then *error (when given) says why: a text that
  // GBK cannot hold (the file is left as it was) or a file that cannot be
  // written.
  bool Save(const std::string& workingDir = {}, std::string* error = nullptr) const;

  // The whole file as bytes, and reading it back from bytes (what Load and
  // Save do around the file access). Serialize gives nullopt, with *error
  // naming the text, when a text has no GBK form.
  std::optional<std::string> Serialize(const std::string& workingDir, std::string* error = nullptr) const;
  // bytes.size() >= FixedBlockSize. A choice outside its range (CPU type,
  // ROM, RAM, P3.6, P3.7, port, register banks, memory model, optimise
  // level, CmdShow) takes its default.
  void Deserialize(const std::string& bytes);

  // Tool option words; out-of-range values give the default word.
  std::string AsmRegisterBankWord() const;
  std::string CRegisterBankWord() const;
  std::string CMemoryModelWord() const;
  std::string COptimizeWord() const;

  // Tool command lines (build driver). Paths and the words made from them
  // are quoted as the batch file's reader needs (QuoteBatchWord).
  // CompileLine returns an empty text for a source that is neither ".ASM"
  // nor ".C" (compared upper-cased).
  std::string CompileLine(const std::string& source) const;
  std::string LinkLine(const std::string& target, const std::vector<std::string>& sources) const;
  std::string HexLine(const std::string& target) const;

  // Platform defaults of the three tool directories: on Windows
  // C:\OMF51\BIN, INC and LIB; elsewhere /opt/omf51/bin, inc and lib, or
  // the bundled tool chain chosen by UseBundledToolchain.
  static std::string DefaultBinPath();
  static std::string DefaultIncPath();
  static std::string DefaultLibPath();

  // The folder of the tool chain built with the workbench: a folder
  // "toolchain51" holding an "A51" program (or "A51.exe") in programDir, its
  // parent or its grandparent (the build tree and an installed layout keep
  // it beside or above the programs). Empty when there is none.
  static std::string FindBundledToolchain(const std::string& programDir);
  // Off Windows, when classicDir (the usual place of an installed tool
  // chain) does not exist and FindBundledToolchain finds a folder F, the
  // defaults become F, F/inc and F/lib; otherwise they are the platform's
  // usual ones. Called at start-up, before the settings object is made;
  // returns F, or empty.
  static std::string UseBundledToolchain(const std::string& programDir, const std::string& classicDir = "/opt/omf51");

 private:
  void SanitizeChoices();
  // Settings that name the usual tool folders, read where the bundled tool
  // chain is in use, name the bundled folders instead.
  void AdoptBundledToolchain();
  void ClearRegisterDefs();
};

}  // namespace wb51
