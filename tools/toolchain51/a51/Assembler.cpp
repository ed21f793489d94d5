/*
 * Assembles one 8051-family source text into an OMF-51 object module and a listing in two passes.
 * Every line is parsed once into a TStatement; pass 1 lays out locations and defines symbols,
 * ResolvePending retries definitions that referred forward, and pass 2 walks the same lines again
 * to encode bytes, fixups and diagnostics. Both passes must give every line the same size, so
 * TLineMemo carries first-pass choices (forward references, short or long generic jumps) and
 * failed lines still emit zero bytes of their normal size. TAssembler is also the IExprContext of
 * the expression evaluator, answering names and the location counter with absolute,
 * segment-relative or external values. Finish checks publics, counts diagnostics, builds the
 * object only when there are no errors, and always writes the listing.
 */
#include "a51/Assembler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "a51/Expression.h"
#include "a51/InstructionTable.h"
#include "a51/Lexer.h"
#include "a51/Listing.h"
#include "a51/Predefined.h"
#include "omf51/Controls.h"

namespace wb51::a51 {

namespace {

using omf51::SpaceBit;
using omf51::SpaceCode;
using omf51::SpaceData;
using omf51::SpaceIData;
using omf51::SpaceNumber;
using omf51::SpaceXData;
using omf51::TBodyItem;
using omf51::TFixup;
using omf51::TRefType;
using omf51::TRelType;

// Marks an absent token index in TStatement (no label, no keyword, no defined name); as the
// largest size_t it never equals a real index.
constexpr size_t NoToken = static_cast<size_t>(-1);

// Number and Address symbols carry a TValue, Register ones a register number, Segment ones an
// index into Segments, External ones an Ext-based value.
enum class TSymKind : uint8_t { Number, Address, Register, Segment, External };

// One symbol-table entry, keyed by its uppercase name in Symbols. An entry can exist with DefLine
// -1 when PUBLIC named it before its definition; Define then fills it in as if it were new.
struct TSym {
  std::string Name;  // spelling of the definition
  TSymKind Kind = TSymKind::Number;
  TValue Value;
  int Register = 0;      // Rn of a register symbol
  bool Set = false;      // defined with SET (may be redefined)
  bool Defined = false;  // has a value now (a SET symbol: since its first SET of this pass)
  int DefLine = -1;      // line index of its first definition
  bool Public = false;
  std::string PublicSpelling;
  int PublicLine = -1;
  // Index into Segments for a Segment symbol; ExtIndex is the position in ExternList, which is
  // also the id of external fixups.
  int SegIndex = -1;
  int ExtIndex = -1;
  std::vector<int> Refs;  // main-file lines that use it
};

// A location counter for one address space. Entries 0 to 4 are the absolute CSEG, XSEG, DSEG, ISEG
// and BSEG counters made by Run; relocatable segments follow in order of definition.
struct TSeg {
  std::string Name;
  TSpace Type = SpaceCode;
  bool Absolute = true;
  TRelType Rel = omf51::RelUnit;
  // 0 for the absolute counters; relocatable segments get 1, 2, ... in definition order, the id
  // written into fixups, content runs and line records.
  uint8_t ObjId = 0;
  // Current offset; RunPass sets it back to 0 at the start of each pass, and SetLoc and Advance
  // keep it at or below SpaceLimit of Type.
  uint32_t Loc = 0;
  uint32_t Size = 0;       // highest location reached
  std::vector<bool> Used;  // code bytes emitted, to find overlapping code
};

// One EXTRN name; its index in ExternList is its id in the object module.
struct TExt {
  std::string Name;  // spelling of the EXTRN statement
  TSpace Space = SpaceCode;
};

// Operand kinds as written.
enum class TOpKind : uint8_t { A, AB, C, DPTR, AtDPTR, AtADPTR, AtAPC, Reg, AtReg, Imm, NotBit, Expr };

// One instruction operand, classified by its token shape before any value is known.
struct TOperand {
  TOpKind Kind = TOpKind::Expr;
  // Register number for Reg (0-7) and AtReg (0 or 1); Encode adds it to the base opcode.
  int Reg = 0;
  size_t Begin = 0, End = 0;  // expression tokens (Imm, NotBit, Expr)
};

// One parsed source line.
struct TStatement {
  // Set once by Parse and reused unchanged by both passes.
  enum TKind : uint8_t { Empty, Control, Instruction, Directive, Definition, Bad } Kind = Empty;
  std::vector<TToken> Tokens;
  size_t Label = NoToken;  // token of "label:"
  size_t Op = NoToken;     // mnemonic, directive, or definition keyword
  size_t Name = NoToken;   // defined name of a definition
  std::string OpUpper;
  // Error code reported for a Bad line; Parse leaves errSyntax except for tokenizer errors and
  // unknown mnemonics.
  TErrorCode BadCode = errSyntax;
  std::string BadText;
};

// What the first pass learned about a line that the second must repeat.
struct TLineMemo {
  bool ForwardReference = false;  // ORG, DS, ... whose value was unknown in the first pass
  uint8_t JumpChoice = 0;         // generic JMP/CALL: 1 short, 2 long
  uint32_t Size = 0;              // instruction size of the first pass
};

// Words Parse treats as directives and CheckName refuses as names; EXTERN is a second spelling of
// EXTRN.
const char* const DirectiveWords[] = {"ORG",  "END",  "DB",   "DW",   "DS",   "DBIT",   "USING", "NAME",  "CSEG",
                                      "DSEG", "XSEG", "ISEG", "BSEG", "RSEG", "PUBLIC", "EXTRN", "EXTERN"};
const char* const DefinitionWords[] = {"EQU", "SET", "DATA", "IDATA", "XDATA", "BIT", "CODE", "SEGMENT"};
const char* const RegisterWords[] = {"A", "AB", "C", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};

// Linear search; callers pass the uppercase spelling, so source written in any case matches.
bool InList(const std::string& u, const char* const* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (u == list[i]) return true;
  return false;
}
template <size_t N>
bool InList(const std::string& u, const char* const (&list)[N]) {
  return InList(u, list, N);
}

// Words that can never be symbol names: mnemonics, operator words, directives, definition keywords
// and register names.
bool IsReservedWord(const std::string& u) {
  return IsMnemonic(u) || IsOperatorWord(u) || InList(u, DirectiveWords) || InList(u, DefinitionWords) ||
         InList(u, RegisterWords);
}

// "R0" to "R7" give 0 to 7; anything else, such as "R8" or "RX", gives -1. Expects uppercase text.
int RegisterNumber(const std::string& u) {
  if (u.size() == 2 && u[0] == 'R' && u[1] >= '0' && u[1] <= '7') return u[1] - '0';
  return -1;
}

// Any word other than the five space keywords, NUMBER included, gives SpaceNumber, which callers
// read as "not a space keyword".
TSpace SpaceOfKeyword(const std::string& u) {
  if (u == "CODE") return SpaceCode;
  if (u == "XDATA") return SpaceXData;
  if (u == "DATA") return SpaceData;
  if (u == "IDATA") return SpaceIData;
  if (u == "BIT") return SpaceBit;
  return SpaceNumber;
}

// One past the highest address: 100H for DATA, IDATA and BIT, 10000H for CODE, XDATA and anything
// else.
uint32_t SpaceLimit(TSpace space) {
  switch (space) {
    case SpaceData:
    case SpaceIData:
    case SpaceBit:
      return 0x100;
    default:
      return 0x10000;
  }
}

// Keeps the low 16 bits as four uppercase hex digits plus H, e.g. 1FH gives "001FH" and 12345H
// gives "2345H".
std::string Hex4(uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04XH", v & 0xFFFF);
  return buf;
}

// Holds all state of one assembly. As the IExprContext of EvaluateExpression it answers names and
// $ through Symbol and Location, using the current pass and line.
class TAssembler : public IExprContext {
 public:
  TAssembler(const TSourceText& text, const std::string& moduleName, const TAsmOptions& options)
      : Source(text), Options(options) {
    Result.ModuleName = moduleName;
  }

  // Order matters: all lines are parsed first, the five absolute segments must exist before
  // RunPass selects segment 0, pending definitions are settled between the passes, and Finish
  // reads what pass 2 left. Result is moved out, so Run serves a single call.
  TAsmResult Run() {
    const size_t n = Source.Lines.size();
    Statements.resize(n);
    Memos.resize(n);
    Result.Lines.resize(n);
    for (size_t i = 0; i < n; ++i) Parse(i);
    // Absolute segments, one per space.
    for (TSpace s : {SpaceCode, SpaceXData, SpaceData, SpaceIData, SpaceBit}) {
      TSeg seg;
      seg.Type = s;
      seg.Absolute = true;
      seg.Rel = omf51::RelAbsolute;
      Segments.push_back(std::move(seg));
    }
    // Pass 1 keeps errors to itself and only fixes locations and symbols; pass 2 repeats the same
    // steps with the same sizes and reports.
    RunPass(1);
    ResolvePending();
    RunPass(2);
    Finish();
    return std::move(Result);
  }

  // --- IExprContext -------------------------------------------------------

  TValue Symbol(const TToken& name) override {
    // Lookups use the uppercase spelling, so names are case-insensitive.
    auto it = Symbols.find(name.Upper);
    if (it != Symbols.end()) {
      TSym& s = it->second;
      // Cross references are taken only in pass 2 and only while a line is being walked.
      if (PassNumber == 2 && CurrentLine >= 0) AddRef(s);
      switch (s.Kind) {
        case TSymKind::Register:
          throw TAsmError(errBadOperand, "REGISTER NOT ALLOWED IN AN EXPRESSION: " + name.Text);
        case TSymKind::Segment: {
          TValue v;
          const TSeg& seg = Segments[static_cast<size_t>(s.SegIndex)];
          v.Base = TValue::Seg;
          v.BaseId = s.SegIndex;
          v.Space = seg.Type;
          return v;
        }
        case TSymKind::External:
          return s.Value;
        default:
          break;
      }
      // A known value is returned in either pass. In pass 1 an unknown one comes back as Unknown
      // with the symbol's space, so a forward reference only delays the value.
      if (s.Defined && !s.Value.Unknown) return s.Value;
      if (PassNumber == 1) {
        TValue v;
        v.Unknown = true;
        v.Space = s.Value.Space;
        return v;
      }
      // Pass 2 has no Unknown: a SET symbol used before its first SET in this pass, a definition
      // that never got a value (such as one ResolvePending left unknown), and a name never defined
      // each get their own error.
      if (s.Set && s.DefLine >= 0)
        throw TAsmError(errUndefinedSymbol, "SYMBOL USED BEFORE ITS FIRST SET: " + name.Text);
      if (s.DefLine >= 0) throw TAsmError(errForwardReference, "SYMBOL DEFINED IN TERMS OF ITSELF: " + name.Text);
      throw TAsmError(errUndefinedSymbol, "UNDEFINED SYMBOL: " + name.Text);
    }
    // AR0..AR7: R0..R7 of the bank chosen by USING.
    if (name.Upper.size() == 3 && name.Upper[0] == 'A' && name.Upper[1] == 'R' && name.Upper[2] >= '0' &&
        name.Upper[2] <= '7') {
      // Bank registers: after USING 2, AR3 gives 2*8+3 = 19 (13H) in DATA space. Symbols is
      // searched first, so a user symbol of that name takes precedence.
      TValue v;
      v.V = Bank * 8 + (name.Upper[2] - '0');
      v.Space = SpaceData;
      return v;
    }
    // Predefined names are known only while MOD51 is in force; pass 2 notes which were used so
    // BuildObject can list them as local symbols.
    if (Mod51) {
      if (const TPredefined* p = FindPredefined(name.Upper)) {
        if (PassNumber == 2) UsedPredefined.insert(p->Name);
        TValue v;
        v.V = p->Value;
        v.Space = p->Space;
        return v;
      }
    }
    // An unknown name in pass 1 may be defined further down, so it stays Unknown, without a space,
    // until pass 2 decides.
    if (PassNumber == 1) {
      TValue v;
      v.Unknown = true;
      return v;
    }
    throw TAsmError(errUndefinedSymbol, "UNDEFINED SYMBOL: " + name.Text);
  }

  // The current offset of the current segment, masked to 16 bits; inside a relocatable segment it
  // is based on that segment so the linker can move it.
  TValue Location() override {
    const TSeg& seg = Segments[CurrentSegment];
    TValue v;
    v.V = static_cast<int32_t>(seg.Loc & 0xFFFF);
    v.Space = seg.Type;
    if (!seg.Absolute) {
      v.Base = TValue::Seg;
      v.BaseId = static_cast<int>(CurrentSegment);
    }
    return v;
  }

 private:
  // --- Parsing ------------------------------------------------------------

  void Parse(size_t i) {
    // Control lines need '$' in the very first column; their raw text is handed to Controls in
    // each pass.
    TStatement& st = Statements[i];
    const std::string& line = Source.Lines[i].Text;
    if (!line.empty() && line[0] == '$') {
      st.Kind = TStatement::Control;
      return;
    }
    // A tokenizer error makes the line Bad; Process reports it in pass 2 with the tokenizer's code
    // and text.
    try {
      st.Tokens = Tokenize(StripComment(line));
    } catch (const TAsmError& e) {
      st.Kind = TStatement::Bad;
      st.BadCode = e.Code;
      st.BadText = e.what();
      return;
    }
    const std::vector<TToken>& t = st.Tokens;
    size_t p = 0;
    // A leading "name:" is the label, and parsing continues after the colon.
    if (t[0].Kind == TTok::Name && t[1].Kind == TTok::Punct && t[1].Text == ":") {
      st.Label = 0;
      p = 2;
    }
    if (t[p].Kind == TTok::End) {
      st.Kind = TStatement::Empty;
      return;
    }
    if (t[p].Kind != TTok::Name) {
      st.Kind = TStatement::Bad;
      st.BadText = "MNEMONIC OR DIRECTIVE EXPECTED";
      return;
    }
    // "name EQU ..." and the other definitions.
    if (t[p + 1].Kind == TTok::Name && InList(t[p + 1].Upper, DefinitionWords) && !IsMnemonic(t[p].Upper) &&
        !InList(t[p].Upper, DirectiveWords)) {
      // A definition is "name KEYWORD ...": the second word is a definition keyword and the first
      // is neither a mnemonic nor a directive, so a line starting with DB stays a directive.
      st.Kind = TStatement::Definition;
      st.Name = p;
      st.Op = p + 1;
      st.OpUpper = t[p + 1].Upper;
      // A definition names its own symbol, so a label in front of it is refused.
      if (st.Label != NoToken) {
        st.Kind = TStatement::Bad;
        st.BadText = "A LABEL CANNOT STAND BEFORE " + st.OpUpper;
      }
      return;
    }
    st.Op = p;
    st.OpUpper = t[p].Upper;
    // Mnemonics are looked up before directives.
    if (IsMnemonic(st.OpUpper)) {
      st.Kind = TStatement::Instruction;
    } else if (InList(st.OpUpper, DirectiveWords)) {
      st.Kind = TStatement::Directive;
    } else {
      st.Kind = TStatement::Bad;
      st.BadCode = errUnknownMnemonic;
      // The message guesses the slip from what follows the unknown word: a second colon, nothing
      // or another name (a label missing its colon), or anything else.
      if (t[p + 1].Kind == TTok::Punct && t[p + 1].Text == ":")
        st.BadText = "ONLY ONE LABEL PER LINE";
      else if (t[p + 1].Kind == TTok::End || t[p + 1].Kind == TTok::Name)
        st.BadText = "UNKNOWN MNEMONIC OR MISSING ':' AFTER LABEL: " + t[p].Text;
      else
        st.BadText = "UNKNOWN MNEMONIC: " + t[p].Text;
    }
  }

  // --- Passes -------------------------------------------------------------

  void RunPass(int pass) {
    // Each pass starts from the same state, so pass 2 meets each line with the locations, bank,
    // MOD51 setting and listing switch pass 1 had there.
    PassNumber = pass;
    for (TSeg& s : Segments) s.Loc = 0;
    CurrentSegment = 0;
    Bank = 0;
    Mod51 = true;
    ListIncludes = true;
    Ended = false;
    // SET symbols become undefined again, so a use before the first SET is caught in pass 2 and
    // later SETs take effect in source order.
    for (auto& [key, s] : Symbols)
      if (s.Set) s.Defined = false;
    for (size_t i = 0; i < Statements.size(); ++i) {
      CurrentLine = static_cast<int>(i);
      TLineResult& lr = Result.Lines[i];
      if (pass == 2) {
        for (const TReadProblem& p : Source.Lines[i].Problems) Diagnose(false, p.Code, p.Text);
        // Problems found while reading the source are reported in pass 2 even after END; lines of
        // include files are listed only while LIST is in force.
        lr.Listed = ListIncludes || Source.Lines[i].Depth == 0;
      }
      // After END no line is processed, but pass 2 still lists it.
      if (Ended) continue;
      try {
        Process(i);
      } catch (const TAsmError& e) {
        // Only pass 2 records errors; codes at or above warnOption count as warnings.
        if (pass == 2) Diagnose(e.Code >= warnOption, e.Code, e.what());
      }
      if (pass == 2 && !Source.Lines[i].Problems.empty()) lr.Listed = true;
    }
    CurrentLine = -1;
    // Goes to the end diagnostics, not to a line.
    if (pass == 2 && !Ended) EndDiagnose(true, warnNoEnd, "MISSING END STATEMENT");
  }

  // Labels on Empty, Bad and instruction lines are defined first, so they take the location before
  // the line's bytes and a Bad line still defines its label before it fails; Directive and
  // Definition handle their own labels.
  void Process(size_t i) {
    TStatement& st = Statements[i];
    switch (st.Kind) {
      case TStatement::Empty:
        if (st.Label != NoToken) DefineLabel(st.Tokens[st.Label]);
        return;
      case TStatement::Control:
        Controls(Source.Lines[i].Text);
        return;
      case TStatement::Bad:
        if (st.Label != NoToken) DefineLabel(st.Tokens[st.Label]);
        throw TAsmError(st.BadCode, st.BadText);
      case TStatement::Definition:
        Definition(st);
        return;
      case TStatement::Directive:
        Directive(st);
        return;
      case TStatement::Instruction:
        if (st.Label != NoToken) DefineLabel(st.Tokens[st.Label]);
        Instruction(st);
        return;
    }
  }

  // Files the message under CurrentLine, which must be a valid line index; the same text twice on
  // one line is kept once.
  void Diagnose(bool warning, int code, const std::string& text) {
    const TSourceLine& sl = Source.Lines[static_cast<size_t>(CurrentLine)];
    TDiagnostic d{warning, code, text, sl.File, sl.Line};
    auto& list = Result.Lines[static_cast<size_t>(CurrentLine)].Diagnostics;
    for (const TDiagnostic& old : list)
      if (old.Text == text) return;
    list.push_back(std::move(d));
  }

  void EndDiagnose(bool warning, int code, const std::string& text) {
    Result.EndDiagnostics.push_back({warning, code, text, 0, 0});
  }

  // --- Controls -----------------------------------------------------------

  void Controls(const std::string& line) {
    // Drops the '$' and everything from ';' on.
    std::string text = line.substr(1);
    if (size_t semi = text.find(';'); semi != std::string::npos) text.resize(semi);
    static const char* const ignored[] = {
        "TITLE",   "TT",           "EJECT",        "EJ",   "DEBUG",          "DB",   "NODEBUG",   "NODB",
        "SYMBOLS", "SB",           "NOSYMBOLS",    "NOSB", "XREF",           "XR",   "NOXREF",    "NOXR",
        "PAGING",  "PI",           "NOPAGING",     "NOPI", "PAGELENGTH",     "PL",   "PAGEWIDTH", "PW",
        "DATE",    "DA",           "OBJECT",       "OJ",   "NOOBJECT",       "NOOJ", "PRINT",     "PR",
        "NOPRINT", "NOPR",         "REGISTERBANK", "RB",   "NOREGISTERBANK", "NORB", "GEN",       "GENONLY",
        "NOGEN",   "MACRO",        "NOMACRO",      "MR",   "NOMR",           "COND", "NOCOND",    "ERRORPRINT",
        "EP",      "NOERRORPRINT", "NOEP",         "SAVE", "RESTORE",        "GO",   "NOLINES",   "CASE",
        "NOCASE"};
    // INCLUDE was handled when the source was read; MOD51/NOMOD51 switch predefined names,
    // LIST/NOLIST the listing of include files, REGISTERBANK adds banks to RegisterMask. Known
    // controls with no effect here pass silently; any other gives a warning in pass 2 only.
    for (const omf51::TControl& c : omf51::ParseControls(text)) {
      if (c.Name == "INCLUDE" || c.Name == "IC") continue;  // read in with the source
      if (c.Name == "MOD51" || c.Name == "MOD52" || c.Name == "MO") {
        Mod51 = true;
      } else if (c.Name == "NOMOD51" || c.Name == "NOMO" || c.Name == "NOMOD") {
        Mod51 = false;
      } else if (c.Name == "LIST" || c.Name == "LI") {
        ListIncludes = true;
      } else if (c.Name == "NOLIST" || c.Name == "NOLI") {
        ListIncludes = false;
      } else if ((c.Name == "REGISTERBANK" || c.Name == "RB") && c.HasArg) {
        // Each digit 0-3 in the argument sets its bank bit, e.g. RB(0,2) sets bits 0 and 2, giving
        // 05H; other characters are skipped.
        for (char ch : c.Arg)
          if (ch >= '0' && ch <= '3') RegisterMask |= static_cast<uint8_t>(1u << (ch - '0'));
      } else if (!InList(c.Name, ignored, sizeof ignored / sizeof ignored[0])) {
        if (PassNumber == 2) Diagnose(true, warnControl, "UNKNOWN CONTROL IGNORED: " + c.Text);
      }
    }
  }

  // --- Symbols ------------------------------------------------------------

  void AddRef(TSym& s) {
    // Refs holds main-file line numbers; a use on the same line as the last recorded one is
    // dropped, so several uses in one statement count once.
    const int mainLine = Source.Lines[static_cast<size_t>(CurrentLine)].MainLine;
    if (s.Refs.empty() || s.Refs.back() != mainLine) s.Refs.push_back(mainLine);
  }

  // Used by every kind of definition, so reserved words are refused in all of them.
  void CheckName(const TToken& name) {
    if (IsReservedWord(name.Upper)) throw TAsmError(errReservedWord, "RESERVED WORD USED AS A NAME: " + name.Text);
  }

  // Defines (first pass) or checks (second pass) a symbol at this line.
  TSym& Define(const TToken& name, TSymKind kind, const TValue& value, bool set = false) {
    // The first definition fixes spelling, kind, SET-ness and DefLine. A later call is accepted
    // when it comes from the same line with the same kind (pass 2 repeating pass 1) or when both
    // are SET definitions; any other repeat is a duplicate.
    CheckName(name);
    auto [it, fresh] = Symbols.try_emplace(name.Upper);
    TSym& s = it->second;
    // A PUBLIC-only entry has DefLine -1 and is filled in here as if it were new.
    if (fresh || (s.DefLine < 0 && s.Kind != TSymKind::External)) {
      s.Name = name.Text;
      s.Kind = kind;
      s.Set = set;
      s.DefLine = CurrentLine;
    } else if (s.DefLine != CurrentLine && !(set && s.Set)) {
      throw TAsmError(errDuplicateSymbol, "SYMBOL ALREADY DEFINED: " + name.Text);
    } else if (s.Kind != kind && !(set && s.Set)) {
      throw TAsmError(errDuplicateSymbol, "SYMBOL ALREADY DEFINED: " + name.Text);
    }
    // A SET may change the kind, e.g. from a number to an address.
    if (set) s.Kind = kind;
    // In pass 2 a non-SET address must land where pass 1 put it; a difference means the layout
    // changed between passes, reported as a phase error such as "MOVED FROM 0100H TO 0102H".
    if (PassNumber == 2 && kind == TSymKind::Address && !set && s.Defined && !value.Unknown && !s.Value.Unknown &&
        (s.Value.V != value.V || s.Value.Base != value.Base || s.Value.BaseId != value.BaseId))
      throw TAsmError(errPhase, "PHASE ERROR: " + name.Text + " MOVED FROM " + Hex4(static_cast<uint32_t>(s.Value.V)) +
                                    " TO " + Hex4(static_cast<uint32_t>(value.V)));
    s.Value = value;
    s.Defined = true;
    return s;
  }

  // A label takes the current location, segment-relative inside an RSEG; pass 2 also shows that
  // address in the listing.
  void DefineLabel(const TToken& name) {
    TValue v = Location();
    Define(name, TSymKind::Address, v);
    if (PassNumber == 2) SetListAddress(Segments[CurrentSegment].Loc);
  }

  // --- Definitions --------------------------------------------------------

  TValue Eval(const TStatement& st, size_t& pos) { return EvaluateExpression(st.Tokens, pos, *this); }

  // An expression that must end the statement.
  TValue EvalAll(const TStatement& st, size_t pos) {
    // Evaluation advances pos; anything but End after the expression is an error.
    TValue v = Eval(st, pos);
    ExpectEnd(st, pos);
    return v;
  }

  // Relies on the token list ending in an End token, as do the operand loops below.
  void ExpectEnd(const TStatement& st, size_t pos) {
    if (st.Tokens[pos].Kind != TTok::End)
      throw TAsmError(errSyntax, "UNEXPECTED '" + st.Tokens[pos].Text + "' AFTER THE OPERAND");
  }

  // Shows a defined value in the listing; only pass 2 writes line results.
  void SetValue(uint16_t v) {
    if (PassNumber != 2) return;
    TLineResult& lr = Result.Lines[static_cast<size_t>(CurrentLine)];
    lr.HasValue = true;
    lr.Value = v;
  }

  // The first address given to a line stays, so a label and the bytes after it show the same
  // address.
  void SetListAddress(uint32_t loc) {
    TLineResult& lr = Result.Lines[static_cast<size_t>(CurrentLine)];
    if (!lr.HasAddress) {
      lr.HasAddress = true;
      lr.Address = static_cast<uint16_t>(loc);
    }
  }

  // Handles EQU/SET, the space keywords and SEGMENT; arg indexes the first token after the
  // keyword.
  void Definition(const TStatement& st) {
    const TToken& name = st.Tokens[st.Name];
    const std::string& kw = st.OpUpper;
    const size_t arg = st.Op + 1;
    if (kw == "SEGMENT") {
      DefineSegment(st, name, arg);
      return;
    }
    if (kw == "EQU" || kw == "SET") {
      const bool set = kw == "SET";
      // A register: "COUNT EQU R7".
      if (st.Tokens[arg].Kind == TTok::Name && st.Tokens[arg + 1].Kind == TTok::End) {
        // A lone R0-R7, or a register symbol defined on an earlier line, makes the name a
        // register; the earlier-line rule gives the same answer in both passes.
        int r = RegisterNumber(st.Tokens[arg].Upper);
        if (r < 0) {
          auto it = Symbols.find(st.Tokens[arg].Upper);
          if (it != Symbols.end() && it->second.Kind == TSymKind::Register && it->second.DefLine < CurrentLine)
            r = it->second.Register;
        }
        if (r >= 0) {
          TSym& s = Define(name, TSymKind::Register, TValue(), set);
          s.Register = r;
          return;
        }
      }
      // Otherwise the operand is an expression that must end the line.
      TValue v = EvalAll(st, arg);
      if (v.Base == TValue::Seg && !v.BitOfData && v.Part == TValue::Whole) {
        // A name for a place in a relocatable segment.
        Define(name, TSymKind::Address, v, set);
      } else if (v.Base != TValue::Abs || v.Part != TValue::Whole) {
        throw TAsmError(errBadRelocatable, "EXTERNAL OR PARTIAL VALUE NOT ALLOWED IN " + kw);
      } else {
        // An absolute value with a space becomes an address in that space, a plain one a Number;
        // an unknown value is queued for ResolvePending.
        TSym& s = Define(name, v.Space == SpaceNumber ? TSymKind::Number : TSymKind::Address, v, set);
        if (v.Unknown) Pending.push_back(static_cast<size_t>(CurrentLine));
        (void)s;
      }
      // Unknown values show nothing in the listing; the cast keeps the low 16 bits.
      if (!v.Unknown) SetValue(static_cast<uint16_t>(v.V));
      return;
    }
    // DATA, IDATA, XDATA, BIT, CODE: an address in that space.
    TSpace space = SpaceOfKeyword(kw);
    // The space keywords define an address in that space.
    TValue v = EvalAll(st, arg);
    if (v.Part != TValue::Whole || v.Base == TValue::Ext) throw TAsmError(errBadRelocatable, "BAD ADDRESS FOR " + kw);
    // A known absolute address must fit the space: DATA 100H is refused because the limit is 100H,
    // XDATA 100H is accepted.
    if (!v.Unknown && v.Base == TValue::Abs) {
      if (static_cast<uint32_t>(v.V) >= SpaceLimit(space))
        throw TAsmError(errValueRange, kw + " ADDRESS OUT OF RANGE: " + Hex4(static_cast<uint32_t>(v.V)));
    }
    // A BIT name for a place in a relocatable segment needs a BIT segment, unless the value is a
    // bit of a data byte.
    if (space == SpaceBit && v.Base == TValue::Seg && !v.BitOfData &&
        Segments[static_cast<size_t>(v.BaseId)].Type != SpaceBit)
      throw TAsmError(errBadBit, "BIT ADDRESS EXPECTED");
    // The keyword's space replaces whatever space the expression had.
    v.Space = space;
    Define(name, TSymKind::Address, v);
    if (v.Unknown) Pending.push_back(static_cast<size_t>(CurrentLine));
    if (!v.Unknown) SetValue(static_cast<uint16_t>(v.V));
  }

  // Parses "name SEGMENT type [relocation]"; UNIT is taken when no relocation word follows.
  void DefineSegment(const TStatement& st, const TToken& name, size_t arg) {
    const auto& t = st.Tokens;
    if (t[arg].Kind != TTok::Name) throw TAsmError(errSyntax, "SEGMENT TYPE EXPECTED");
    TSpace type = SpaceOfKeyword(t[arg].Upper);
    if (type == SpaceNumber) throw TAsmError(errSyntax, "SEGMENT TYPE EXPECTED: CODE, XDATA, DATA, IDATA OR BIT");
    TRelType rel = omf51::RelUnit;
    size_t p = arg + 1;
    if (t[p].Kind == TTok::Name) {
      const std::string& r = t[p].Upper;
      if (r == "UNIT")
        rel = omf51::RelUnit;
      else if (r == "PAGE")
        rel = omf51::RelPage;
      else if (r == "INPAGE")
        rel = omf51::RelInPage;
      else if (r == "INBLOCK")
        rel = omf51::RelInBlock;
      else if (r == "BITADDRESSABLE")
        rel = omf51::RelBitAddressable;
      else
        throw TAsmError(errSyntax, "UNKNOWN RELOCATION TYPE: " + t[p].Text);
      ++p;
    }
    ExpectEnd(st, p);
    // BITADDRESSABLE is only for DATA; PAGE, INPAGE and INBLOCK only for CODE and XDATA.
    if (rel == omf51::RelBitAddressable && type != SpaceData)
      throw TAsmError(errSegment, "BITADDRESSABLE ONLY FOR DATA SEGMENTS");
    if ((rel == omf51::RelPage || rel == omf51::RelInPage || rel == omf51::RelInBlock) && type != SpaceCode &&
        type != SpaceXData)
      throw TAsmError(errSegment, "PAGE, INPAGE AND INBLOCK ONLY FOR CODE AND XDATA SEGMENTS");
    CheckName(name);
    // In pass 2 the segment is found with this same line and kept as it is; a name defined
    // elsewhere, or an entry only PUBLIC has made, is a duplicate.
    auto it = Symbols.find(name.Upper);
    if (it != Symbols.end() && it->second.DefLine >= 0) {
      if (it->second.DefLine != CurrentLine)
        throw TAsmError(errDuplicateSymbol, "SYMBOL ALREADY DEFINED: " + name.Text);
      return;  // second pass
    }
    if (it != Symbols.end()) throw TAsmError(errDuplicateSymbol, "SYMBOL ALREADY DEFINED: " + name.Text);
    // At most 255 relocatable segments, so ObjId fits one byte; the first five entries are the
    // absolute counters.
    if (Segments.size() - 5 >= 255) throw TAsmError(errSegment, "TOO MANY SEGMENTS");
    TSeg seg;
    seg.Name = name.Text;
    seg.Type = type;
    seg.Absolute = false;
    seg.Rel = rel;
    // E.g. the first SEGMENT statement finds 5 entries and gets ObjId 1.
    seg.ObjId = static_cast<uint8_t>(Segments.size() - 5 + 1);
    Segments.push_back(std::move(seg));
    TSym& s = Symbols[name.Upper];
    s.Name = name.Text;
    s.Kind = TSymKind::Segment;
    s.DefLine = CurrentLine;
    s.Defined = true;
    s.SegIndex = static_cast<int>(Segments.size() - 1);
  }

  // --- Directives ---------------------------------------------------------

  void Directive(const TStatement& st) {
    // Dispatches on the directive; only DB, DW, DS and DBIT accept a label.
    const std::string& d = st.OpUpper;
    const size_t arg = st.Op + 1;
    const auto& t = st.Tokens;
    const bool labelFirst = st.Label != NoToken;
    // Directives that take no label.
    if (labelFirst &&
        (d == "ORG" || d == "END" || d == "USING" || d == "NAME" || d == "PUBLIC" || d == "EXTRN" || d == "EXTERN" ||
         d == "RSEG" || d == "CSEG" || d == "DSEG" || d == "XSEG" || d == "ISEG" || d == "BSEG"))
      throw TAsmError(errSyntax, "A LABEL CANNOT STAND BEFORE " + d);
    // The label is defined first so it names the first byte stored or reserved.
    if (d == "DB" || d == "DW" || d == "DS" || d == "DBIT") {
      if (labelFirst) DefineLabel(t[st.Label]);
      if (d == "DB" || d == "DW")
        Data(st, d == "DW");
      else
        Reserve(st, d == "DBIT");
      return;
    }
    // The value must be known in pass 1; a place in the current relocatable segment is accepted
    // and its offset used, a place in another segment or an external is refused.
    if (d == "ORG") {
      TValue v = KnownValue(st, arg, "ORG");
      if (v.Base == TValue::Seg && v.BaseId != static_cast<int>(CurrentSegment))
        throw TAsmError(errSegment, "ORG TO A PLACE IN ANOTHER SEGMENT");
      if (v.Base == TValue::Ext) BadLocation();
      SetLoc(static_cast<uint32_t>(v.V));
      if (PassNumber == 2) SetListAddress(Segments[CurrentSegment].Loc);
      return;
    }
    // Nothing may follow END.
    if (d == "END") {
      ExpectEnd(st, arg);
      Ended = true;
      return;
    }
    // Sets the bank read by AR0-AR7 and marks it in RegisterMask, e.g. USING 2 sets bit 2.
    if (d == "USING") {
      TValue v = KnownValue(st, arg, "USING");
      if (v.Base != TValue::Abs || v.V > 3) throw TAsmError(errValueRange, "REGISTER BANK MUST BE 0 TO 3");
      Bank = v.V;
      RegisterMask |= static_cast<uint8_t>(1u << v.V);
      return;
    }
    // Replaces the module name given to Assemble.
    if (d == "NAME") {
      if (t[arg].Kind != TTok::Name) throw TAsmError(errSyntax, "MODULE NAME EXPECTED");
      ExpectEnd(st, arg + 1);
      Result.ModuleName = t[arg].Text;
      return;
    }
    // Switches to a relocatable segment whose SEGMENT line comes earlier; the DefLine test keeps
    // pass 2, where every segment already exists, in step with pass 1.
    if (d == "RSEG") {
      if (t[arg].Kind != TTok::Name) throw TAsmError(errSyntax, "SEGMENT NAME EXPECTED");
      ExpectEnd(st, arg + 1);
      auto it = Symbols.find(t[arg].Upper);
      if (it == Symbols.end() || it->second.Kind != TSymKind::Segment || it->second.DefLine > CurrentLine)
        throw TAsmError(errSegment, "NOT A SEGMENT DEFINED BEFORE: " + t[arg].Text);
      if (PassNumber == 2) AddRef(it->second);
      CurrentSegment = static_cast<size_t>(it->second.SegIndex);
      return;
    }
    // Each switches to its space's absolute counter, resuming where it stood unless AT gives a new
    // known absolute location.
    if (d == "CSEG" || d == "DSEG" || d == "XSEG" || d == "ISEG" || d == "BSEG") {
      const TSpace space = d == "CSEG"   ? SpaceCode
                           : d == "DSEG" ? SpaceData
                           : d == "XSEG" ? SpaceXData
                           : d == "ISEG" ? SpaceIData
                                         : SpaceBit;
      // Same order as the five segments Run creates.
      CurrentSegment = space == SpaceCode    ? 0
                       : space == SpaceXData ? 1
                       : space == SpaceData  ? 2
                       : space == SpaceIData ? 3
                                             : 4;
      if (t[arg].Kind == TTok::Name && t[arg].Upper == "AT") {
        TValue v = KnownValue(st, arg + 1, d);
        if (v.Base != TValue::Abs) BadLocation();
        SetLoc(static_cast<uint32_t>(v.V));
      } else {
        ExpectEnd(st, arg);
      }
      return;
    }
    // Marks each name public; whether it is defined is checked in Finish.
    if (d == "PUBLIC") {
      NameList(st, arg, [this](const TToken& n) { DeclarePublic(n); });
      return;
    }
    if (d == "EXTRN" || d == "EXTERN") {
      Externals(st, arg);
      return;
    }
  }

  // Used wherever a location or count must be absolute.
  [[noreturn]] static void BadLocation() { throw TAsmError(errBadRelocatable, "AN ABSOLUTE ADDRESS IS NEEDED HERE"); }

  // A value that sizes or places code: it must be known in the first pass.
  TValue KnownValue(const TStatement& st, size_t pos, const std::string& what) {
    // Pass 1 records an unknown value in Memos and fails; pass 2 fails again on that line even if
    // the value is known by then, because pass 1 never applied it and applying it now would shift
    // every later address.
    TLineMemo& memo = Memos[static_cast<size_t>(CurrentLine)];
    if (PassNumber == 2 && memo.ForwardReference)
      throw TAsmError(errForwardReference, "FORWARD REFERENCE NOT ALLOWED IN " + what);
    TValue v = EvalAll(st, pos);
    if (v.Unknown) {
      memo.ForwardReference = true;
      throw TAsmError(errForwardReference, "FORWARD REFERENCE NOT ALLOWED IN " + what);
    }
    return v;
  }

  // A location equal to the limit is accepted and leaves the counter at the end of the space; Size
  // follows the highest location reached.
  void SetLoc(uint32_t loc) {
    TSeg& seg = Segments[CurrentSegment];
    if (loc > SpaceLimit(seg.Type)) throw TAsmError(errLocationOverflow, "ADDRESS OUT OF RANGE: " + Hex4(loc));
    seg.Loc = loc;
    seg.Size = std::max(seg.Size, loc);
  }

  // Moves the counter by n. E.g. in DATA with Loc F0H, n 20H reaches 110H, past 100H: Loc and Size
  // become 100H and an overflow is thrown.
  void Advance(uint32_t n) {
    TSeg& seg = Segments[CurrentSegment];
    const uint32_t limit = SpaceLimit(seg.Type);
    if (seg.Loc + n > limit) {
      seg.Loc = limit;
      seg.Size = limit;
      throw TAsmError(errLocationOverflow,
                      "LOCATION COUNTER PASSES THE END OF THE " + std::string(omf51::SpaceName(seg.Type)) + " SPACE");
    }
    // Pass 2 records bytes used in absolute segments, extending the last range when the new bytes
    // follow it directly, e.g. [0,3) plus 2 bytes at 3 becomes [0,5).
    if (PassNumber == 2 && seg.Absolute && n > 0) {
      auto& ranges = AbsoluteRanges[CurrentSegment];
      if (!ranges.empty() && ranges.back().second == seg.Loc)
        ranges.back().second += n;
      else
        ranges.emplace_back(seg.Loc, seg.Loc + n);
    }
    seg.Loc += n;
    seg.Size = std::max(seg.Size, seg.Loc);
  }

  // Calls each for every name of a comma-separated list; a trailing comma or a missing comma is a
  // syntax error.
  template <typename F>
  void NameList(const TStatement& st, size_t pos, F each) {
    const auto& t = st.Tokens;
    for (;;) {
      if (t[pos].Kind != TTok::Name) throw TAsmError(errSyntax, "NAME EXPECTED");
      each(t[pos]);
      ++pos;
      if (t[pos].Kind == TTok::End) return;
      if (!(t[pos].Kind == TTok::Punct && t[pos].Text == ",")) throw TAsmError(errSyntax, "',' EXPECTED");
      ++pos;
    }
  }

  // The symbol may be defined before or after PUBLIC; only the first PUBLIC keeps its spelling and
  // line, where Finish reports any problem.
  void DeclarePublic(const TToken& n) {
    CheckName(n);
    TSym& s = Symbols[n.Upper];
    if (s.Name.empty()) s.Name = n.Text;
    if (!s.Public) {
      s.Public = true;
      s.PublicSpelling = n.Text;
      s.PublicLine = CurrentLine;
    }
  }

  // Parses groups such as "CODE (A, B), DATA (C)"; the comma between groups may be left out.
  void Externals(const TStatement& st, size_t pos) {
    const auto& t = st.Tokens;
    for (;;) {
      if (t[pos].Kind != TTok::Name) throw TAsmError(errSyntax, "SPACE (CODE, DATA, ...) EXPECTED");
      const std::string& kw = t[pos].Upper;
      TSpace space = kw == "NUMBER" ? SpaceNumber : SpaceOfKeyword(kw);
      if (space == SpaceNumber && kw != "NUMBER")
        throw TAsmError(errSyntax, "SPACE (CODE, XDATA, DATA, IDATA, BIT, NUMBER) EXPECTED");
      ++pos;
      if (!(t[pos].Kind == TTok::Punct && t[pos].Text == "(")) throw TAsmError(errSyntax, "'(' EXPECTED");
      ++pos;
      for (;;) {
        if (t[pos].Kind != TTok::Name) throw TAsmError(errSyntax, "NAME EXPECTED");
        DeclareExternal(t[pos], space);
        ++pos;
        if (t[pos].Kind == TTok::Punct && t[pos].Text == ",") {
          ++pos;
          continue;
        }
        break;
      }
      if (!(t[pos].Kind == TTok::Punct && t[pos].Text == ")")) throw TAsmError(errSyntax, "')' EXPECTED");
      ++pos;
      if (t[pos].Kind == TTok::End) return;
      if (t[pos].Kind == TTok::Punct && t[pos].Text == ",") ++pos;
    }
  }

  // A name is added once: the same line in pass 2 or another EXTRN of the name returns early,
  // keeping the first space. A name already defined or declared PUBLIC is refused.
  void DeclareExternal(const TToken& n, TSpace space) {
    CheckName(n);
    auto [it, fresh] = Symbols.try_emplace(n.Upper);
    TSym& s = it->second;
    if (!fresh) {
      if (s.Kind == TSymKind::External && s.DefLine == CurrentLine) return;  // second pass
      if (s.Kind == TSymKind::External) return;                              // declared twice: harmless
      if (s.DefLine >= 0 || s.Public) throw TAsmError(errDuplicateSymbol, "SYMBOL ALREADY DEFINED: " + n.Text);
    }
    s.Name = n.Text;
    s.Kind = TSymKind::External;
    s.DefLine = CurrentLine;
    s.Defined = true;
    // The value carries the Ext base and this index, so expressions using it become external
    // fixups.
    s.ExtIndex = static_cast<int>(ExternList.size());
    s.Value = TValue();
    s.Value.Base = TValue::Ext;
    s.Value.BaseId = s.ExtIndex;
    s.Value.Space = space;
    ExternList.push_back({n.Text, space});
  }

  // DB and DW. Sizes come from the text alone (a string's length, else 1
  // or 2 bytes per operand), so both passes agree even when a value is wrong.
  void Data(const TStatement& st, bool words) {
    // Each operand is evaluated alone; if one fails, its error is kept, it becomes zero bytes of
    // its normal size (1 for DB, 2 for DW) and the others still assemble. The first error is
    // thrown after Emit, so the location still advances.
    const auto& t = st.Tokens;
    std::string bytes;
    std::vector<TFixup> fixups;
    const uint32_t start = Segments[CurrentSegment].Loc;
    std::optional<TAsmError> firstError;
    for (auto [b, e] : SplitOperands(st)) {
      const size_t before = bytes.size(), fixupsBefore = fixups.size();
      const size_t size = words ? 2 : 1;
      try {
        if (e == b) throw TAsmError(errSyntax, "OPERAND EXPECTED");
        // A lone string token in DB gives its characters; in DW a string of at most two characters
        // goes to the expression evaluator and a longer one is an error.
        if (e - b == 1 && t[b].Kind == TTok::String && (!words || t[b].Text.size() > 2)) {
          if (words) throw TAsmError(errBadString, "STRING TOO LONG FOR DW");
          if (t[b].Text.empty()) throw TAsmError(errBadString, "EMPTY STRING");
          bytes += t[b].Text;
          continue;
        }
        size_t pos = b;
        TValue v = Eval(st, pos);
        if (pos != e) throw TAsmError(errSyntax, "UNEXPECTED '" + t[pos].Text + "' IN THE OPERAND");
        // Pass 1 only needs the size.
        if (PassNumber == 1)
          bytes.append(size, '\0');
        else if (words)
          Word(v, bytes, fixups, start);
        else
          Byte8(v, bytes, fixups, start, false);
      } catch (const TAsmError& err) {
        if (!firstError) firstError = err;
        bytes.resize(before);
        fixups.resize(fixupsBefore);
        bytes.append(size, '\0');
      }
    }
    Emit(bytes, fixups);
    if (firstError) throw *firstError;
  }

  // DS and DBIT.
  void Reserve(const TStatement& st, bool bits) {
    // DBIT belongs in a BIT segment and DS anywhere else.
    TSeg& seg = Segments[CurrentSegment];
    if (bits != (seg.Type == SpaceBit))
      throw TAsmError(errSegment, bits ? "DBIT ONLY IN A BIT SEGMENT" : "DS NOT ALLOWED IN A BIT SEGMENT (USE DBIT)");
    // The count must be absolute and known in pass 1, since it moves every later address.
    TValue v = KnownValue(st, st.Op + 1, bits ? "DBIT" : "DS");
    if (v.Base != TValue::Abs) BadLocation();
    if (PassNumber == 2) SetListAddress(seg.Loc);
    Advance(static_cast<uint32_t>(v.V));
  }

  // --- Code and fixups ----------------------------------------------------

  // The object id and offset of a relocatable value for a fixup.
  TFixup FixupFor(const TValue& v, TRefType ref, uint32_t refLoc) {
    // Offset is the value within its base; external values use their ExternList index as id,
    // segment values the segment's ObjId.
    TFixup f;
    f.RefLoc = static_cast<uint16_t>(refLoc);
    f.Ref = ref;
    f.Offset = static_cast<uint16_t>(v.V);
    if (v.Base == TValue::Ext) {
      f.Block = omf51::IdExternal;
      f.Id = static_cast<uint8_t>(v.BaseId);
    } else {
      f.Block = omf51::IdSegment;
      f.Id = Segments[static_cast<size_t>(v.BaseId)].ObjId;
      UsedSegments.insert(v.BaseId);
    }
    return f;
  }

  // An 8-bit value: immediate data or DB (signed values allowed), or a
  // direct address (0..255).
  void Byte8(const TValue& v, std::string& bytes, std::vector<TFixup>& fixups, uint32_t start, bool direct) {
    // at is this byte's location: start plus the bytes the line already holds.
    const uint32_t at = start + static_cast<uint32_t>(bytes.size());
    if (v.Base == TValue::Abs) {
      const uint32_t x = static_cast<uint32_t>(v.V) & 0xFFFF;
      if (v.BitOfData) BadRelocatable();
      // A direct address must be 0-FFH. Data may also be a negative byte: after masking to 16 bits
      // FF80H-FFFFH pass, so -2 becomes FFFEH and stores FEH, while 100H fails.
      if (direct ? x > 0xFF : (x > 0xFF && x < 0xFF80))
        throw TAsmError(errValueRange,
                        std::string(direct ? "ADDRESS" : "VALUE") + " DOES NOT FIT IN A BYTE: " + Hex4(x));
      bytes.push_back(static_cast<char>(x & 0xFF));
      return;
    }
    // A relocatable or external byte becomes a fixup: LOW and HIGH parts use their own reference
    // types, a whole value a byte reference; the stored byte is the offset's low byte.
    if (v.BitOfData) BadRelocatable();
    TRefType ref = v.Part == TValue::Low ? omf51::RefLow : v.Part == TValue::High ? omf51::RefHigh : omf51::RefByte;
    fixups.push_back(FixupFor(v, ref, at));
    bytes.push_back(static_cast<char>(v.V & 0xFF));
  }

  // Absolute bit addresses up to FFH are stored directly; anything else becomes a bit fixup.
  void Bit(const TValue& v, std::string& bytes, std::vector<TFixup>& fixups, uint32_t start) {
    const uint32_t at = start + static_cast<uint32_t>(bytes.size());
    if (v.Base == TValue::Abs) {
      if (v.V > 0xFF) throw TAsmError(errValueRange, "BIT ADDRESS OUT OF RANGE: " + Hex4(static_cast<uint32_t>(v.V)));
      bytes.push_back(static_cast<char>(v.V));
      return;
    }
    // Only whole values, and a segment place must be in a BIT segment unless it is a bit of a data
    // byte.
    if (v.Part != TValue::Whole) BadRelocatable();
    if (v.Base == TValue::Seg && !v.BitOfData && Segments[static_cast<size_t>(v.BaseId)].Type != SpaceBit)
      throw TAsmError(errBadBit, "BIT ADDRESS EXPECTED");
    fixups.push_back(FixupFor(v, omf51::RefBit, at));
    bytes.push_back(static_cast<char>(v.V & 0xFF));
  }

  // 16 bits, high byte first.
  void Word(const TValue& v, std::string& bytes, std::vector<TFixup>& fixups, uint32_t start) {
    // Absolute words are stored directly; a whole relocatable value gets a word fixup at its first
    // byte.
    const uint32_t at = start + static_cast<uint32_t>(bytes.size());
    if (v.BitOfData) BadRelocatable();
    if (v.Base == TValue::Abs) {
      bytes.push_back(static_cast<char>((v.V >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(v.V & 0xFF));
      return;
    }
    if (v.Part == TValue::Whole) {
      fixups.push_back(FixupFor(v, omf51::RefWord, at));
      bytes.push_back(static_cast<char>((v.V >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(v.V & 0xFF));
      return;
    }
    // A LOW or HIGH part of a relocatable value fills only one byte, so the high byte is 0 and the
    // fixup points at the second byte.
    bytes.push_back('\0');
    fixups.push_back(FixupFor(v, v.Part == TValue::Low ? omf51::RefLow : omf51::RefHigh, at + 1));
    bytes.push_back(static_cast<char>(v.V & 0xFF));
  }

  [[noreturn]] static void BadRelocatable() {
    throw TAsmError(errBadRelocatable, "RELOCATABLE OR EXTERNAL VALUE NOT ALLOWED HERE");
  }

  // The same base for target and current place: the distance is known now.
  bool SameBase(const TValue& target) const {
    // True when the distance can be computed now: an absolute target from an absolute segment, or
    // a place in the same relocatable segment.
    const TSeg& seg = Segments[CurrentSegment];
    if (target.Part != TValue::Whole || target.BitOfData) return false;
    if (seg.Absolute) return target.Base == TValue::Abs;
    return target.Base == TValue::Seg && target.BaseId == static_cast<int>(CurrentSegment);
  }

  // size is the whole instruction's size, since the displacement counts from the next instruction.
  void Relative(const TValue& target, std::string& bytes, std::vector<TFixup>& fixups, uint32_t start, uint32_t size) {
    const uint32_t at = start + static_cast<uint32_t>(bytes.size());
    if (SameBase(target)) {
      // E.g. start 100H, size 2, target F0H: F0H - 102H = -18, stored as EEH; outside -128..127 is
      // an error.
      const int32_t disp = target.V - static_cast<int32_t>(start + size);
      if (disp < -128 || disp > 127)
        throw TAsmError(errTargetRange, "JUMP TARGET OUT OF RANGE (" + std::to_string(disp) + " BYTES)");
      bytes.push_back(static_cast<char>(disp & 0xFF));
      return;
    }
    // Otherwise the linker computes the displacement; an absolute target uses segment id 0 with
    // the address as offset.
    if (target.Part != TValue::Whole || target.BitOfData) BadRelocatable();
    if (target.Base == TValue::Abs) {
      // From a relocatable segment to an absolute address: the linker knows the distance.
      TFixup f;
      f.RefLoc = static_cast<uint16_t>(at);
      f.Ref = omf51::RefRelative;
      f.Block = omf51::IdSegment;
      f.Id = 0;
      f.Offset = static_cast<uint16_t>(target.V);
      fixups.push_back(f);
    } else {
      fixups.push_back(FixupFor(target, omf51::RefRelative, at));
    }
    bytes.push_back('\0');
  }

  // The 11-bit form: the top three bits of the target go into bits 5-7 of the opcode, the low
  // eight into the second byte, and the target must lie in the 2 KB block of the next instruction.
  void Absolute11(uint8_t opcode, const TValue& target, std::string& bytes, std::vector<TFixup>& fixups,
                  uint32_t start) {
    if (target.Part != TValue::Whole || target.BitOfData) BadRelocatable();
    // The block can only be checked now when both sides are absolute.
    if (target.Base == TValue::Abs && Segments[CurrentSegment].Absolute) {
      const uint32_t next = start + 2;
      const uint32_t t = static_cast<uint32_t>(target.V) & 0xFFFF;
      // E.g. start 7FEH: the next instruction is at 800H, so target 700H is refused and 823H
      // accepted.
      if ((next & 0xF800) != (t & 0xF800))
        throw TAsmError(errTargetRange, "TARGET " + Hex4(t) + " OUTSIDE THE 2 KB BLOCK OF " + Hex4(next));
      // E.g. target 523H: 523H >> 3 is A4H, masked to A0H and merged into the opcode; the second
      // byte is 23H.
      bytes.push_back(static_cast<char>(opcode | ((t >> 3) & 0xE0)));
      bytes.push_back(static_cast<char>(t & 0xFF));
      return;
    }
    TFixup f;
    // Otherwise the linker checks the block: an absolute target from a relocatable segment uses
    // segment id 0, anything else a normal fixup; the bytes hold the offset bits meanwhile.
    if (target.Base == TValue::Abs) {
      f.RefLoc = static_cast<uint16_t>(start);
      f.Ref = omf51::RefInBlock;
      f.Block = omf51::IdSegment;
      f.Id = 0;
      f.Offset = static_cast<uint16_t>(target.V);
    } else {
      f = FixupFor(target, omf51::RefInBlock, start);
    }
    fixups.push_back(f);
    bytes.push_back(static_cast<char>(opcode | ((target.V >> 3) & 0xE0)));
    bytes.push_back(static_cast<char>(target.V & 0xFF));
  }

  // Puts bytes at the location counter (second pass) and advances it.
  void Emit(const std::string& bytes, const std::vector<TFixup>& fixups) {
    // In both passes bytes in a non-CODE segment are refused before the counter moves, so the
    // passes agree.
    TSeg& seg = Segments[CurrentSegment];
    const uint32_t start = seg.Loc;
    if (!bytes.empty() && seg.Type != SpaceCode)
      throw TAsmError(errNotInCode, std::string("CODE OR DATA IN A ") + omf51::SpaceName(seg.Type) +
                                        " SEGMENT (ONLY DS" + (seg.Type == SpaceBit ? "/DBIT" : "") + " ALLOWED)");
    if (PassNumber == 2 && !bytes.empty()) {
      SetListAddress(start);
      TLineResult& lr = Result.Lines[static_cast<size_t>(CurrentLine)];
      // The line's listing bytes grow only while the new bytes continue the ones already shown for
      // it.
      if (lr.Bytes.empty() || lr.Address + lr.Bytes.size() == start) lr.Bytes += bytes;
      // Advance then throws the overflow and leaves the counter at the end of the space.
      if (start + bytes.size() > 0x10000) {
        Advance(static_cast<uint32_t>(bytes.size()));  // throws
      }
      // The map of used bytes is made on a segment's first emission in pass 2.
      if (seg.Used.empty()) seg.Used.assign(0x10000, false);
      for (size_t k = 0; k < bytes.size(); ++k) {
        // Overlapping bytes still advance the counter before the error, so later lines keep their
        // pass-1 addresses.
        if (seg.Used[start + k]) {
          Advance(static_cast<uint32_t>(bytes.size()));
          throw TAsmError(errLocationOverflow,
                          "CODE OVERLAPS EARLIER CODE AT " + Hex4(start + static_cast<uint32_t>(k)));
        }
      }
      // Then the bytes go into the object body, and the first emission for each main-file line
      // adds a debug line record with its segment and address.
      for (size_t k = 0; k < bytes.size(); ++k) seg.Used[start + k] = true;
      Store(seg, start, bytes, fixups);
      const TSourceLine& sl = Source.Lines[static_cast<size_t>(CurrentLine)];
      if (LinesRecorded.insert(sl.MainLine).second)
        LineRecords.push_back({seg.ObjId, static_cast<uint16_t>(start), static_cast<uint16_t>(sl.MainLine)});
    }
    Advance(static_cast<uint32_t>(bytes.size()));
  }

  // Appends to the content run of the object body.
  void Store(const TSeg& seg, uint32_t start, const std::string& bytes, const std::vector<TFixup>& fixups) {
    // A run closes when the segment changes, the new bytes don't follow on, or it already holds
    // more than 200 bytes; a new run starts at the new bytes.
    if (RunIsOpen &&
        (RunSegment != seg.ObjId || RunStart + OpenRun.Bytes.size() != start || OpenRun.Bytes.size() > 200))
      FlushRun();
    if (!RunIsOpen) {
      RunIsOpen = true;
      RunSegment = seg.ObjId;
      RunStart = start;
      OpenRun = TBodyItem::MakeContent(seg.ObjId, static_cast<uint16_t>(start), {});
    }
    // Fixup locations become relative to the run start, e.g. RefLoc 105H in a run starting at 100H
    // becomes 5.
    for (TFixup f : fixups) {
      f.RefLoc = static_cast<uint16_t>(f.RefLoc - RunStart);
      OpenRun.Fixups.push_back(f);
    }
    OpenRun.Bytes += bytes;
    if (!seg.Absolute) UsedSegments.insert(static_cast<int>(CurrentSegment));
  }

  // Moves the open run into Body; Finish calls it once more so the last run is kept.
  void FlushRun() {
    if (!RunIsOpen) return;
    Body.push_back(std::move(OpenRun));
    RunIsOpen = false;
  }

  // --- Instructions -------------------------------------------------------

  TOperand Classify(const TStatement& st, size_t b, size_t e) {
    // The kind comes from token shape alone; OperandValue reads the value later.
    const auto& t = st.Tokens;
    TOperand op;
    op.Begin = b;
    op.End = e;
    // Register number for R0-R7 or a register symbol defined on an earlier line, else -1; pass 2
    // counts register-symbol uses as references.
    auto reg = [&](size_t k) -> int {
      if (t[k].Kind != TTok::Name) return -1;
      int r = RegisterNumber(t[k].Upper);
      if (r >= 0) return r;
      auto it = Symbols.find(t[k].Upper);
      if (it != Symbols.end() && it->second.Kind == TSymKind::Register && it->second.DefLine < CurrentLine) {
        if (PassNumber == 2) AddRef(it->second);
        return it->second.Register;
      }
      return -1;
    };
    auto word = [&](size_t k, const char* w) { return t[k].Kind == TTok::Name && t[k].Upper == w; };
    auto punct = [&](size_t k, const char* p) { return t[k].Kind == TTok::Punct && t[k].Text == p; };
    if (e == b) throw TAsmError(errSyntax, "OPERAND EXPECTED");
    // A lone name is A, AB, C, DPTR or a register; any other name, such as a label, stays Expr.
    if (e - b == 1 && t[b].Kind == TTok::Name) {
      const std::string& u = t[b].Upper;
      if (u == "A")
        op.Kind = TOpKind::A;
      else if (u == "AB")
        op.Kind = TOpKind::AB;
      else if (u == "C")
        op.Kind = TOpKind::C;
      else if (u == "DPTR")
        op.Kind = TOpKind::DPTR;
      else if (u == "PC")
        throw TAsmError(errBadOperand, "PC ONLY IN @A+PC");
      else if (int r = reg(b); r >= 0) {
        op.Kind = TOpKind::Reg;
        op.Reg = r;
      }
      return op;
    }
    // Indirect forms are @DPTR, @R0/@R1 (also through register symbols), @A+DPTR and @A+PC;
    // anything else after @ is refused.
    if (punct(b, "@")) {
      if (e - b == 2 && word(b + 1, "DPTR")) {
        op.Kind = TOpKind::AtDPTR;
        return op;
      }
      if (e - b == 2) {
        int r = reg(b + 1);
        if (r == 0 || r == 1) {
          op.Kind = TOpKind::AtReg;
          op.Reg = r;
          return op;
        }
      }
      if (e - b == 4 && word(b + 1, "A") && punct(b + 2, "+")) {
        if (word(b + 3, "DPTR")) {
          op.Kind = TOpKind::AtADPTR;
          return op;
        }
        if (word(b + 3, "PC")) {
          op.Kind = TOpKind::AtAPC;
          return op;
        }
      }
      throw TAsmError(errBadOperand, "ONLY @R0, @R1, @DPTR, @A+DPTR AND @A+PC ARE INDIRECT OPERANDS");
    }
    // # marks immediate data and / a negated bit; the expression starts after the sign.
    if (punct(b, "#")) {
      op.Kind = TOpKind::Imm;
      op.Begin = b + 1;
    } else if (punct(b, "/")) {
      op.Kind = TOpKind::NotBit;
      op.Begin = b + 1;
    }
    if (op.Begin == e) throw TAsmError(errSyntax, "OPERAND EXPECTED");
    // Register names and stray # or @ inside an expression are refused, e.g. "#A+1" or "30H+R0".
    for (size_t k = op.Begin; k < e; ++k) {
      const std::string& u = t[k].Upper;
      if (t[k].Kind == TTok::Name &&
          (u == "A" || u == "AB" || u == "C" || u == "DPTR" || u == "PC" || RegisterNumber(u) >= 0))
        throw TAsmError(errBadOperand, "REGISTER " + t[k].Text + " NOT ALLOWED IN AN EXPRESSION");
      if (t[k].Kind == TTok::Punct && (t[k].Text == "#" || t[k].Text == "@"))
        throw TAsmError(errSyntax, "UNEXPECTED '" + t[k].Text + "'");
    }
    return op;
  }

  // Direct, Bit, Rel, Addr11 and Addr16 all take any plain expression, so among forms of one
  // mnemonic the table order decides.
  static bool Matches(TOpPat p, const TOperand& o) {
    switch (p) {
      case TOpPat::None:
        return false;
      case TOpPat::A:
        return o.Kind == TOpKind::A;
      case TOpPat::AB:
        return o.Kind == TOpKind::AB;
      case TOpPat::C:
        return o.Kind == TOpKind::C;
      case TOpPat::DPTR:
        return o.Kind == TOpKind::DPTR;
      case TOpPat::AtDPTR:
        return o.Kind == TOpKind::AtDPTR;
      case TOpPat::AtADPTR:
        return o.Kind == TOpKind::AtADPTR;
      case TOpPat::AtAPC:
        return o.Kind == TOpKind::AtAPC;
      case TOpPat::Rn:
        return o.Kind == TOpKind::Reg;
      case TOpPat::AtRi:
        return o.Kind == TOpKind::AtReg;
      case TOpPat::Imm8:
      case TOpPat::Imm16:
        return o.Kind == TOpKind::Imm;
      case TOpPat::NotBit:
        return o.Kind == TOpKind::NotBit;
      case TOpPat::Direct:
      case TOpPat::Bit:
      case TOpPat::Rel:
      case TOpPat::Addr11:
      case TOpPat::Addr16:
        return o.Kind == TOpKind::Expr;
    }
    return false;
  }

  // The token ranges of the operands after the mnemonic or directive,
  // split at the commas outside parentheses; none when nothing follows.
  static std::vector<std::pair<size_t, size_t>> SplitOperands(const TStatement& st) {
    // Depth counts parentheses so a comma inside them does not split; each range ends at a
    // top-level comma or at End.
    const auto& t = st.Tokens;
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t b = st.Op + 1;
    // Nothing after the keyword means no operands; an empty range, as from two commas in a row, is
    // kept and refused by its user.
    if (t[b].Kind == TTok::End) return ranges;
    int depth = 0;
    for (size_t k = b;; ++k) {
      if (t[k].Kind == TTok::Punct && t[k].Text == "(") ++depth;
      if (t[k].Kind == TTok::Punct && t[k].Text == ")") --depth;
      if (t[k].Kind == TTok::End || (depth == 0 && t[k].Kind == TTok::Punct && t[k].Text == ",")) {
        ranges.emplace_back(b, k);
        if (t[k].Kind == TTok::End) break;
        b = k + 1;
      }
    }
    return ranges;
  }

  // Every operand is classified before the count is checked, so an operand error is reported ahead
  // of too many operands.
  std::vector<TOperand> Operands(const TStatement& st) {
    std::vector<TOperand> ops;
    for (auto [b, e] : SplitOperands(st)) ops.push_back(Classify(st, b, e));
    if (ops.size() > 3) throw TAsmError(errOperandCount, "TOO MANY OPERANDS");
    return ops;
  }

  // The operand's tokens must be used up exactly.
  TValue OperandValue(const TStatement& st, const TOperand& o) {
    size_t pos = o.Begin;
    TValue v = Eval(st, pos);
    if (pos != o.End) throw TAsmError(errSyntax, "UNEXPECTED '" + st.Tokens[pos].Text + "' IN THE OPERAND");
    return v;
  }

  // start is the location before the instruction, the base for relative and block checks.
  void Instruction(const TStatement& st) {
    const std::vector<TOperand> ops = Operands(st);
    const std::string& m = st.OpUpper;
    TLineMemo& memo = Memos[static_cast<size_t>(CurrentLine)];
    const uint32_t start = Segments[CurrentSegment].Loc;

    // JMP and CALL pick a short or long encoding themselves, except JMP @A+DPTR, which goes
    // through the forms.
    if ((m == "JMP" || m == "CALL") && !(ops.size() == 1 && ops[0].Kind == TOpKind::AtADPTR && m == "JMP")) {
      if (ops.size() != 1) throw TAsmError(errOperandCount, m + " TAKES ONE OPERAND");
      if (ops[0].Kind != TOpKind::Expr) throw TAsmError(errBadOperand, "INVALID OPERAND FOR " + m);
      GenericJump(st, m == "CALL", ops[0], memo, start);
      return;
    }

    const TForm* form = nullptr;
    bool countSeen = false;
    // Forms are tried in table order; only those with the same operand count are compared, and the
    // first whose patterns all match is used.
    for (const TForm* f : FormsOf(m)) {
      size_t count = 0;
      while (count < 3 && f->Ops[count] != TOpPat::None) ++count;
      if (count != ops.size()) continue;
      countSeen = true;
      bool ok = true;
      for (size_t k = 0; k < count && ok; ++k) ok = Matches(f->Ops[k], ops[k]);
      if (ok) {
        form = f;
        break;
      }
    }
    // If no form had the right count the message names the count, otherwise the operands.
    if (!form) {
      if (!countSeen) throw TAsmError(errOperandCount, "WRONG NUMBER OF OPERANDS FOR " + m);
      throw TAsmError(errBadOperand, "INVALID OPERAND(S) FOR " + m);
    }
    if (PassNumber == 1) {
      // The size comes from the form alone; values are checked in the second pass.
      Emit(std::string(form->Size, '\0'), {});
      return;
    }
    std::string bytes;
    std::vector<TFixup> fixups;
    try {
      Encode(st, *form, ops, start, bytes, fixups);
    } catch (const TAsmError&) {
      // Keep the size so that the lines after it stay in place.
      Emit(std::string(form->Size, '\0'), {});
      throw;
    }
    Emit(bytes, fixups);
  }

  // Rn and @Ri forms carry the register in the opcode: a base opcode b with R5 becomes b+5, with
  // @R1 b+1.
  void Encode(const TStatement& st, const TForm& form, const std::vector<TOperand>& ops, uint32_t start,
              std::string& bytes, std::vector<TFixup>& fixups) {
    uint8_t opcode = form.Opcode;
    for (size_t k = 0; k < ops.size(); ++k) {
      if (form.Ops[k] == TOpPat::Rn) opcode = static_cast<uint8_t>(opcode + ops[k].Reg);
      if (form.Ops[k] == TOpPat::AtRi) opcode = static_cast<uint8_t>(opcode + ops[k].Reg);
    }
    // The 11-bit forms put target bits into the opcode, so Absolute11 writes both bytes.
    if (form.Ops[0] == TOpPat::Addr11) {
      Absolute11(opcode, OperandValue(st, ops[0]), bytes, fixups, start);
      return;
    }
    bytes.push_back(static_cast<char>(opcode));
    // MOV direct,direct: source address first.
    std::vector<size_t> order;
    for (size_t k = 0; k < ops.size(); ++k) order.push_back(k);
    if (form.Opcode == 0x85) std::swap(order[0], order[1]);
    // Operand bytes follow the opcode in operand order; patterns with no bytes (A, C, Rn, @Ri,
    // DPTR ...) add nothing.
    for (size_t k : order) {
      const TOperand& o = ops[k];
      switch (form.Ops[k]) {
        case TOpPat::Imm8:
          Byte8(OperandValue(st, o), bytes, fixups, start, false);
          break;
        case TOpPat::Direct:
          Byte8(OperandValue(st, o), bytes, fixups, start, true);
          break;
        case TOpPat::Bit:
        case TOpPat::NotBit:
          Bit(OperandValue(st, o), bytes, fixups, start);
          break;
        case TOpPat::Imm16:
        case TOpPat::Addr16:
          Word(OperandValue(st, o), bytes, fixups, start);
          break;
        // A relative operand counts from the end of the whole instruction: a three-byte form at
        // 200H aimed at 210H stores 210H - 203H = 13.
        case TOpPat::Rel:
          Relative(OperandValue(st, o), bytes, fixups, start, form.Size);
          break;
        default:
          break;
      }
    }
  }

  // Pass 1 chooses the size and keeps it in memo.JumpChoice; pass 2 encodes with exactly that
  // size.
  void GenericJump(const TStatement& st, bool call, const TOperand& op, TLineMemo& memo, uint32_t start) {
    // The long form is the default, and an evaluation error counts as an unknown target.
    if (PassNumber == 1) {
      memo.JumpChoice = 2;
      const TValue target = [&] {
        try {
          return OperandValue(st, op);
        } catch (const TAsmError&) {
          TValue unknown;
          unknown.Unknown = true;
          return unknown;
        }
      }();
      // Short only for a known target in the same absolute segment at or before this instruction;
      // such a target does not move whichever size is chosen here.
      if (!target.Unknown && SameBase(target) && Segments[CurrentSegment].Absolute &&
          static_cast<uint32_t>(target.V) <= start) {
        // A jump gets the two-byte relative form when the distance from start+2 is at least -128,
        // e.g. start 100H, target 90H gives -114; a call gets the two-byte 11-bit form when target
        // and start+2 share a 2 KB block.
        if (!call && target.V - static_cast<int32_t>(start + 2) >= -128) memo.JumpChoice = 1;
        if (call && ((start + 2) & 0xF800) == (static_cast<uint32_t>(target.V) & 0xF800)) memo.JumpChoice = 1;
      }
      Emit(std::string(memo.JumpChoice == 1 ? 2 : 3, '\0'), {});
      return;
    }
    // Short jumps get a relative byte, short calls go through Absolute11, long forms get a 16-bit
    // word; on error zero bytes of the chosen size keep later lines in place.
    std::string bytes;
    std::vector<TFixup> fixups;
    const uint32_t size = memo.JumpChoice == 1 ? 2 : 3;
    try {
      TValue target = OperandValue(st, op);
      if (memo.JumpChoice == 1 && call) {
        Absolute11(0x11, target, bytes, fixups, start);
      } else if (memo.JumpChoice == 1) {
        bytes.push_back(static_cast<char>(0x80));
        Relative(target, bytes, fixups, start, 2);
      } else {
        bytes.push_back(static_cast<char>(call ? 0x12 : 0x02));
        Word(target, bytes, fixups, start);
      }
    } catch (const TAsmError&) {
      Emit(std::string(size, '\0'), {});
      throw;
    }
    Emit(bytes, fixups);
  }

  // --- After the first pass -----------------------------------------------

  // EQU and address definitions that used names defined later: evaluate
  // again until nothing changes.
  void ResolvePending() {
    // Runs as pass 1 so unknown names give Unknown instead of errors.
    PassNumber = 1;
    // Each round re-evaluates the pending lines and stores values that became known, for at most
    // 64 rounds. E.g. A EQU B, B EQU C, C EQU 5: round 1 settles B, round 2 settles A; a cycle
    // stays unknown.
    for (int round = 0; round < 64 && !Pending.empty(); ++round) {
      std::vector<size_t> still;
      for (size_t i : Pending) {
        CurrentLine = static_cast<int>(i);
        const TStatement& st = Statements[i];
        size_t pos = st.Op + 1;
        // Errors are dropped here; pass 2 evaluates the line again and reports them.
        try {
          TValue v = EvalAll(st, pos);
          auto it = Symbols.find(st.Tokens[st.Name].Upper);
          if (it == Symbols.end()) continue;
          if (v.Unknown) {
            still.push_back(i);
            continue;
          }
          // The keyword's space, if any, replaces the expression's space, and a value with a space
          // makes the symbol an address.
          TSpace space = SpaceOfKeyword(st.OpUpper);
          if (space != SpaceNumber) v.Space = space;
          it->second.Value = v;
          if (v.Space != SpaceNumber) it->second.Kind = TSymKind::Address;
        } catch (const TAsmError&) {
        }
      }
      // Stops as soon as a round settles nothing.
      if (still.size() == Pending.size()) break;
      Pending = std::move(still);
    }
    CurrentLine = -1;
  }

  // --- The end ------------------------------------------------------------

  void Finish() {
    // Publics.
    for (auto& [key, s] : Symbols) {
      // Each public must end up defined as a number or an address; problems are reported at the
      // line of its first PUBLIC.
      if (!s.Public) continue;
      // Diagnose files messages under CurrentLine, so it is pointed at that line first.
      CurrentLine = s.PublicLine;
      if (s.DefLine < 0) {
        Diagnose(false, errPublic, "PUBLIC SYMBOL NOT DEFINED: " + s.PublicSpelling);
      } else if (s.Kind == TSymKind::External) {
        Diagnose(false, errPublic, "SYMBOL IS BOTH PUBLIC AND EXTERNAL: " + s.PublicSpelling);
      } else if (s.Kind == TSymKind::Register || s.Kind == TSymKind::Segment) {
        Diagnose(false, errPublic, "ONLY ADDRESSES AND NUMBERS CAN BE PUBLIC: " + s.PublicSpelling);
      }
    }
    CurrentLine = -1;
    FlushRun();
    // Counts every line diagnostic and end diagnostic; the object is built only without errors,
    // the listing always.
    for (const TLineResult& lr : Result.Lines)
      for (const TDiagnostic& d : lr.Diagnostics) (d.Warning ? Result.Warnings : Result.Errors)++;
    // Option warnings go ahead of the other end diagnostics, and the listing prints them at the
    // top.
    for (const std::string& w : Options.OptionWarnings)
      Result.EndDiagnostics.insert(Result.EndDiagnostics.begin(), {true, warnOption, w, 0, 0});
    for (const TDiagnostic& d : Result.EndDiagnostics) (d.Warning ? Result.Warnings : Result.Errors)++;
    if (Result.Errors == 0) BuildObject();
    WriteListing();
  }

  // Numbers (by kind or space) become word-typed values in the number space, code addresses
  // labels, bit addresses bits, other spaces bytes; SegId is set only for segment-relative values.
  omf51::TSymbol ObjectSymbol(const TSym& s, const std::string& name) const {
    omf51::TSymbol o;
    o.Name = name;
    o.Space = s.Value.Space;
    o.Offset = static_cast<uint16_t>(s.Value.V);
    if (s.Value.Base == TValue::Seg) o.SegId = Segments[static_cast<size_t>(s.Value.BaseId)].ObjId;
    if (s.Kind == TSymKind::Number || s.Value.Space == SpaceNumber) {
      o.Space = SpaceNumber;
      o.Type = omf51::dtype::Word;
    } else if (s.Value.Space == SpaceCode) {
      o.Type = omf51::dtype::Label;
    } else if (s.Value.Space == SpaceBit) {
      o.Type = omf51::dtype::Bit;
    } else {
      o.Type = omf51::dtype::Byte;
    }
    return o;
  }

  // Puts together the object module from the segments, externals, symbols and content runs
  // gathered in pass 2.
  void BuildObject() {
    omf51::TObjectModule m;
    m.Name = Result.ModuleName;
    m.Translator = omf51::trn::A51;
    // Relocatable segments keep their ObjId and the highest location reached as size.
    for (const TSeg& seg : Segments) {
      if (seg.Absolute) continue;
      m.Segments.push_back({seg.ObjId, seg.Type, seg.Rel, 0, seg.Size, seg.Name});
    }
    // The absolute ranges the module occupies, merged.
    for (auto& [index, ranges] : AbsoluteRanges) {
      // Ranges are sorted and merged where they touch or overlap, and each becomes an absolute
      // entry with id 0, capped at FFFFH bytes. E.g. [0,5), [3,8) and [10H,12H) give 8 bytes at 0
      // and 2 at 10H.
      std::sort(ranges.begin(), ranges.end());
      std::vector<std::pair<uint32_t, uint32_t>> merged;
      for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
          merged.back().second = std::max(merged.back().second, r.second);
        else
          merged.push_back(r);
      }
      for (const auto& r : merged)
        m.Segments.push_back({0, Segments[index].Type, omf51::RelAbsolute, static_cast<uint16_t>(r.first),
                              std::min<uint32_t>(r.second - r.first, 0xFFFF), ""});
    }
    for (size_t i = 0; i < ExternList.size(); ++i)
      m.Externs.push_back({static_cast<uint8_t>(i), ExternList[i].Space, ExternList[i].Name});
    std::vector<omf51::TSymbol> locals, publics;
    // Sorted by uppercase name; only defined numbers and addresses with known values go in,
    // publics under their PUBLIC spelling, the rest as locals.
    for (const auto& [key, s] : SortedSymbols()) {
      if (s->Kind != TSymKind::Number && s->Kind != TSymKind::Address) continue;
      if (s->DefLine < 0 || s->Value.Unknown) continue;
      if (s->Public) {
        omf51::TSymbol o = ObjectSymbol(*s, s->PublicSpelling);
        m.Publics.push_back(o);
        publics.push_back(o);
      } else {
        locals.push_back(ObjectSymbol(*s, s->Name));
      }
    }
    // Predefined names used in pass 2 and not shadowed by a user symbol become locals, typed bit
    // in BIT space and byte otherwise.
    for (const std::string& name : UsedPredefined) {
      if (Symbols.count(name)) continue;
      const TPredefined* p = FindPredefined(name);
      omf51::TSymbol o;
      o.Name = p->Name;
      o.Space = p->Space;
      o.Offset = p->Value;
      o.Type = p->Space == SpaceBit ? omf51::dtype::Bit : omf51::dtype::Byte;
      locals.push_back(o);
    }
    m.SourceName = Options.ListingName;
    // Bank 0 is always marked, along with banks from USING, REGISTERBANK and the options.
    m.RegisterMask = static_cast<uint8_t>(RegisterMask | Options.RegisterMask | 1);
    // Body order: module begin, local symbols (debug only), publics, content runs, line records
    // (debug only), module end.
    m.Body.push_back(TBodyItem::MakeScope(omf51::BlkBeginModule, m.Name));
    if (Options.Debug && !locals.empty()) m.Body.push_back(TBodyItem::MakeSymbols(omf51::DefLocals, locals));
    if (!publics.empty()) m.Body.push_back(TBodyItem::MakeSymbols(omf51::DefPublics, publics));
    for (TBodyItem& item : Body) m.Body.push_back(std::move(item));
    if (Options.Debug && !LineRecords.empty()) m.Body.push_back(TBodyItem::MakeLines(LineRecords));
    m.Body.push_back(TBodyItem::MakeScope(omf51::BlkEndModule, m.Name));
    Result.Object = std::move(m);
  }

  // Symbols is unordered, so a sorted list of pointers gives a stable order; the pointers stay
  // valid while Symbols is not changed.
  std::vector<std::pair<std::string, const TSym*>> SortedSymbols() const {
    std::vector<std::pair<std::string, const TSym*>> list;
    for (const auto& [key, s] : Symbols) list.emplace_back(key, &s);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
  }

  // --- Listing ------------------------------------------------------------

  void Out(const std::string& line) {
    // Every listing line ends in CR LF.
    ListingText += line;
    ListingText += "\r\n";
  }

  // Writes the header, option warnings, each source line with its diagnostics, the remaining end
  // diagnostics, the optional symbol table and a summary, then moves the text into Result.
  void WriteListing() {
    Out("A51 MACRO ASSEMBLER  MODULE  " + Result.ModuleName);
    Out("");
    Out("");
    if (!Options.ObjectName.empty()) Out("OBJECT MODULE PLACED IN " + Options.ObjectName);
    Out("ASSEMBLER INVOKED BY: " + Options.Invocation);
    Out("");
    Out("LOC  OBJ            LINE     SOURCE");
    Out("");
    for (const TDiagnostic& d : Result.EndDiagnostics)
      if (d.Code == warnOption) OutDiagnostic(d, 0);
    for (size_t i = 0; i < Source.Lines.size(); ++i) {
      const TSourceLine& sl = Source.Lines[i];
      const TLineResult& lr = Result.Lines[i];
      if (lr.Listed) {
        TListingLine l;
        l.HasAddress = lr.HasAddress;
        l.Address = lr.Address;
        // A source row shows at most ListingBytesPerLine bytes; the rest follow on continuation
        // rows whose addresses step by that count from the line's address.
        l.Bytes = std::string_view(lr.Bytes).substr(0, std::min(lr.Bytes.size(), ListingBytesPerLine));
        l.HasValue = lr.HasValue;
        l.Value = lr.Value;
        l.IncludeDepth = sl.Depth;
        l.LineNumber = sl.Line;
        l.Text = sl.Text;
        Out(FormatListingLine(l));
        for (size_t k = ListingBytesPerLine; k < lr.Bytes.size(); k += ListingBytesPerLine)
          Out(FormatContinuationLine(static_cast<uint16_t>(lr.Address + k),
                                     std::string_view(lr.Bytes).substr(k, ListingBytesPerLine)));
      }
      for (const TDiagnostic& d : lr.Diagnostics) OutDiagnostic(d, sl.MainLine);
    }
    // End diagnostics carry the highest main-file line number.
    int lastMain = 0;
    for (const TSourceLine& sl : Source.Lines) lastMain = std::max(lastMain, sl.MainLine);
    for (const TDiagnostic& d : Result.EndDiagnostics)
      if (d.Code != warnOption) OutDiagnostic(d, lastMain);
    if (Options.Symbols) SymbolTable();
    Out("");
    Out("");
    Out("ASSEMBLY COMPLETE, " + std::to_string(Result.Warnings) + " WARNING(S), " + std::to_string(Result.Errors) +
        " ERROR(S)");
    Result.Listing = std::move(ListingText);
  }

  void OutDiagnostic(const TDiagnostic& d, int mainLine) {
    std::string file, text = d.Text;
    int line = d.Line;
    // A file name is given only for a message with a positive line from a file other than index 0.
    if (d.Line > 0 && static_cast<size_t>(d.File) < Source.Files.size() && d.File != 0)
      file = Source.Files[static_cast<size_t>(d.File)].Name;
    Out(FormatDiagnosticLine(d.Warning, d.Code, mainLine, file, line, text));
  }

  // Rows: kind and space (1-6), value (9-13), A/R/E (15), P for public
  // (16), name from column 26. Column 24 is always blank, so no row looks
  // like a numbered source line.
  void SymbolTable() {
    Out("");
    Out("");
    Out("SYMBOL TABLE LISTING");
    Out("------ ----- -------");
    Out("");
    Out("TYPE    VALUE  ATTRIBUTES  NAME");
    Out("");
    // Pads each field with spaces to its fixed column.
    auto row = [&](const char* kind, const std::string& value, char rel, bool pub, const std::string& name,
                   const std::string& extra) {
      std::string s = kind;
      s.resize(8, ' ');
      s += value;
      s.resize(14, ' ');
      s.push_back(rel);
      s.push_back(pub ? 'P' : ' ');
      s.resize(25, ' ');
      s += name;
      s += extra;
      Out(s);
    };
    for (const auto& [key, s] : SortedSymbols()) {
      // Names without a definition appear only if public, marked NOT DEFINED.
      if (s->DefLine < 0 && !s->Public) continue;
      std::string value = s->Value.Unknown ? "?????" : Hex4(static_cast<uint32_t>(s->Value.V));
      std::string extra;
      char rel = 'A';
      const char* kind = "NUMB";
      switch (s->Kind) {
        case TSymKind::Register:
          kind = "REG";
          value = "R" + std::to_string(s->Register);
          rel = ' ';
          break;
        case TSymKind::Segment: {
          const TSeg& seg = Segments[static_cast<size_t>(s->SegIndex)];
          kind = "SEG";
          value = Hex4(seg.Size);
          rel = 'R';
          extra = std::string("  ") + omf51::SpaceName(seg.Type) + " " + omf51::RelTypeName(seg.Rel);
          break;
        }
        case TSymKind::External:
          kind = "EXT";
          value = "-----";
          rel = 'E';
          extra = std::string("  ") + omf51::SpaceName(s->Value.Space);
          break;
        default: {
          static const char* const kinds[] = {"C ADDR", "X ADDR", "D ADDR", "I ADDR", "B ADDR", "NUMB"};
          // Address rows take their kind from the value's space, clamped to SpaceNumber; Number
          // symbols always show NUMB, and segment-relative values show R and the segment name.
          kind = kinds[s->Value.Space <= SpaceNumber ? s->Value.Space : SpaceNumber];
          if (s->Kind == TSymKind::Number) kind = "NUMB";
          if (s->Value.Base == TValue::Seg) {
            rel = 'R';
            extra = "  " + Segments[static_cast<size_t>(s->Value.BaseId)].Name;
          }
          break;
        }
      }
      if (s->DefLine < 0) {
        kind = "----";
        value = "-----";
        extra = "  NOT DEFINED";
      }
      // With cross references, the definition's main-file line and the lines of use follow the
      // name.
      if (Options.Xref) {
        if (s->DefLine >= 0)
          extra += "  DEFINED " + std::to_string(Source.Lines[static_cast<size_t>(s->DefLine)].MainLine);
        if (!s->Refs.empty()) {
          extra += "  USED";
          for (int r : s->Refs) extra += " " + std::to_string(r);
        }
      }
      row(kind, value, rel, s->Public, s->Name.empty() ? s->PublicSpelling : s->Name, extra);
    }
  }

  // Source and options are held by reference and must outlive the assembler.
  const TSourceText& Source;
  const TAsmOptions& Options;
  TAsmResult Result;
  std::vector<TStatement> Statements;
  // One per source line, written in pass 1 and read in pass 2.
  std::vector<TLineMemo> Memos;
  // Keyed by uppercase name.
  std::unordered_map<std::string, TSym> Symbols;
  std::vector<TSeg> Segments;
  // Gathered by Advance in pass 2, keyed by segment index 0-4, and merged by BuildObject.
  std::map<size_t, std::vector<std::pair<uint32_t, uint32_t>>> AbsoluteRanges;  // per absolute segment
  std::vector<TExt> ExternList;
  // Lines of definitions whose value was unknown in pass 1, settled by ResolvePending.
  std::vector<size_t> Pending;
  std::set<std::string> UsedPredefined;
  std::set<int> UsedSegments;
  // Main-file lines that already have a line record.
  std::set<int> LinesRecorded;
  std::vector<omf51::TLine> LineRecords;
  std::vector<TBodyItem> Body;
  // The content record being filled; meaningful while RunIsOpen, starting at RunStart in segment
  // RunSegment.
  TBodyItem OpenRun;
  bool RunIsOpen = false;
  uint8_t RunSegment = 0;
  uint32_t RunStart = 0;
  std::string ListingText;
  // Index into Segments; every pass starts at 0, the absolute code counter.
  size_t CurrentSegment = 0;
  int PassNumber = 1;
  int CurrentLine = -1;
  // Register bank from USING, 0-3, read by AR0-AR7.
  int Bank = 0;
  bool Mod51 = true;
  bool ListIncludes = true;
  bool Ended = false;
  // One bit per register bank used, from USING and REGISTERBANK.
  uint8_t RegisterMask = 0;
};

}  // namespace

// Runs one assembly of text; moduleName stands unless a NAME directive replaces it.
TAsmResult Assemble(const TSourceText& text, const std::string& moduleName, const TAsmOptions& options) {
  return TAssembler(text, moduleName, options).Run();
}

}  // namespace wb51::a51
