/*
 * Keeps the settings file: a fixed block of little-endian fields at the offsets in off, followed
 * by tagged records for the texts, lists and later additions. Serialize converts every text to GBK
 * first and writes nothing if any text has no GBK form. Deserialize reads the block, corrects
 * out-of-range choices, clears the texts and then fills them from the records. Register
 * definitions live in the Live and Previous CPU objects, not in TOption. Off Windows, the default
 * tool paths come from a process-wide folder that UseBundledToolchain sets, so it must run before
 * defaults are taken or Load adopts them.
 */
#include "project/Option.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/GbkText.h"
#include "common/PathNames.h"
#include "mcu/Cpu.h"
#include "project/AtomicFile.h"
#include "project/TaggedRecords.h"

namespace wb51 {

namespace {

// Offsets of the fixed block.
namespace off {
// Each window placement takes 16 bytes (four int32 values): RegisterWindow at 14 ends where
// Memory1Window starts at 30. FontName is a length byte plus 32 name bytes, 156 + 1 + 32 = 189 =
// FontPitch; ViewOpen owns the bytes from 126 up to MainWindow at 132.
constexpr size_t Magic = 0, Emulator = 4, AsmRegisterBank = 10, CRegisterBank = 11, CMemoryModel = 12, COptimize = 13,
                 RegisterWindow = 14, Memory1Window = 30, Memory2Window = 46, DebugWindow = 62, StackWindow = 78,
                 VariableWindow = 94, MessageWindow = 110, ViewOpen = 126, MainWindow = 132, FontColor = 148,
                 FontHeight = 152, FontName = 156, FontPitch = 189, FontSize = 190, FontStyle = 194, DelayTime = 195,
                 CmdShow = 196, Reserved = 197;
}
constexpr size_t FontNameMax = 32;
// A register record: name length at 0, name bytes from 1, then the pair flag, high address,
// address and visibility at 10..13.
constexpr size_t RegisterDefSize = 14;

void Put32(std::string& b, size_t at, uint32_t v) {
  // Least significant byte first: 12345678H is stored as 78 56 34 12. Get32 rebuilds it by
  // shifting in from byte 3 down.
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}
// Placements and font fields may be negative: FFFFFFFFH reads as -1.
int32_t GetS32(const std::string& b, size_t at) { return static_cast<int32_t>(Get32(b, at)); }
uint8_t Get8(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

void PutPlacement(std::string& b, size_t at, const TWindowPlacement& p) {
  Put32(b, at, static_cast<uint32_t>(p.Left));
  Put32(b, at + 4, static_cast<uint32_t>(p.Top));
  Put32(b, at + 8, static_cast<uint32_t>(p.Width));
  Put32(b, at + 12, static_cast<uint32_t>(p.Height));
}
TWindowPlacement GetPlacement(const std::string& b, size_t at) {
  return {GetS32(b, at), GetS32(b, at + 4), GetS32(b, at + 8), GetS32(b, at + 12)};
}

std::string EncodeRegisterDef(const TRegisterDef& def, const std::string& gbk) {
  std::string rec(RegisterDefSize, '\0');
  std::string_view name = CutGbk(gbk, TRegisterDef::MaxNameLength);
  rec[0] = static_cast<char>(name.size());
  std::memcpy(rec.data() + 1, name.data(), name.size());
  rec[10] = static_cast<char>(def.IsPair);
  rec[11] = static_cast<char>(def.HighAddr);
  rec[12] = static_cast<char>(def.Addr);
  rec[13] = static_cast<char>(def.Visible);
  return rec;
}

TRegisterDef DecodeRegisterDef(const std::string& rec) {
  TRegisterDef def;
  // The length byte is clamped, so a damaged record cannot pull bytes from the fields at 10..13
  // into the name.
  size_t len = std::min<size_t>(static_cast<unsigned char>(rec[0]), TRegisterDef::MaxNameLength);
  def.Name = DecodeFileText(std::string_view(rec).substr(1, len));
  def.IsPair = Get8(rec, 10);
  def.HighAddr = Get8(rec, 11);
  def.Addr = Get8(rec, 12);
  def.Visible = Get8(rec, 13);
  return def;
}

}  // namespace

TOption::TOption(std::string fileName, TCPU* live, TCPU* previous)
    : FileName(std::move(fileName)), Live(live), Previous(previous) {}

namespace {
// The bundled tool chain's folder once UseBundledToolchain chose it.
std::string& BundledToolchain() {
  // A function-local static shared by the whole process. It stays empty until UseBundledToolchain
  // finds a folder, so the defaults below give the /opt paths until then.
  static std::string folder;
  return folder;
}
}  // namespace

std::string TOption::DefaultBinPath() {
#ifdef _WIN32
  return "C:\\OMF51\\BIN";
#else
  if (!BundledToolchain().empty()) return BundledToolchain();
  return "/opt/omf51/bin";
#endif
}
std::string TOption::DefaultIncPath() {
#ifdef _WIN32
  return "C:\\OMF51\\INC";
#else
  if (!BundledToolchain().empty()) return BundledToolchain() + "/inc";
  return "/opt/omf51/inc";
#endif
}
std::string TOption::DefaultLibPath() {
#ifdef _WIN32
  return "C:\\OMF51\\LIB";
#else
  if (!BundledToolchain().empty()) return BundledToolchain() + "/lib";
  return "/opt/omf51/lib";
#endif
}

std::string TOption::FindBundledToolchain(const std::string& programDir) {
  // Looks for a toolchain51 folder holding A51 or A51.exe in programDir and at most two levels
  // above it: for /x/bin it tries /x/bin/toolchain51, /x/toolchain51 and /toolchain51. It stops
  // early at the root.
  if (programDir.empty()) return {};
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(PathFromUtf8(programDir), ec);
  if (ec) return {};
  dir = dir.lexically_normal();
  for (int up = 0; up < 3; ++up) {
    const std::filesystem::path candidate = dir / "toolchain51";
    for (const char* program : {"A51", "A51.exe"})
      if (std::filesystem::is_regular_file(candidate / program, ec)) return PathToUtf8(candidate);
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return {};
}

std::string TOption::UseBundledToolchain(const std::string& programDir, const std::string& classicDir) {
#ifdef _WIN32
  (void)programDir;
  (void)classicDir;
  return {};
#else
  std::error_code ec;
  // When the classic folder exists, the bundled choice is cleared, so the /opt defaults and
  // AdoptBundledToolchain's early return both follow from it.
  const bool classic = !classicDir.empty() && std::filesystem::exists(PathFromUtf8(classicDir), ec);
  BundledToolchain() = classic ? std::string() : FindBundledToolchain(programDir);
  return BundledToolchain();
#endif
}

void TOption::SetDefaults() {
  // A fresh object holds every default. What is not a setting stays: the
  // file name, the target images and the working directory read last.
  TOption fresh(std::move(FileName), Live, Previous);
  fresh.WorkingDirectory = std::move(WorkingDirectory);
  fresh.ApplyWorkingDirectory = ApplyWorkingDirectory;
  *this = std::move(fresh);
  // Register definitions are held by the CPUs, so their defaults are reloaded there rather than in
  // this object.
  if (Live) Live->LoadDefaultRegisters();
  if (Previous) Previous->LoadDefaultRegisters();
}

void TOption::SanitizeChoices() {
  // A choice outside its range (a damaged file) would index past the tables
  // of the dialogs, the link and the tool lines: it takes its default.
  const TEmulatorSettings defaults;
  // The fields are unsigned bytes, so only the upper bound needs checking: a CpuType of 9 takes
  // the default of TEmulatorSettings.
  auto limit = [](uint8_t& value, uint8_t max, uint8_t fallback) {
    if (value > max) value = fallback;
  };
  limit(Emulator.CpuType, 5, defaults.CpuType);
  limit(Emulator.Rom, 1, defaults.Rom);
  limit(Emulator.Ram, 1, defaults.Ram);
  limit(Emulator.P36, 1, defaults.P36);
  limit(Emulator.P37, 1, defaults.P37);
  limit(Emulator.PortChoice, 5, defaults.PortChoice);
  limit(AsmRegisterBank, 3, 0);
  limit(CRegisterBank, 3, 0);
  limit(CMemoryModel, 2, 0);
  limit(COptimize, 5, 5);
  limit(CmdShow, 3, 0);
}

void TOption::ClearRegisterDefs() {
  if (Live) Live->RegisterDefs.clear();
  if (Previous) Previous->RegisterDefs.clear();
}

std::optional<std::string> TOption::Serialize(const std::string& workingDir, std::string* error) const {
  // Every text in its file form first: one that GBK cannot hold stops the
  // writing (it would be changed on the way, e.g. into "?").
  bool encodable = true;
  // Only the first text that cannot be encoded sets the error message; later failures just add
  // empty strings, which are never written because the function then returns nullopt.
  auto encode = [&](const char* what, const std::string& text) {
    std::optional<std::string> bytes = EncodeFileText(text);
    if (!bytes && encodable) {
      encodable = false;
      if (error) *error = NoGbkFormMessage(what, text);
    }
    return bytes ? std::move(*bytes) : std::string();
  };
  const std::string gbkName = encode(optiontext::FontName, EditorFont.Name);
  // Built from Live in the same order as Live->RegisterDefs, so registerNames[i] belongs to
  // definition i in the loop below.
  std::vector<std::string> registerNames;
  if (Live)
    for (const TRegisterDef& def : Live->RegisterDefs)
      registerNames.push_back(encode(optiontext::RegisterName, def.Name));
  const std::string asmOther = encode(optiontext::AsmOther, AsmOther);
  const std::string cOther = encode(optiontext::COther, COther);
  const std::string linkOther = encode(optiontext::LinkOther, LinkOther);
  std::vector<std::string> libNames;
  for (const std::string& lib : LibNames) libNames.push_back(encode(optiontext::LibName, lib));
  const std::string binPath = encode(optiontext::BinPath, BinPath);
  const std::string incPath = encode(optiontext::IncPath, IncPath);
  const std::string libPath = encode(optiontext::LibPath, LibPath);
  if (!encodable) return std::nullopt;
  // The working directory is no text of the user's: one that GBK cannot
  // hold is left out (the next start then keeps its own directory).
  const std::string workingDirBytes = FileNameToGbkPath(workingDir).value_or(std::string());

  std::string b(FixedBlockSize, '\0');
  Put32(b, off::Magic, Magic);
  const uint8_t emulator[6] = {Emulator.CpuType, Emulator.Rom, Emulator.Ram,
                               Emulator.P36,     Emulator.P37, Emulator.PortChoice};
  std::memcpy(b.data() + off::Emulator, emulator, sizeof emulator);
  b[off::AsmRegisterBank] = static_cast<char>(AsmRegisterBank);
  b[off::CRegisterBank] = static_cast<char>(CRegisterBank);
  b[off::CMemoryModel] = static_cast<char>(CMemoryModel);
  b[off::COptimize] = static_cast<char>(COptimize);
  PutPlacement(b, off::RegisterWindow, RegisterWindow);
  PutPlacement(b, off::Memory1Window, Memory1Window);
  PutPlacement(b, off::Memory2Window, Memory2Window);
  PutPlacement(b, off::DebugWindow, DebugWindow);
  PutPlacement(b, off::StackWindow, StackWindow);
  PutPlacement(b, off::VariableWindow, VariableWindow);
  PutPlacement(b, off::MessageWindow, MessageWindow);
  for (size_t i = 0; i < ViewOpen.size(); ++i) b[off::ViewOpen + i] = static_cast<char>(ViewOpen[i]);
  PutPlacement(b, off::MainWindow, MainWindow);
  Put32(b, off::FontColor, static_cast<uint32_t>(EditorFont.Color));
  Put32(b, off::FontHeight, static_cast<uint32_t>(EditorFont.Height));
  // The encoded font name is cut to the 32 bytes of its field, and its length byte records what
  // was kept.
  std::string_view name = CutGbk(gbkName, FontNameMax);
  b[off::FontName] = static_cast<char>(name.size());
  std::memcpy(b.data() + off::FontName + 1, name.data(), name.size());
  b[off::FontPitch] = static_cast<char>(EditorFont.Pitch);
  Put32(b, off::FontSize, static_cast<uint32_t>(EditorFont.Size));
  b[off::FontStyle] = static_cast<char>(EditorFont.Style);
  b[off::DelayTime] = static_cast<char>(DelayTime);
  b[off::CmdShow] = static_cast<char>(CmdShow);
  std::memcpy(b.data() + off::Reserved, Reserved.data(), Reserved.size());

  if (Live)
    for (size_t i = 0; i < Live->RegisterDefs.size(); ++i)
      AppendTaggedRecord(b, optiontag::RegisterDef, EncodeRegisterDef(Live->RegisterDefs[i], registerNames[i]), false);
  AppendTaggedRecord(b, optiontag::AsmOther, asmOther);
  AppendTaggedRecord(b, optiontag::COther, cOther);
  AppendTaggedRecord(b, optiontag::LinkOther, linkOther);
  for (const std::string& lib : libNames) AppendTaggedRecord(b, optiontag::LibName, lib);
  AppendTaggedRecord(b, optiontag::BinPath, binPath);
  AppendTaggedRecord(b, optiontag::IncPath, incPath);
  AppendTaggedRecord(b, optiontag::LibPath, libPath);
  AppendTaggedRecord(b, optiontag::WorkingDir, workingDirBytes);
  AppendTaggedRecord(b, optiontag::PeripheralSim, std::string(1, PeripheralSim ? '\1' : '\0'), false);
  AppendTaggedRecord(b, optiontag::EditorEncoding, std::string(1, static_cast<char>(EditorEncoding)), false);
  // The clock rate is stored as four little-endian bytes; Deserialize accepts only a record of
  // exactly that length.
  std::string crystal(4, '\0');
  Put32(crystal, 0, CrystalHz);
  AppendTaggedRecord(b, optiontag::CrystalHz, crystal, false);
  // Two placements of 16 bytes each. Deserialize accepts only a record of exactly 32 bytes.
  std::string windows(32, '\0');
  PutPlacement(windows, 0, TerminalWindow);
  PutPlacement(windows, 16, PortsWindow);
  AppendTaggedRecord(b, optiontag::MachineWindows, windows, false);
  return b;
}

void TOption::Deserialize(const std::string& b) {
  // A buffer shorter than the fixed block changes nothing, not even LoadProblems.
  if (b.size() < FixedBlockSize) return;
  LoadProblems.clear();
  Emulator.CpuType = Get8(b, off::Emulator);
  Emulator.Rom = Get8(b, off::Emulator + 1);
  Emulator.Ram = Get8(b, off::Emulator + 2);
  Emulator.P36 = Get8(b, off::Emulator + 3);
  Emulator.P37 = Get8(b, off::Emulator + 4);
  Emulator.PortChoice = Get8(b, off::Emulator + 5);
  AsmRegisterBank = Get8(b, off::AsmRegisterBank);
  CRegisterBank = Get8(b, off::CRegisterBank);
  CMemoryModel = Get8(b, off::CMemoryModel);
  COptimize = Get8(b, off::COptimize);
  RegisterWindow = GetPlacement(b, off::RegisterWindow);
  Memory1Window = GetPlacement(b, off::Memory1Window);
  Memory2Window = GetPlacement(b, off::Memory2Window);
  DebugWindow = GetPlacement(b, off::DebugWindow);
  StackWindow = GetPlacement(b, off::StackWindow);
  VariableWindow = GetPlacement(b, off::VariableWindow);
  MessageWindow = GetPlacement(b, off::MessageWindow);
  for (size_t i = 0; i < ViewOpen.size(); ++i) ViewOpen[i] = Get8(b, off::ViewOpen + i);
  MainWindow = GetPlacement(b, off::MainWindow);
  EditorFont.Color = GetS32(b, off::FontColor);
  EditorFont.Height = GetS32(b, off::FontHeight);
  size_t nameLength = std::min<size_t>(Get8(b, off::FontName), FontNameMax);
  EditorFont.Name = DecodeFileText(std::string_view(b).substr(off::FontName + 1, nameLength));
  EditorFont.Pitch = Get8(b, off::FontPitch);
  EditorFont.Size = GetS32(b, off::FontSize);
  EditorFont.Style = Get8(b, off::FontStyle);
  DelayTime = Get8(b, off::DelayTime);
  CmdShow = Get8(b, off::CmdShow);
  std::memcpy(Reserved.data(), b.data() + off::Reserved, Reserved.size());
  // Choices are corrected right after the fixed block is read, before anything uses them.
  SanitizeChoices();

  // The texts and lists hold exactly what the records say: a text the file
  // does not carry (an empty one is never written) stays empty.
  AsmOther.clear();
  COther.clear();
  LinkOther.clear();
  LibNames.clear();
  BinPath.clear();
  IncPath.clear();
  LibPath.clear();
  // The definitions of both CPUs are dropped, so that only those in this file's records remain.
  ClearRegisterDefs();

  // Paths become file names; one that is neither GBK nor an existing
  // file's name is kept as read and reported.
  auto path = [this](const std::string& bytes) {
    bool unknown = false;
    std::string name = GbkPathToFileName(bytes, &unknown);
    if (unknown) LoadProblems.push_back(UnknownPathMessage(bytes));
    return name;
  };
  TTaggedRecordReader reader(b, FixedBlockSize);
  // Records are handled in file order. A repeated text tag keeps its last value and repeated
  // LibName records accumulate; unknown tags are skipped.
  while (auto rec = reader.Next()) {
    switch (rec->Tag) {
      case optiontag::AsmOther:
        AsmOther = DecodeFileText(rec->Text);
        break;
      case optiontag::COther:
        COther = DecodeFileText(rec->Text);
        break;
      case optiontag::LinkOther:
        LinkOther = DecodeFileText(rec->Text);
        break;
      case optiontag::LibName:
        LibNames.push_back(path(rec->Text));
        break;
      case optiontag::BinPath:
        BinPath = path(rec->Text);
        break;
      case optiontag::IncPath:
        IncPath = path(rec->Text);
        break;
      case optiontag::LibPath:
        LibPath = path(rec->Text);
        break;
      case optiontag::WorkingDir:
        WorkingDirectory = GbkPathToFileName(rec->Text);
        // The process directory changes only when ApplyWorkingDirectory is set, and a failure is
        // ignored.
        if (ApplyWorkingDirectory) {
          std::error_code ec;
          std::filesystem::current_path(PathFromUtf8(WorkingDirectory), ec);
        }
        break;
      case optiontag::PeripheralSim:
        if (!rec->Text.empty()) PeripheralSim = rec->Text[0] != 0;
        break;
      case optiontag::EditorEncoding:
        // Any byte other than 1 selects encoding 0.
        if (!rec->Text.empty()) EditorEncoding = rec->Text[0] == 1 ? 1 : 0;
        break;
      case optiontag::MachineWindows:
        // A record of another length is damaged: the windows keep no bounds.
        if (rec->Text.size() == 32) {
          TerminalWindow = GetPlacement(rec->Text, 0);
          PortsWindow = GetPlacement(rec->Text, 16);
        }
        break;
      case optiontag::CrystalHz:
        if (rec->Text.size() == 4) {
          const uint32_t hz = Get32(rec->Text, 0);
          // A rate outside MinCrystalHz..MaxCrystalHz takes DefaultCrystalHz instead of being
          // clamped.
          CrystalHz = hz >= MinCrystalHz && hz <= MaxCrystalHz ? hz : DefaultCrystalHz;
        }
        break;
      case optiontag::RegisterDef:
        // A definition record shorter than a definition carries no usable
        // register; it is skipped.
        if (rec->Text.size() >= RegisterDefSize) {
          TRegisterDef def = DecodeRegisterDef(rec->Text);
          if (Live) Live->RegisterDefs.push_back(def);
          if (Previous) Previous->RegisterDefs.push_back(def);
        }
        break;
      default:
        break;
    }
  }
}

int TOption::Load() {
  LoadProblems.clear();
  TFileText file = ReadTextFile(FileName);
  // A missing, unreadable or truncated file gives the defaults and -1. Only the too-large case is
  // reported; a file that merely does not exist adds no problem.
  if (!file.Bytes || file.Bytes->size() < FixedBlockSize) {
    SetDefaults();
    if (file.TooLarge) LoadProblems.push_back(file.Error);
    return -1;
  }
  // The block is read before the magic check, so a foreign file is first read and then replaced by
  // defaults. It still returns 0.
  Deserialize(*file.Bytes);
  if (Get32(*file.Bytes, off::Magic) != Magic) {
    LoadProblems.clear();  // nothing of a foreign file is used
    SetDefaults();
  }
  // Runs after both the read and the default paths, so old classic folder names take the bundled
  // folders.
  AdoptBundledToolchain();
  return 0;
}

void TOption::AdoptBundledToolchain() {
#ifndef _WIN32
  // A settings file written before the bundled tool chain was chosen names
  // the usual folders, which do not exist here (else it would not have been
  // chosen): those entries take the bundled folders instead.
  if (BundledToolchain().empty()) return;
  auto adopt = [](std::string& path, const char* classic, const std::string& bundled) {
    // Only an exact match with the classic folder is replaced; a path the user changed is kept.
    if (path == classic) path = bundled;
  };
  adopt(BinPath, "/opt/omf51/bin", DefaultBinPath());
  adopt(IncPath, "/opt/omf51/inc", DefaultIncPath());
  adopt(LibPath, "/opt/omf51/lib", DefaultLibPath());
#endif
}

bool TOption::Save(const std::string& workingDir, std::string* error) const {
  std::string dir = workingDir;
  if (dir.empty()) {
    std::error_code ec;
    // With no directory given, the current one is saved. If it cannot be read, the path is empty
    // and an empty record is written.
    dir = PathToUtf8(std::filesystem::current_path(ec));
  }
  std::optional<std::string> bytes = Serialize(dir, error);
  if (!bytes) return false;
  if (WriteFileAtomically(FileName, *bytes)) return true;
  // An encoding failure keeps Serialize's message; only a failed write sets this one, naming the
  // settings file.
  if (error) *error = CannotSaveMessage + FileName;
  return false;
}

}  // namespace wb51
