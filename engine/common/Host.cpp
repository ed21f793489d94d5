/*
 * Console host: each question prints its preset answer to stderr and returns that answer; Quiet
 * suppresses only the printing.
 */
#include "common/Host.h"

#include <cstdio>

namespace wb51 {

void TConsoleHost::ShowMessage(const std::string& text) {
  if (!Quiet) std::fprintf(stderr, "%s\n", text.c_str());
}

bool TConsoleHost::AskYesNo(const std::string& text) {
  if (!Quiet) std::fprintf(stderr, "%s [%s]\n", text.c_str(), YesNoAnswer ? "yes" : "no");
  return YesNoAnswer;
}

TAnswer TConsoleHost::AskYesNoCancel(const std::string& text) {
  static const char* const names[] = {"yes", "no", "cancel"};
  // names follows TAnswer's order (Yes, No, Cancel), so the enum value indexes it.
  if (!Quiet) std::fprintf(stderr, "%s [%s]\n", text.c_str(), names[static_cast<int>(YesNoCancelAnswer)]);
  return YesNoCancelAnswer;
}

std::optional<uint32_t> TConsoleHost::AskNumber(const std::string&, uint32_t initial) {
  // An unset NumberAnswer answers with initial, so this host never reports a cancel.
  return NumberAnswer ? NumberAnswer : std::optional<uint32_t>(initial);
}

}  // namespace wb51
