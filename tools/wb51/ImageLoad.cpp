#include "ImageLoad.h"

#include <cstdio>
#include <utility>

#include "common/FileExtension.h"
#include "common/HexText.h"
#include "common/Host.h"
#include "objcode/Omf.h"

namespace wb51::cli {

namespace {

// The command line's one-line error for a load that did not go through.
std::string DescribeFailure(const TLoadResult& result, const std::string& path, uint16_t start) {
  switch (result.Outcome) {
    case TLoadOutcome::TooLarge:
      return "'" + path + "' does not fit into program memory at " + Hex4(start) + "H (an image ends below FFFFH)";
    case TLoadOutcome::CannotOpen:
      return "cannot open '" + result.Path + "': " + result.Reason;
    default:
      return "cannot load '" + path + "'";
  }
}

}  // namespace

bool LoadImageForCli(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, TLoadedRange& range,
                     std::string& error) {
  TConsoleHost host;
  host.NumberAnswer = at.value_or(0);
  TOmf omf(cpu, host);
  omf.FileName = path;
  // Writes go to the image only.
  ITargetWriter* const writer = std::exchange(cpu.Writer, nullptr);
  const std::string ext = UpperCaseExtension(path);
  TLoadResult result;
  if (ext == ".HEX" || ext == ".IHX")
    result = omf.LoadHex();
  else if (ext == ".OMF" || ext == ".O" || ext == ".OBJ")
    result = omf.LoadOmf();
  else
    result = omf.LoadBin();  // any other file is a raw binary image
  cpu.Writer = writer;
  // The object's source files are not needed here: a missing one is only a
  // warning, the code image is complete by then.
  if (result.Outcome == TLoadOutcome::SourceMissing)
    std::fprintf(stderr, "wb51: warning: %s\n", result.Message.c_str());
  else if (!result.Succeeded()) {
    error = DescribeFailure(result, path, at.value_or(0));
    return false;
  }
  range.Start = omf.CodeBegin <= omf.CodeEnd ? omf.CodeBegin : at.value_or(0);
  range.Length = omf.CodeBegin <= omf.CodeEnd ? uint32_t{omf.CodeEnd} - omf.CodeBegin + 1 : 0;
  return true;
}

}  // namespace wb51::cli
