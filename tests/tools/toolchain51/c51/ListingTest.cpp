// The compiler listing as the workbench reads it back: the title names the
// compiler, every diagnostic gives the right line and text to the output
// parser of the build.
#include <gtest/gtest.h>

#include "Listing.h"
#include "toolchain/OutputParser.h"

namespace wb51::c51 {
namespace {

TEST(C51Listing, DiagnosticsReadBackAtTheirLines) {
  TListing l;
  l.ModuleName = "MAIN";
  l.SourceName = "MAIN.C";
  l.SdccVersion = "4.2.0";
  l.SourceText = "void main(void)\r\n{\r\n  int x\r\n  x = 1;\r\n}\r\n";
  l.Diagnostics = {
      {true, 141, "MAIN.C", 4, "syntax error near 'x'"},
      {false, 85, "MAIN.C", 3, "unreferenced local variable : 'x' (OF note: text)"},
      {true, 500, "MAIN.C", 0, "internal error: something"},
      {true, 300, "MAIN.C", 9, "calc.h(3): nothere.h: No such file or directory"},
  };
  const std::string text = FormatListing(l);
  std::vector<std::string> lines = SplitToolOutputLines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("C51 COMPILER"), std::string::npos);
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    bool isError = false;
    // The parser returns an empty string for lines that are no diagnostic, and reports each
    // diagnostic under the path it is given, not under the listing's "MAIN.C".
    std::string d = TOutputParser::CompilerDiagnostic("D:\\LAB\\MAIN.C", line, &isError);
    if (!d.empty()) found.push_back(std::string(isError ? "E " : "W ") + d);
  }
  // Exactly four: the title, the numbered source lines and the summary line yield nothing.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], "E D:\\LAB\\MAIN.C :ERROR IN (LINE 0), internal error: something");
  EXPECT_EQ(found[1], "W D:\\LAB\\MAIN.C :WARNING IN (LINE 3), unreferenced local variable : 'x' (OF note: text)");
  EXPECT_EQ(found[2], "E D:\\LAB\\MAIN.C :ERROR IN (LINE 4), syntax error near 'x'");
  EXPECT_EQ(found[3], "E D:\\LAB\\MAIN.C :ERROR IN (LINE 9), calc.h(3): nothere.h: No such file or directory");
  // One entry has the error flag false, so the summary counts 1 warning and 3 errors.
  EXPECT_NE(text.find("C51 COMPILATION COMPLETE.  1 WARNING(S),  3 ERROR(S)"), std::string::npos);
  // Source lines are numbered with their block level.
  EXPECT_NE(text.find("   3    1       int x\r\n"), std::string::npos);
}

// With an object file and HasSizes set, the listing names the object and prints the sizes; no
// diagnostics gives zero counts.
TEST(C51Listing, SizesWhenAnObjectWasWritten) {
  TListing l;
  l.ModuleName = "M";
  l.SourceName = "M.C";
  l.ObjectFile = "M.o";
  l.HasSizes = true;
  l.Sizes.Code = 123;
  l.Sizes.Data = 4;
  const std::string text = FormatListing(l);
  EXPECT_NE(text.find("OBJECT MODULE PLACED IN M.o"), std::string::npos);
  EXPECT_NE(text.find("CODE SIZE            =     123 BYTES"), std::string::npos);
  EXPECT_NE(text.find("C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)"), std::string::npos);
}

}  // namespace
}  // namespace wb51::c51
