#pragma once
// An error found while assembling one line: its number (shown as "#A<n>")
// and its text. The assembler attaches it to the line and goes on.
#include <stdexcept>
#include <string>

namespace wb51::a51 {

// Error numbers, grouped by what went wrong.
enum TErrorCode : int {
  errSyntax = 1,
  errBadNumber = 2,
  errBadString = 3,
  errBadCharacter = 4,
  errUndefinedSymbol = 5,
  errDuplicateSymbol = 6,
  errReservedWord = 7,
  errBadOperand = 8,
  errOperandCount = 9,
  errUnknownMnemonic = 10,
  errValueRange = 11,
  errTargetRange = 12,
  errBadRelocatable = 13,
  errForwardReference = 14,
  errSegment = 15,
  errDivideByZero = 16,
  errPhase = 17,
  errInclude = 18,
  errBadBit = 19,
  errLocationOverflow = 20,
  errPublic = 21,
  errNotInCode = 22,
  errTooLong = 23,
  // warnings
  warnOption = 51,
  warnControl = 52,
  warnNoEnd = 53,
  warnValueTruncated = 54,
  warnRegisterBank = 55,
};

class TAsmError : public std::runtime_error {
 public:
  TAsmError(TErrorCode code, const std::string& text) : std::runtime_error(text), Code(code) {}
  TErrorCode Code;
};

}  // namespace wb51::a51
