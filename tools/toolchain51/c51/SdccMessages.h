#pragma once
// SDCC's and its preprocessor's messages, read from their standard error,
// as C51 diagnostics:
//   main.c:12: error 20: Undefined identifier 'x'
//   main.c:13: syntax error: token -> 'while' ; column 7
//   main.c:3:21: fatal error: calc.h: No such file or directory
//   at 1: warning 117: unknown compiler option '--foo' ignored
// Lines that follow a message without a place of their own (SDCC's "from
// type ..." details) are added to its text.
#include <string>
#include <vector>

namespace wb51::c51 {

struct TSdccMessage {
  std::string File;  // as SDCC wrote it; empty for messages without a file
  int Line = 0;
  bool Error = true;
  int Number = 0;  // SDCC's number, or our own for messages without one
  std::string Text;
};

std::vector<TSdccMessage> ParseSdccMessages(const std::string& output);

}  // namespace wb51::c51
