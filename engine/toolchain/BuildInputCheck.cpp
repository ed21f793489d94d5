/*
 * Checks every text a build writes into its batch file and turns each refused text into a message.
 * BuildInputs collects the texts in batch order: the target, the sources, the libraries, the tool
 * directories and the option texts of the tools the sources need. CheckBuildInputs runs
 * BuildInputProblem over each text and keeps only the non-empty refusals, so an empty result means
 * the build may go on.
 */
#include "toolchain/BuildInputCheck.h"

#include "common/ControlChars.h"
#include "common/FileExtension.h"
#include "common/GbkText.h"
#include "project/Option.h"

namespace wb51 {

std::string BuildInputProblem(const TBuildInput& input, TBatchDialect dialect) {
  const std::string& text = input.Text;
  const char* reason = nullptr;
  // The tests run in order and only the first match is reported, so a text with both a control
  // character and a double quote names only the control character. A non-UTF-8 text passes only
  // outside cmd, as a path that names an existing file.
  if (HasControlChar(text))
    reason = buildtext::HasControlChar;
  else if (text.find('"') != std::string::npos)
    reason = buildtext::HasDoubleQuote;
  else if (!IsValidUtf8(text) && (dialect == TBatchDialect::Cmd || !input.IsPath || !PathExists(text)))
    reason = buildtext::NotGbkText;
  else if (dialect == TBatchDialect::Cmd && !CanEncodeGbk(text))
    reason = buildtext::NoGbkForm;
  else if (dialect == TBatchDialect::Cmd && !input.IsPath && text.find_first_of("&|<>^%") != std::string::npos)
    reason = buildtext::HasCmdSpecial;
  if (!reason) return {};
  // What comes first, then the reason, then the text with its control characters made visible.
  return input.What + reason + MakeControlCharsVisible(text);
}

std::vector<TBuildInput> BuildInputs(const TOption& option, const std::string& target,
                                     const std::vector<std::string>& sources, const std::string& sourceWhat) {
  std::vector<TBuildInput> inputs;
  // The target is marked as a path, so the cmd-special test is never applied to it.
  inputs.push_back({buildtext::BuildTarget, target, true});
  bool assembler = false, compiler = false;
  for (const std::string& source : sources) {
    inputs.push_back({sourceWhat, source, true});
    const std::string ext = UpperCaseExtension(source);
    // The extension is compared upper-cased, so "a.asm" also turns on the assembler options. A
    // source with neither extension adds no option text.
    assembler = assembler || ext == ".ASM";
    compiler = compiler || ext == ".C";
  }
  for (const std::string& lib : option.LibNames) inputs.push_back({optiontext::LibName, lib, true});
  inputs.push_back({optiontext::BinPath, option.BinPath, true});
  inputs.push_back({optiontext::LibPath, option.LibPath, true});
  inputs.push_back({optiontext::IncPath, option.IncPath, true});
  // Option texts are marked as non-paths, so for cmd they also face the & | < > ^ % test. The
  // linker's text is added in every case.
  if (assembler) inputs.push_back({optiontext::AsmOther, option.AsmOther, false});
  if (compiler) inputs.push_back({optiontext::COther, option.COther, false});
  inputs.push_back({optiontext::LinkOther, option.LinkOther, false});
  return inputs;
}

std::vector<std::string> CheckBuildInputs(const std::vector<TBuildInput>& inputs, TBatchDialect dialect) {
  std::vector<std::string> problems;
  for (const TBuildInput& input : inputs)
    if (std::string problem = BuildInputProblem(input, dialect); !problem.empty())
      problems.push_back(std::move(problem));
  return problems;
}

}  // namespace wb51
