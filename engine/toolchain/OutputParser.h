#pragma once
// Reads the tools' listing (".LST") and map (".M51") files after a build,
// counts errors and warnings, and fills the message list with one line per
// diagnostic, the summary and the linker's result line. The message
// window reads the diagnostic lines back (file part before " :", line
// number after "(LINE"), so their form is fixed:
//   <source> :ERROR IN (LINE <n>), <text>
//   <source> :WARNING IN (LINE <n>), <text>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/BuildInterfaces.h"

namespace wb51 {

class IHost;

// Fixed texts of the parser.
namespace buildtext {
constexpr const char* ErrorKind = " :ERROR IN ";
constexpr const char* WarningKind = " :WARNING IN ";
constexpr const char* ResultsCaption = " : 编译结果";
constexpr const char* MissingListing = "程序中包含文件未找到，产生错误";
constexpr const char* MissingMapLine = "LINK/LOCATE RUN COMPLETE.  1 ERROR";
constexpr const char* LinkComplete = "LINK/LOCATE RUN COMPLETE";
constexpr const char* MapWithoutResult = "产生错误，请查看：";
}  // namespace buildtext

// Splits a tool output file into lines: a line ends at a carriage return,
// CR LF counts as one line end, a line feed without a CR before it stays in
// the line, and a 1AH character ends the file. A file that holds no CR at
// all (tools built for Unix-like systems) is split at its line feeds.
std::vector<std::string> SplitToolOutputLines(std::string_view bytes);

// "COMPILE COMPLETED, %3d WARNING(S), %3d ERROR(S)"
std::string SummaryLine(int warnings, int errors);

// True when the linker result line reports an error count of zero: it
// holds "0 ERROR" with no digit right before that "0".
bool LinkResultIsClean(std::string_view line);

class TOutputParser {
 public:
  TOutputParser(IBuildMessages& messages, IHost& host) : Messages(messages), Host(host) {}

  int Warnings = 0;
  int Errors = 0;
  bool BuildOK = false;

  // The whole procedure after a build: show and clear the list, caption
  // target + " : 编译结果", every source's listing (listings[i] belongs to
  // sources[i]), the summary, and, when no error was counted, an empty
  // line and the map of target.
  void ParseOutputs(const std::string& target, const std::vector<std::string>& sources,
                    const std::vector<std::string>& listings);

  // Adds the diagnostics of one source, read from its listing file. A
  // missing listing is shown as a message and counts as one error; so does
  // one larger than MaxTextFileSize, refused with a line naming its size.
  void ParseListing(const std::string& source, const std::string& listing);

  // Adds the linker result line from target's ".M51" map and sets BuildOK
  // when it reports no error. A map larger than MaxTextFileSize is refused
  // with a line naming its size.
  void ParseMap(const std::string& target);

  // Diagnostic line of an assembler listing line (line number n) and of a
  // compiler listing line; empty when the line is no diagnostic.
  static std::string AssemblerDiagnostic(const std::string& source, const std::string& line, int n, bool* isError);
  static std::string CompilerDiagnostic(const std::string& source, const std::string& line, bool* isError);

 private:
  void ParseAssemblerListing(const std::string& source, const std::vector<std::string>& lines);
  void ParseCompilerListing(const std::string& source, const std::vector<std::string>& lines);
  void Count(bool isError) { ++(isError ? Errors : Warnings); }

  IBuildMessages& Messages;
  IHost& Host;
};

}  // namespace wb51
