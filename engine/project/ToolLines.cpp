// The tool command lines of the build: assembler, compiler, linker and HEX
// converter, as written into the batch file.
#include "common/FileExtension.h"
#include "common/PathNames.h"
#include "project/Option.h"

namespace wb51 {

namespace {
// Each table is indexed directly by the option byte stored in the settings, so its order must
// match the stored values.
const char* const RegisterBankWords[] = {"RB(0)", "RB(1)", "RB(2)", "RB(3)"};
const char* const MemoryModelWords[] = {"SM", "CP", "LA"};
const char* const OptimizeWords[] = {"OT(0)", "OT(1)", "OT(2)", "OT(3)", "OT(4)", "OT(5)"};

// An out-of-range value (a damaged settings file) gives the default word
// instead of reading past the table.
template <size_t N>
std::string Word(const char* const (&table)[N], uint8_t value, size_t fallback) {
  // Example: COptimize 7 falls back to index 5, giving "OT(5)", while COptimize 2 gives "OT(2)".
  return table[value < N ? value : fallback];
}

// The program path is joined to BinPath and quoted as one batch word, so a directory with blanks
// stays one word.
std::string Tool(const std::string& binPath, const char* exe) { return QuoteBatchWord(JoinPath(binPath, exe)); }
}  // namespace

std::string TOption::AsmRegisterBankWord() const { return Word(RegisterBankWords, AsmRegisterBank, 0); }
std::string TOption::CRegisterBankWord() const { return Word(RegisterBankWords, CRegisterBank, 0); }
std::string TOption::CMemoryModelWord() const { return Word(MemoryModelWords, CMemoryModel, 0); }
std::string TOption::COptimizeWord() const { return Word(OptimizeWords, COptimize, 5); }

std::string TOption::CompileLine(const std::string& source) const {
  // The extension is upper-cased first, so "x.c" and "x.C" both take the C51 branch; any other
  // extension gives an empty line, which AddCompileLine treats as an unsupported source.
  const std::string ext = UpperCaseExtension(source);
  const std::string base = BaseName(source);
  // Listing and object take only the base name, so they are written in the directory the batch
  // runs in, not beside the source.
  const std::string listing = QuoteBatchWord("PR(" + base + ".LST)");
  const std::string object = QuoteBatchWord("OJ(" + base + ".o)");
  if (ext == ".ASM")
    return Tool(BinPath, "A51.exe") + " " + QuoteBatchWord(source) + " DB SB XR " + AsmRegisterBankWord() + " " +
           listing + " " + AsmOther + " " + object;
  if (ext == ".C")
    return Tool(BinPath, "C51.exe") + " " + QuoteBatchWord(source) + " DB OE " + CRegisterBankWord() + " " +
           COptimizeWord() + " " + CMemoryModelWord() + " " + listing + COther + " " + object;
  return {};
}

std::string TOption::LinkLine(const std::string& target, const std::vector<std::string>& sources) const {
  std::string inputs;
  // Example: sources "src/a.c" and "b.asm" with library "X.LIB" give "a.o,b.o,X.LIB,", and the
  // last comma is then dropped.
  for (const std::string& s : sources) inputs += BaseName(s) + ".o,";
  for (const std::string& lib : LibNames) inputs += lib + ",";
  // With no sources and no libraries the list stays empty, and an empty quoted word goes to the
  // linker.
  if (!inputs.empty() && inputs.back() == ',') inputs.pop_back();
  return Tool(BinPath, "L51.exe") + " " + QuoteBatchWord(inputs) + " to " + QuoteBatchWord(BaseName(target) + ".OMF") +
         " " + LinkOther;
}

std::string TOption::HexLine(const std::string& target) const {
  return Tool(BinPath, "OH51.exe") + " " + QuoteBatchWord(BaseName(target) + ".omf");
}

}  // namespace wb51
