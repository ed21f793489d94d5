/*
 * Turns SDCC's printed output into messages. ParseSdccMessages reads it line by line; lines placed
 * at file:line, and "at N:" lines, pass their body to ParseBody. ParseBody recognises numbered,
 * syntax and plain forms, and gives the unnumbered kinds fixed numbers. Other lines either
 * continue the last message, become internal errors when they read like a failure, or are dropped.
 * The continuable flag says whether a following line may still be joined.
 */
#include "SdccMessages.h"

#include <regex>

namespace wb51::c51 {

namespace {

// Numbers of the messages SDCC gives without one.
constexpr int SyntaxErrorNumber = 141;
constexpr int PreprocessorFatalNumber = 300;
constexpr int PreprocessorErrorNumber = 301;
constexpr int PreprocessorWarningNumber = 302;
constexpr int InternalErrorNumber = 399;

// Strips a trailing CR, so output with CR LF endings parses like LF output.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string TrimLeft(const std::string& s) {
  size_t k = s.find_first_not_of(" \t");
  return k == std::string::npos ? std::string() : s.substr(k);
}

// "error 20: text", "warning 85: text", "syntax error: token -> 'x' ; column 7",
// "fatal error: text", "error: text", "warning: text".
bool ParseBody(const std::string& body, TSdccMessage& m) {
  static const std::regex numbered(R"(^(error|warning) (\d+): ?(.*)$)");
  static const std::regex syntax(R"(^syntax error: token -> '(.*)' ; column \d+\s*$)");
  static const std::regex plain(R"(^(fatal error|error|warning): ?(.*)$)");
  std::smatch sm;
  // Example: "error 20: undefined identifier 'x'" gives an error numbered 20 with text "undefined
  // identifier 'x'".
  if (std::regex_match(body, sm, numbered)) {
    m.Error = sm[1] == "error";
    m.Number = std::stoi(sm[2]);
    m.Text = sm[3];
    return true;
  }
  if (std::regex_match(body, sm, syntax)) {
    m.Error = true;
    m.Number = SyntaxErrorNumber;
    // The column is dropped; only the token is kept.
    m.Text = "syntax error near '" + sm[1].str() + "'";
    return true;
  }
  // Other syntax error forms keep their whole body as the text.
  if (body.rfind("syntax error", 0) == 0) {
    m.Error = true;
    m.Number = SyntaxErrorNumber;
    m.Text = body;
    return true;
  }
  if (std::regex_match(body, sm, plain)) {
    const std::string kind = sm[1];
    m.Error = kind != "warning";
    // "fatal error" and "error" are errors (300 and 301), while "warning" is not (302).
    m.Number = kind == "fatal error" ? PreprocessorFatalNumber
               : kind == "error"     ? PreprocessorErrorNumber
                                     : PreprocessorWarningNumber;
    m.Text = sm[2];
    return true;
  }
  // false leaves the line to the generic handling in the caller.
  return false;
}

}  // namespace

std::vector<TSdccMessage> ParseSdccMessages(const std::string& output) {
  static const std::regex placed(R"(^(.+?):(\d+):(?:\d+:)? (.*)$)");
  // "at N:" messages name no file, so File and Line keep their defaults.
  static const std::regex global(R"(^at \d+: (.*)$)");
  std::vector<TSdccMessage> messages;
  bool continuable = false;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = TrimRight(output.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    // Lines of the include chain end any joining, so the next plain line is not appended to the
    // message before them.
    if (line.rfind("In file included from ", 0) == 0 || line.rfind("                 from ", 0) == 0 ||
        line == "compilation terminated.") {
      continuable = false;
      continue;
    }
    std::smatch sm;
    TSdccMessage m;
    // If the place matches but the body does not parse, m keeps its file and line for the failure
    // check below.
    if (std::regex_match(line, sm, placed)) {
      m.File = sm[1];
      m.Line = std::stoi(sm[2]);
      if (ParseBody(sm[3], m)) {
        messages.push_back(std::move(m));
        continuable = true;
        continue;
      }
    } else if (std::regex_match(line, sm, global)) {
      if (ParseBody(sm[1], m)) {
        messages.push_back(std::move(m));
        continuable = true;
        continue;
      }
    }
    const std::string text = TrimLeft(line);
    // A line that reads like a failure (a crash, an internal error) is an
    // error of the compile; other lines continue the message before them
    // (SDCC's "from type ..." details) or are chatter, dropped.
    const std::string lower = [&] {
      std::string l = text;
      // Lower-cases ASCII letters only.
      for (char& c : l) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      return l;
    }();
    // Substring tests: any line holding "error", "caught signal" or "abort", in any case, is a
    // failure.
    const bool failure = lower.find("error") != std::string::npos || lower.find("caught signal") != std::string::npos ||
                         lower.find("abort") != std::string::npos;
    if (!failure && continuable && !messages.empty()) {
      // A follow-on line is appended to the last message after "; ".
      messages.back().Text += "; " + text;
      continue;
    }
    // A line that is neither a failure nor joinable is dropped.
    if (failure) {
      m.Error = true;
      m.Number = InternalErrorNumber;
      m.Text = text;
      messages.push_back(std::move(m));
      continuable = true;
    }
  }
  return messages;
}

}  // namespace wb51::c51
