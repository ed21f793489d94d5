#pragma once
// Expressions of the assembler: 16-bit values that may be relative to a
// relocatable segment or an external symbol, evaluated over a token list.
//
// Precedence, highest first: ( ); the bit selector "."; HIGH LOW and unary
// + -; * / MOD SHL SHR; + -; EQ NE LT LE GT GE (= <> < <= > >=); NOT; AND;
// OR XOR. A true comparison is 0FFFFH.
#include <cstdint>
#include <vector>

#include "a51/Lexer.h"
#include "omf51/ObjectModule.h"

namespace wb51::a51 {

using omf51::TSpace;

struct TValue {
  enum TBase : uint8_t { Abs, Seg, Ext };
  enum TPart : uint8_t { Whole, Low, High };

  int32_t V = 0;  // the value, or the offset from the base
  TBase Base = Abs;
  int BaseId = 0;                     // the assembler's segment index, or the external's index
  TPart Part = Whole;                 // HIGH or LOW of a relocatable value
  bool BitOfData = false;             // a bit of a relocatable DATA byte: V = byte offset * 8 + bit
  TSpace Space = omf51::SpaceNumber;  // the memory space the value addresses
  bool Unknown = false;               // a symbol not yet defined (first pass)

  bool IsAbsolute() const { return Base == Abs && !Unknown; }
};

// What an expression needs from the assembler.
class IExprContext {
 public:
  virtual ~IExprContext() = default;
  // The value of a name; Unknown when it is defined later (first pass).
  // Throws TAsmError for an undefined name (second pass) or a name that is
  // not a value (a register, a segment).
  virtual TValue Symbol(const TToken& name) = 0;
  // The location counter ($).
  virtual TValue Location() = 0;
};

// Parses and evaluates one expression starting at tokens[pos]; pos ends on
// the first token after it.
TValue EvaluateExpression(const std::vector<TToken>& tokens, size_t& pos, IExprContext& context);

// True for a word that is an operator of expressions (AND, MOD, HIGH, ...).
bool IsOperatorWord(const std::string& upper);

}  // namespace wb51::a51
