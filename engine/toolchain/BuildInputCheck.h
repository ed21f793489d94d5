#pragma once
// What may go into a line of the build's batch file. Every text the build
// writes there comes from files (the project, the settings) that students
// copy and share: a control character would end the line early and make
// the rest a command of its own, a double quote would split or merge the
// tool's arguments, and for cmd some characters of the tool options start
// other commands. The build refuses such inputs before it writes anything.
#include <string>
#include <vector>

#include "common/PathNames.h"

namespace wb51 {

class TOption;

namespace buildtext {
constexpr const char* HasControlChar = "含有控制字符，不能编译：";
constexpr const char* HasDoubleQuote = "含有双引号，不能编译：";
constexpr const char* NotGbkText = "不是有效的 GBK 文本，也不是已有的文件，不能编译：";
constexpr const char* NoGbkForm = "含有 GBK 字符集没有的字符，不能编译：";
constexpr const char* HasCmdSpecial = "含有命令行特殊字符（& | < > ^ %），不能编译：";
constexpr const char* BuildTarget = "编译目标";
constexpr const char* SingleSource = "源文件";
}  // namespace buildtext

// One text that the build writes into a batch line, and what it is called
// in messages.
struct TBuildInput {
  std::string What;
  std::string Text;
  bool IsPath = false;  // a file or directory name (else a tool option text)
};

// The refusal of one input, "<What><reason><text, control characters
// made visible>"; empty when it may be written. Refused: a control
// character (00H-1FH, 7FH), a double quote, a text that is not UTF-8 (kept
// as read from a file because it was not GBK either) unless it is a path
// naming an existing file (Linux file names are bytes). For cmd also a text
// without a GBK form (cmd reads the batch file in GBK) and, in a tool
// option, any of & | < > ^ % (the paths are quoted instead).
std::string BuildInputProblem(const TBuildInput& input, TBatchDialect dialect = NativeBatchDialect);

// Every text a build of target writes into its batch file: the target, the
// sources (called sourceWhat), the link libraries, the three tool
// directories, and the option texts of the tools used (the assembler's
// with an ".ASM" source, the compiler's with a ".C" source, the linker's).
std::vector<TBuildInput> BuildInputs(const TOption& option, const std::string& target,
                                     const std::vector<std::string>& sources, const std::string& sourceWhat);

// The refusals of all of them, in that order.
std::vector<std::string> CheckBuildInputs(const std::vector<TBuildInput>& inputs,
                                          TBatchDialect dialect = NativeBatchDialect);

}  // namespace wb51
