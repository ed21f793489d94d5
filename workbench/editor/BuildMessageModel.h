#pragma once
// The lines of the build-message window: what each line is (a diagnostic,
// the summary, the linker's result, a problem of the build itself), where
// a double click on it leads, the counts the caption shows, and the text
// it is shown with. The lines are the build's own (UTF-8 paths, listing
// text as the tools wrote it, which may be GBK).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb51 {

enum class TMessageKind {
  Plain,         // the empty line and anything unknown
  Error,         // "<source> :ERROR IN (LINE n), text"
  Warning,       // "<source> :WARNING IN (LINE n), text"
  Summary,       // "COMPILE COMPLETED, ..."
  LinkerClean,   // "LINK/LOCATE RUN COMPLETE" with no error
  LinkerFailed,  // the linker's result line with errors, or "产生错误，请查看：..."
  Problem,       // what went wrong beyond the tools' diagnostics (a tool not found...)
};

TMessageKind ClassifyMessage(std::string_view line);

// Where a double click on a line leads.
struct TMessageTarget {
  std::string File;           // the text before the first " :"; empty: none
  std::optional<int> Line;    // the 1-based line after "(LINE" up to the first "),"
  std::string LineError;      // the line part was no number: the conversion error to report
  bool IsLinkerLine = false;  // no file part and "LINK/LOCATE RUN COMPLETE" in it: the map file
};
TMessageTarget MessageTarget(std::string_view line);

// Decimal text with leading blanks allowed (and an optional sign); nullopt
// for anything else, an empty text or a value beyond int.
std::optional<int> ParseLineNumber(std::string_view text);

// The conversion error of a line part: "'<text>' 不是有效的整数值".
std::string LineNumberError(std::string_view text);

// The error and warning counts of a build's lines: those of the summary
// line (the compiler's and assembler's diagnostics, missing listings
// included) plus the linker's result line; without a summary line, the
// diagnostic lines counted. Problem lines (a tool not found, one that ended
// with a failure code, a build refused or stopped) count one error each
// only when nothing else reports an error: a tool that fails on the errors
// it listed, and the linker and converter that then have nothing to work
// on, are no further errors, so the caption agrees with the summary.
struct TMessageCounts {
  int Errors = 0;
  int Warnings = 0;
  bool operator==(const TMessageCounts&) const = default;
};
TMessageCounts CountMessages(const std::vector<std::string>& lines);

// The same counts kept line by line as the build adds them.
class TMessageCounter {
 public:
  void Add(std::string_view line);
  void Clear() { *this = TMessageCounter(); }
  TMessageCounts Counts() const;
  bool Empty() const { return Lines == 0; }

 private:
  size_t Lines = 0;
  bool Summary = false;
  TMessageCounts Direct;       // summary and linker lines
  TMessageCounts Diagnostics;  // the diagnostic lines themselves
  int Problems = 0;            // problem lines
};

// "<caption>（1 个错误，0 个警告）"
std::string CaptionWithCounts(const std::string& caption, const TMessageCounts& counts);

// The window's caption: caption followed by the counts,
// "<caption>（1 个错误，0 个警告）"; caption alone when lines is empty.
std::string MessageCaption(const std::string& caption, const std::vector<std::string>& lines);

// A line as shown: valid UTF-8 kept, other bytes read as GBK (listings of
// the Windows tools), what is neither shown as U+FFFD, control characters
// made visible.
std::string MessageDisplayText(std::string_view line);

}  // namespace wb51
