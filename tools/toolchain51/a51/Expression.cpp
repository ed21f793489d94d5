/*
 * Evaluates an ASM-51 operand expression by recursive descent over a token vector and returns a
 * TValue holding a 16-bit value, its relocation base and part, its address space, and whether it
 * is still unknown in the first pass. Precedence rises from OR/XOR through AND, NOT, the
 * relations, + and -, the multiplying and shifting operators, unary minus/HIGH/LOW and bit
 * selection with '.', up to the primaries. The parser moves the caller's position in place.
 * Symbols and $ come from the IExprContext, and every error is thrown as a TAsmError.
 */
#include "a51/Expression.h"

namespace wb51::a51 {

namespace {

[[noreturn]] void BadRelocatable() {
  throw TAsmError(errBadRelocatable, "RELOCATABLE OR EXTERNAL VALUE NOT ALLOWED IN THIS EXPRESSION");
}

// Keeps only the low 16 bits, so Number(-1) holds 0xFFFF.
TValue Number(int32_t v) {
  TValue r;
  r.V = v & 0xFFFF;
  return r;
}

// The first operand's space wins unless it is a plain number, so a data address plus 1 stays in
// the data space.
TSpace MergeSpace(const TValue& a, const TValue& b) { return a.Space != omf51::SpaceNumber ? a.Space : b.Space; }

class TParser {
 public:
  TParser(const std::vector<TToken>& t, size_t& pos, IExprContext& ctx) : Tokens(t), Pos(pos), Context(ctx) {}

  TValue Parse() { return OrXor(); }

 private:
  const TToken& Peek() const { return Tokens[Pos]; }
  bool IsPunct(const char* p) const { return Peek().Kind == TTok::Punct && Peek().Text == p; }
  bool IsWord(const char* w) const { return Peek().Kind == TTok::Name && Peek().Upper == w; }
  // Never steps past the End token, so every later Peek sees End and the operator loops stop.
  void Advance() {
    if (Peek().Kind != TTok::End) ++Pos;
  }

  // Both operands absolute (or one unknown in the first pass): the result
  // of op on their values.
  template <typename F>
  TValue Absolute(const TValue& a, const TValue& b, F op) {
    // An unknown operand makes the result unknown without the relocation checks, which happen only
    // once both values are known.
    if (a.Unknown || b.Unknown) {
      TValue r;
      r.Unknown = true;
      r.Space = MergeSpace(a, b);
      return r;
    }
    if (a.Base != TValue::Abs || b.Base != TValue::Abs || a.BitOfData || b.BitOfData) BadRelocatable();
    // Both operands are cut to 16 bits before op, and Number cuts the result again, so 0xFFFF + 1
    // gives 0.
    TValue r = Number(op(static_cast<uint32_t>(a.V) & 0xFFFF, static_cast<uint32_t>(b.V) & 0xFFFF));
    r.Space = MergeSpace(a, b);
    return r;
  }

  TValue OrXor() {
    TValue a = And();
    for (;;) {
      if (IsWord("OR")) {
        Advance();
        a = Absolute(a, And(), [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x | y); });
      } else if (IsWord("XOR")) {
        Advance();
        a = Absolute(a, And(), [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x ^ y); });
      } else {
        return a;
      }
    }
  }

  TValue And() {
    TValue a = Not();
    while (IsWord("AND")) {
      Advance();
      a = Absolute(a, Not(), [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x & y); });
    }
    return a;
  }

  TValue Not() {
    if (IsWord("NOT")) {
      Advance();
      TValue a = Not();
      return Absolute(a, Number(0), [](uint32_t x, uint32_t) { return static_cast<int32_t>(~x); });
    }
    return Relation();
  }

  TValue Relation() {
    TValue a = Sum();
    for (;;) {
      int op = RelationOp();
      if (op < 0) return a;
      Advance();
      TValue b = Sum();
      // Two addresses in the same segment compare by their offsets.
      if (!a.Unknown && !b.Unknown && a.Base == b.Base && a.BaseId == b.BaseId && a.Part == b.Part && !a.BitOfData &&
          !b.BitOfData && a.Base != TValue::Abs) {
        // Making both absolute lets Absolute compare the offsets: labels at offsets 10 and 20 of
        // one segment give 0xFFFF for LT.
        a.Base = b.Base = TValue::Abs;
      }
      a = Absolute(a, b, [op](uint32_t x, uint32_t y) {
        bool r = op == 0 ? x == y : op == 1 ? x != y : op == 2 ? x < y : op == 3 ? x <= y : op == 4 ? x > y : x >= y;
        // True is all ones (0xFFFF), so NOT of a comparison yields the opposite truth value.
        return r ? 0xFFFF : 0;
      });
      // A comparison is a plain number whatever the spaces of its operands.
      a.Space = omf51::SpaceNumber;
    }
  }

  int RelationOp() const {
    // The index is the op code tested in Relation's lambda, so both tables must keep the same
    // order.
    static const char* const words[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
    static const char* const signs[] = {"=", "<>", "<", "<=", ">", ">="};
    for (int i = 0; i < 6; ++i)
      if (IsWord(words[i]) || IsPunct(signs[i])) return i;
    return -1;
  }

  TValue Sum() {
    TValue a = Product();
    for (;;) {
      if (IsPunct("+")) {
        Advance();
        a = Add(a, Product());
      } else if (IsPunct("-")) {
        Advance();
        a = Subtract(a, Product());
      } else {
        return a;
      }
    }
  }

  static bool Relocatable(const TValue& v) { return v.Base != TValue::Abs; }

  TValue Add(const TValue& a, const TValue& b) {
    if (a.Unknown || b.Unknown) return Absolute(a, b, [](uint32_t, uint32_t) { return 0; });
    // Two relocatable values cannot be added, since the sum has no single base.
    if (Relocatable(a) && Relocatable(b)) BadRelocatable();
    const TValue& rel = Relocatable(b) ? b : a;
    const TValue& other = Relocatable(b) ? a : b;
    if (!Relocatable(rel)) return Absolute(a, b, [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x + y); });
    // Only a whole relocatable value plus a number is kept: label+2 keeps the label's base with
    // its offset raised by 2.
    if (rel.Part != TValue::Whole || rel.BitOfData || other.BitOfData) BadRelocatable();
    TValue r = rel;
    r.V = (rel.V + other.V) & 0xFFFF;
    r.Space = MergeSpace(a, b);
    return r;
  }

  TValue Subtract(const TValue& a, const TValue& b) {
    if (a.Unknown || b.Unknown) return Absolute(a, b, [](uint32_t, uint32_t) { return 0; });
    // A relocatable right operand is allowed only as a segment distance: labels at 30h and 10h of
    // one segment give the number 20h.
    if (Relocatable(b)) {
      // The distance between two places of one segment is a number.
      if (a.Base == b.Base && a.BaseId == b.BaseId && a.Base == TValue::Seg && a.Part == TValue::Whole &&
          b.Part == TValue::Whole && !a.BitOfData && !b.BitOfData)
        return Number(a.V - b.V);
      BadRelocatable();
    }
    if (!Relocatable(a)) return Absolute(a, b, [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x - y); });
    // A relocatable value minus a number keeps its base and a's space.
    if (a.Part != TValue::Whole || a.BitOfData || b.BitOfData) BadRelocatable();
    TValue r = a;
    r.V = (a.V - b.V) & 0xFFFF;
    return r;
  }

  TValue Product() {
    TValue a = Unary();
    for (;;) {
      if (IsPunct("*")) {
        Advance();
        a = Absolute(a, Unary(), [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x * y); });
      } else if (IsPunct("/") || IsWord("MOD")) {
        bool mod = !IsPunct("/");
        Advance();
        TValue b = Unary();
        // The error is raised only when the divisor is a known absolute zero and the dividend is
        // known.
        if (b.IsAbsolute() && (b.V & 0xFFFF) == 0 && !a.Unknown) throw TAsmError(errDivideByZero, "DIVISION BY ZERO");
        a = Absolute(a, b, [mod](uint32_t x, uint32_t y) {
          if (y == 0) return 0;
          return static_cast<int32_t>(mod ? x % y : x / y);
        });
      } else if (IsWord("SHL")) {
        Advance();
        // Shift counts above 15 give 0, and the result is cut to 16 bits: 8001h SHL 1 gives 0002h.
        a = Absolute(a, Unary(), [](uint32_t x, uint32_t y) { return y > 15 ? 0 : static_cast<int32_t>(x << y); });
      } else if (IsWord("SHR")) {
        Advance();
        a = Absolute(a, Unary(), [](uint32_t x, uint32_t y) { return y > 15 ? 0 : static_cast<int32_t>(x >> y); });
      } else {
        return a;
      }
    }
  }

  TValue Unary() {
    if (IsPunct("-")) {
      Advance();
      TValue a = Unary();
      // Computed as 0 - a, so -1 yields 0xFFFF.
      return Absolute(Number(0), a, [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x - y); });
    }
    if (IsPunct("+")) {
      Advance();
      return Unary();
    }
    if (IsWord("HIGH") || IsWord("LOW")) {
      bool high = IsWord("HIGH");
      Advance();
      TValue a = Unary();
      if (a.Unknown) return a;
      if (a.Base != TValue::Abs) {
        if (a.Part != TValue::Whole || a.BitOfData) BadRelocatable();
        // For a relocatable value the byte is only marked High or Low, as its address is not yet
        // known.
        a.Part = high ? TValue::High : TValue::Low;
        return a;
      }
      // HIGH 1234h gives 12h and LOW 1234h gives 34h.
      TValue r = Number(high ? (a.V >> 8) & 0xFF : a.V & 0xFF);
      return r;
    }
    return BitSelect();
  }

  TValue BitSelect() {
    TValue a = Primary();
    // '.' binds tighter than the unary operators, so HIGH X.3 selects the bit before HIGH applies.
    while (IsPunct(".")) {
      Advance();
      TValue bit = Primary();
      a = SelectBit(a, bit);
    }
    return a;
  }

  static TValue SelectBit(const TValue& byte, const TValue& bit) {
    TValue r;
    r.Space = omf51::SpaceBit;
    if (byte.Unknown || bit.Unknown) {
      r.Unknown = true;
      return r;
    }
    if (bit.Base != TValue::Abs || bit.V > 7) throw TAsmError(errBadBit, "BIT NUMBER MUST BE 0 TO 7");
    // A byte of a relocatable data segment becomes byte offset * 8 + bit, flagged BitOfData so
    // that the arithmetic operators reject it.
    if (byte.Base == TValue::Seg && byte.Part == TValue::Whole && !byte.BitOfData && byte.Space == omf51::SpaceData) {
      r = byte;
      r.V = byte.V * 8 + bit.V;
      r.BitOfData = true;
      r.Space = omf51::SpaceBit;
      return r;
    }
    if (byte.Base != TValue::Abs || byte.BitOfData) BadRelocatable();
    const int32_t b = byte.V;
    // The bit area 20h to 2Fh numbers bits from 0: 21h.3 gives (21h - 20h) * 8 + 3 = 11.
    if (b >= 0x20 && b <= 0x2F) {
      r.V = (b - 0x20) * 8 + bit.V;
    } else if (b >= 0x80 && b <= 0xFF && b % 8 == 0) {
      // A byte at a multiple of 8 from 80h up addresses its bits directly: 0E0h.7 gives 0E7h.
      r.V = b + bit.V;
    } else {
      throw TAsmError(errBadBit, "BYTE IS NOT BIT-ADDRESSABLE");
    }
    return r;
  }

  TValue Primary() {
    const TToken& t = Peek();
    switch (t.Kind) {
      case TTok::Number: {
        TValue r = Number(t.Value);
        Advance();
        return r;
      }
      case TTok::String: {
        // The characters pack big-endian: 'AB' gives 4142h.
        if (t.Text.empty() || t.Text.size() > 2)
          throw TAsmError(errBadString, "STRING OF 1 OR 2 CHARACTERS EXPECTED IN AN EXPRESSION");
        int32_t v = 0;
        for (char c : t.Text) v = v << 8 | static_cast<unsigned char>(c);
        Advance();
        return Number(v);
      }
      case TTok::Name: {
        // An operator word where an operand belongs, as in "#AND", is a syntax error rather than a
        // symbol lookup.
        if (IsOperatorWord(t.Upper)) throw TAsmError(errSyntax, "OPERAND EXPECTED BEFORE " + t.Upper);
        TValue r = Context.Symbol(t);
        Advance();
        return r;
      }
      case TTok::Punct:
        if (t.Text == "$") {
          Advance();
          return Context.Location();
        }
        if (t.Text == "(") {
          Advance();
          // A parenthesis restarts at the lowest precedence.
          TValue r = OrXor();
          if (!IsPunct(")")) throw TAsmError(errSyntax, "')' EXPECTED");
          Advance();
          return r;
        }
        throw TAsmError(errSyntax, "OPERAND EXPECTED BEFORE '" + t.Text + "'");
      case TTok::End:
        break;
    }
    throw TAsmError(errSyntax, "OPERAND EXPECTED");
  }

  const std::vector<TToken>& Tokens;
  size_t& Pos;
  IExprContext& Context;
};

}  // namespace

// The reserved operator words; Primary uses the list to refuse them as symbol names.
bool IsOperatorWord(const std::string& u) {
  static const char* const words[] = {"AND", "OR", "XOR", "NOT", "MOD", "SHL",  "SHR", "EQ",
                                      "NE",  "LT", "LE",  "GT",  "GE",  "HIGH", "LOW"};
  for (const char* w : words)
    if (u == w) return true;
  return false;
}

// On return pos indexes the first token that is not part of the expression, so the caller can
// check what follows.
TValue EvaluateExpression(const std::vector<TToken>& tokens, size_t& pos, IExprContext& context) {
  return TParser(tokens, pos, context).Parse();
}

}  // namespace wb51::a51
