// Bad input: every error is reported at its line, in the listing right
// after that line, so that the workbench's output parser names the same
// line; no object module is made; nothing crashes. And the listing as the
// workbench's debug window reads it.
#include "ToolchainSupport.h"
#include "a51/Listing.h"
#include "common/Host.h"
#include "objcode/Omf.h"
#include "toolchain/BuildMessageList.h"
#include "toolchain/OutputParser.h"

namespace wb51::test {
namespace {

struct TErrorCase {
  const char* source;  // the error is on the line holding "<<"; that marker is removed
  const char* text;    // part of the message
};

const TErrorCase ErrorCases[] = {
    {"\tMOV A,#300H <<", "DOES NOT FIT IN A BYTE"},
    {"\tMOV 100H,A <<", "ADDRESS DOES NOT FIT IN A BYTE"},
    {"\tMOVX A,@R2 <<", "INDIRECT"},
    {"\tMOV A,@R0+1 <<", "INDIRECT"},
    {"\tFOO A <<", "UNKNOWN MNEMONIC"},
    {"LOOP\tNOP <<", "MISSING ':'"},
    {"L1: L2: NOP <<", "ONLY ONE LABEL"},
    {"\tLJMP NOWHERE <<", "UNDEFINED SYMBOL: NOWHERE"},
    {"L1:\tNOP\nL1:\tNOP <<", "ALREADY DEFINED: L1"},
    {"\tSJMP FAR <<\n\tDS 200\nFAR:\tNOP", "OUT OF RANGE"},
    {"\tAJMP 0900H <<", "2 KB BLOCK"},
    {"\tDB 'abc <<", "STRING NOT CLOSED"},
    {"\tDB 12AB <<", "BAD NUMBER"},
    {"\tDB 19B <<", "BAD NUMBER"},
    {"\tDW 12345H <<", "NUMBER TOO LARGE"},
    {"\tMOV A,#1+ <<", "OPERAND EXPECTED"},
    {"\tMOV A,(1 <<", "')' EXPECTED"},
    {"\tDS LATER <<\nLATER\tEQU 2", "FORWARD REFERENCE"},
    {"\tORG LATER <<\nLATER\tEQU 2", "FORWARD REFERENCE"},
    {"\tMOV A <<", "WRONG NUMBER OF OPERANDS"},
    {"\tNOP A <<", "WRONG NUMBER OF OPERANDS"},
    {"\tMOV A,B,C,D <<", "TOO MANY OPERANDS"},
    {"\tINC AB <<", "INVALID OPERAND"},
    {"\tCLR B.8 <<", "BIT NUMBER"},
    {"\tSETB 30H.1 <<", "NOT BIT-ADDRESSABLE"},
    {"\tDB 1/0 <<", "DIVISION BY ZERO"},
    {"\tDB 1 MOD 0 <<", "DIVISION BY ZERO"},
    {"\tPUBLIC NOTDEF <<", "PUBLIC SYMBOL NOT DEFINED"},
    {"X\tEQU Y <<\nY\tEQU X", "ITSELF"},
    {"MOV:\tNOP <<", "RESERVED WORD"},
    {"R3\tEQU 5 <<", "RESERVED WORD"},
    {"\tMOV A,#5 ! <<", "ILLEGAL CHARACTER"},
    {"\tDSEG AT 30H\n\tNOP <<", "DATA SEGMENT"},
    {"\tRSEG NOSEG <<", "NOT A SEGMENT"},
    {"S\tSEGMENT CODE\n\tRSEG S\n\tDBIT 1 <<", "DBIT ONLY IN A BIT SEGMENT"},
    {"S\tSEGMENT WORDS <<", "SEGMENT TYPE"},
    {"\tORG 0\n\tNOP\n\tORG 0\n\tNOP <<", "OVERLAPS"},
    {"\tORG 0FFFFH\n\tLJMP 0 <<", "END OF THE CODE SPACE"},
    {"\tEXTRN CODE(E1)\n\tPUBLIC E1 <<", "BOTH PUBLIC AND EXTERNAL"},
    {"\tEXTRN CODE(E1)\n\tMOV A,#E1*2 <<", "RELOCATABLE OR EXTERNAL"},
    {"\tUSING 4 <<", "REGISTER BANK"},
    {"\tMOV A,R3+1 <<", "REGISTER R3 NOT ALLOWED"},
    {"\tCJNE A,#1,$+200 <<", "OUT OF RANGE"},
    {"\tMOV PC,A <<", "PC ONLY IN @A+PC"},
    {"V\tDATA 100H <<", "DATA ADDRESS OUT OF RANGE"},
    {"X\tSET 1\n\tDB Z <<\nZ\tSET 2", "BEFORE ITS FIRST SET"},
};

// The line numbers the workbench's parser reports for a listing.
std::vector<std::string> ParserLines(const std::string& listing, TScratchDir& dir) {
  dir.Write("T.LST", listing);
  TBuildMessageList messages;
  TConsoleHost host;
  TOutputParser parser(messages, host);
  parser.ParseListing("T.ASM", dir.File("T.LST").string());
  return messages.Lines;
}

TEST(A51DiagnosticTest, EveryErrorAtItsLineInTheListing) {
  TScratchDir dir("diag");
  for (const TErrorCase& c : ErrorCases) {
    SCOPED_TRACE(c.source);
    std::string text = std::string("\tORG 0\n") + c.source + "\n\tEND\n";
    const size_t marker = text.find(" <<");
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(marker), '\n')) + 1;
    text.erase(marker, 3);
    a51::TAsmResult r = AssembleText(text);
    EXPECT_GE(r.Errors, 1);
    EXPECT_FALSE(r.Object) << "no object module with errors";
    bool found = false;
    for (const a51::TDiagnostic& d : r.Lines[static_cast<size_t>(line - 1)].Diagnostics)
      found |= !d.Warning && d.Text.find(c.text) != std::string::npos;
    EXPECT_TRUE(found) << "expected '" << c.text << "' at line " << line << ", got:\n" << Join(Diagnostics(r));
    // The parser, counting listing lines, names the same line.
    const std::vector<std::string> parsed = ParserLines(r.Listing, dir);
    const std::string wanted = "T.ASM :ERROR IN (LINE " + std::to_string(line) + "), ";
    bool parsedFound = false;
    for (const std::string& p : parsed) parsedFound |= p.rfind(wanted, 0) == 0 && p.find(c.text) != std::string::npos;
    EXPECT_TRUE(parsedFound) << "parser lines:\n" << Join(parsed);
  }
}

TEST(A51DiagnosticTest, WarningsDoNotStopTheObject) {
  a51::TAsmOptions options;
  options.OptionWarnings.push_back("OPTION IGNORED: FOO");
  a51::TAsmResult r = AssembleText("$NOSUCHCONTROL\n\tNOP\n", options);  // and no END
  EXPECT_EQ(r.Errors, 0);
  EXPECT_EQ(r.Warnings, 3);
  EXPECT_TRUE(r.Object);
  TScratchDir dir("warn");
  const std::vector<std::string> parsed = ParserLines(r.Listing, dir);
  EXPECT_EQ(parsed, (std::vector<std::string>{"T.ASM :WARNING IN (LINE 0), OPTION IGNORED: FOO",
                                              "T.ASM :WARNING IN (LINE 1), UNKNOWN CONTROL IGNORED: NOSUCHCONTROL",
                                              "T.ASM :WARNING IN (LINE 2), MISSING END STATEMENT"}));
}

// A line that breaks nothing else: the lines around it keep their
// addresses, so one mistake gives one error.
TEST(A51DiagnosticTest, OneMistakeOneError) {
  a51::TAsmResult r = AssembleText(
      "\tORG 0\n"
      "\tMOV A,#UNDEF\n"
      "\tDB 1, UNDEF, 'xy'\n"
      "\tJMP FWD\n"
      "\tMOV A,@R7\n"
      "FWD:\tNOP\n"
      "\tLJMP FWD\n"
      "\tEND\n");
  EXPECT_EQ(Diagnostics(r),
            (std::vector<std::string>{"2: UNDEFINED SYMBOL: UNDEF", "3: UNDEFINED SYMBOL: UNDEF",
                                      "5: ONLY @R0, @R1, @DPTR, @A+DPTR AND @A+PC ARE INDIRECT OPERANDS"}));
}

// The listing as the debug window reads it: one source line per listed
// line, the code address of each line that has code, nothing else.
TEST(A51ListingTest, ReaderSeesTheSourceAndTheAddresses) {
  const std::string source =
      "; 注释 in GBK is copied byte for byte\n"
      "\tORG 0\n"
      "\tLJMP MAIN\n"
      "\n"
      "COUNT\tEQU 8\n"
      "\tORG 30H\n"
      "MAIN:\n"
      "\tMOV R7,#COUNT\n"
      "TAB:\tDB 'ABCDEFGHIJKL'\n"
      "\tDS 4\n"
      "\tSJMP $\n"
      "\tEND\n";
  a51::TAsmResult r = AssembleText(source);
  ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  std::vector<std::string> lines;
  TLongIntList addresses;
  omf::ParseListing(r.Listing, lines, addresses);
  EXPECT_EQ(lines, a51::SplitSourceLines(source));
  std::vector<int32_t> expected{-1, -1, 0x0000, -1, -1, -1, -1, 0x0030, 0x0032, -1, 0x0042, -1};
  ASSERT_EQ(addresses.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < addresses.Count(); ++i)
    EXPECT_EQ(addresses[i], expected[static_cast<size_t>(i)]) << "line " << i + 1;
  // Only source lines carry a line-number field; the first line names the tool.
  size_t start = 0, fields = 0;
  EXPECT_EQ(r.Listing.rfind("A51 MACRO ASSEMBLER", 0), 0u);
  while (start < r.Listing.size()) {
    size_t end = r.Listing.find("\r\n", start);
    fields += a51::HasLineNumberField(r.Listing.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(fields, lines.size());
}

// Diagnostic and symbol-table lines never look like source lines, whatever
// the numbers in them.
TEST(A51ListingTest, NoOtherLineHasALineNumberField) {
  for (int n : {0, 7, 99, 1000, 9999, 12345, 99999, 123456})
    for (bool warning : {false, true})
      for (int code : {1, 12, 55}) {
        EXPECT_FALSE(a51::HasLineNumberField(a51::FormatDiagnosticLine(warning, code, n, "", 0, "X")));
        EXPECT_FALSE(a51::HasLineNumberField(a51::FormatDiagnosticLine(warning, code, n, "12345.INC", n, "X")));
      }
  std::string text = "\tORG 0\n";
  for (int i = 0; i < 40; ++i)
    text += "S1234567890123456789012345678901" + std::to_string(i) + "\tEQU " + std::to_string(i) + "\n";
  a51::TAsmOptions options;
  options.Xref = true;
  a51::TAsmResult r = AssembleText(text + "\tDB S12345678901234567890123456789010\n\tEND\n", options);
  size_t start = 0, fields = 0;
  while (start < r.Listing.size()) {
    size_t end = r.Listing.find("\r\n", start);
    fields += a51::HasLineNumberField(r.Listing.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(fields, 43u);
}

// $INCLUDE: files found whatever their letter case, their lines marked
// with "=" and left out of the line count, errors in them reported at the
// $INCLUDE line.
TEST(A51ListingTest, IncludedLines) {
  TScratchDir dir("inc");
  dir.Write("REGS.INC", "LED\tBIT P1.0\nBAD\tEQU\n");
  dir.Write("MAIN.ASM", "$INCLUDE (regs.inc)\n\tORG 0\n\tCLR LED\n\tEND\n");
  a51::TSourceText text;
  ASSERT_TRUE(a51::ReadSourceText(dir.File("main.asm").string(), {}, text));
  ASSERT_EQ(text.Lines.size(), 6u);
  EXPECT_EQ(text.Lines[1].Depth, 1);
  EXPECT_EQ(text.Lines[1].MainLine, 1);
  a51::TAsmOptions options;
  options.Invocation = "A51";
  a51::TAsmResult r = a51::Assemble(text, "MAIN", options);
  EXPECT_EQ(r.Errors, 1);
  const std::vector<std::string> parsed = ParserLines(r.Listing, dir);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].rfind("T.ASM :ERROR IN (LINE 1), ", 0), 0u) << parsed[0];
  EXPECT_NE(r.Listing.find("=1     2     BAD"), std::string::npos) << r.Listing;
  EXPECT_NE(r.Listing.find("(regs.inc, LINE 2)"), std::string::npos);

  // A folder of the Windows machine the source came from: the file name counts.
  dir.Write("WIN.ASM", "$INCLUDE(C:\\LAB\\INC\\Regs.Inc)\n\tORG 0\n\tCLR LED\n\tEND\n");
  a51::TSourceText win;
  ASSERT_TRUE(a51::ReadSourceText(dir.File("WIN.ASM").string(), {}, win));
  ASSERT_EQ(win.Lines.size(), 6u);
  EXPECT_TRUE(win.Lines[0].Problems.empty());

  // A missing include file and an include of itself.
  dir.Write("LOOP.ASM", "$INCLUDE(LOOP.ASM)\n\tNOP\n");
  a51::TSourceText loop;
  ASSERT_TRUE(a51::ReadSourceText(dir.File("LOOP.ASM").string(), {}, loop));
  a51::TAsmResult lr = a51::Assemble(loop, "LOOP", options);
  EXPECT_GE(lr.Errors, 1);
  EXPECT_NE(Join(Diagnostics(lr)).find("NESTED TOO DEEPLY"), std::string::npos);
  dir.Write("MISS.ASM", "$INCLUDE(NONE.INC)\n\tNOP\n\tEND\n");
  a51::TSourceText miss;
  ASSERT_TRUE(a51::ReadSourceText(dir.File("MISS.ASM").string(), {}, miss));
  EXPECT_EQ(Diagnostics(a51::Assemble(miss, "MISS", options)),
            std::vector<std::string>{"1: CANNOT OPEN INCLUDE FILE: NONE.INC"});
}

}  // namespace
}  // namespace wb51::test
