// The linker/locator in-process: which modules are linked, where segments
// go, how fixups come out, what the workbench's reader makes of the
// absolute file, and the errors that stop a link.
#include "ToolchainSupport.h"
#include "a51/Listing.h"
#include "l51/ListingFix.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace wb51::test {
namespace {

// The absolute file as the workbench reads it.
struct TLoaded {
  std::unique_ptr<TCPU> Cpu = std::make_unique<TCPU>();
  TOmf Omf;
  explicit TLoaded(const std::string& bytes) {
    Omf.Cpu = Cpu.get();
    Omf.ReadOmfRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  const TDefModuleInfo* Module(const std::string& name) const {
    for (const auto& m : Omf.Modules)
      if (m->Name == name) return m.get();
    return nullptr;
  }
  const TDefSymbolInfo* Symbol(const std::string& module, const std::string& name) const {
    const TDefModuleInfo* m = Module(module);
    return m ? TOmf::FindSymbol(m->Symbols, name) : nullptr;
  }
};

const char* const MainSource =
    "\tNAME MAIN\n"
    "\tEXTRN CODE(DELAY), DATA(COUNT), BIT(READY)\n"
    "\tCSEG AT 0\n"
    "\tLJMP START\n"
    "PROG\tSEGMENT CODE\n"
    "\tRSEG PROG\n"
    "START:\tMOV SP,#70H\n"  // +0
    "\tMOV COUNT,#3\n"       // +3
    "LOOP:\tLCALL DELAY\n"   // +6
    "\tJNB READY,LOOP\n"     // +9
    "\tSJMP $\n"             // +C
    "\tEND\n";

const char* const SubSource =
    "\tNAME SUB\n"
    "\tPUBLIC DELAY, COUNT, READY\n"
    "VARS\tSEGMENT DATA\n"
    "FLAGS\tSEGMENT BIT\n"
    "CODE1\tSEGMENT CODE\n"
    "\tRSEG VARS\n"
    "COUNT:\tDS 1\n"
    "\tRSEG FLAGS\n"
    "READY:\tDBIT 1\n"
    "\tRSEG CODE1\n"
    "DELAY:\tDJNZ COUNT,DELAY\n"
    "\tSETB READY\n"
    "\tRET\n"
    "\tEND\n";

TEST(L51LinkTest, TwoModulesLocatedAndFixed) {
  l51::TLinkResult r = LinkModules({ObjectOf(MainSource, "MAIN"), ObjectOf(SubSource, "SUB")});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  TLoaded l(r.Omf);
  ASSERT_EQ(l.Omf.Modules.size(), 2u);
  EXPECT_EQ(l.Omf.ModuleName, "X");

  // Code: LJMP at 0, PROG after it, CODE1 after PROG; COUNT in DATA above
  // register bank 0, READY as the first free bit.
  const TDefSymbolInfo* start = l.Symbol("MAIN", "START");
  const TDefSymbolInfo* delay = l.Symbol("SUB", "DELAY");
  const TDefSymbolInfo* count = l.Symbol("SUB", "COUNT");
  const TDefSymbolInfo* ready = l.Symbol("SUB", "READY");
  ASSERT_TRUE(start && delay && count && ready);
  EXPECT_EQ(start->Addr, 0x0003);
  EXPECT_EQ(delay->Addr, 0x0011);
  EXPECT_EQ(count->Addr, 0x08);
  EXPECT_EQ(count->Region, 2);
  EXPECT_EQ(count->Type, 3);
  EXPECT_EQ(ready->Addr, 0x00);
  EXPECT_EQ(ready->Region, 4);
  EXPECT_EQ(ready->Type, 1);
  EXPECT_EQ(start->Region, 0);
  EXPECT_EQ(start->Type, 0);

  const uint8_t* code = l.Cpu->Code;
  const std::vector<int> expected{0x02, 0x00, 0x03,  // LJMP START
                                  0x75, 0x81, 0x70,  // MOV SP,#70H
                                  0x75, 0x08, 0x03,  // MOV COUNT,#3
                                  0x12, 0x00, 0x11,  // LCALL DELAY
                                  0x30, 0x00, 0xFA,  // JNB READY,LOOP
                                  0x80, 0xFE,        // SJMP $
                                  0xD5, 0x08, 0xFD,  // DJNZ COUNT,DELAY
                                  0xD2, 0x00,        // SETB READY
                                  0x22};             // RET
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(code[k], expected[k]) << "at " << k;
  EXPECT_EQ(l.Omf.CodeBegin, 0);
  EXPECT_EQ(l.Omf.CodeEnd, expected.size() - 1);

  // Each module holds its own code and names its listing.
  const TDefModuleInfo* sub = l.Module("SUB");
  EXPECT_EQ(sub->CodeBegin, 0x11);
  EXPECT_EQ(sub->CodeEnd, 0x16);
  EXPECT_EQ(sub->SourceName, "SUB.LST");
  EXPECT_EQ(sub->SourceType, stASM);
  EXPECT_FALSE(sub->LittleEndianData);
  // Line numbers at located addresses.
  ASSERT_GE(sub->Lines.Count(), 13);
  EXPECT_EQ(sub->Lines[10], 0x11);
  EXPECT_EQ(sub->Lines[12], 0x16);
  EXPECT_NE(r.Map.find("LINK/LOCATE RUN COMPLETE.  0 ERROR(S)"), std::string::npos);
}

TEST(L51LinkTest, LibraryModulesOnlyWhenNeeded) {
  auto lib = [](const std::string& name, const std::string& body) { return ObjectOf(body, name); };
  std::vector<omf51::TObjectModule> library{
      lib("UNUSED", "\tPUBLIC NEVER\nP\tSEGMENT CODE\n\tRSEG P\nNEVER:\tRET\n\tEND\n"),
      lib("FIRST", "\tPUBLIC F1\n\tEXTRN CODE(F2)\nP\tSEGMENT CODE\n\tRSEG P\nF1:\tLJMP F2\n\tEND\n"),
      lib("SECOND", "\tPUBLIC F2\nP\tSEGMENT CODE\n\tRSEG P\nF2:\tRET\n\tEND\n"),
      lib("SECOND2", "\tPUBLIC F2\nP\tSEGMENT CODE\n\tRSEG P\nF2:\tNOP\n\tRET\n\tEND\n"),
  };
  l51::TLinkResult r = LinkModules({ObjectOf("\tEXTRN CODE(F1)\n\tCSEG AT 0\n\tLCALL F1\n\tEND\n", "M")}, {library});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  TLoaded l(r.Omf);
  std::vector<std::string> names;
  for (const auto& m : l.Omf.Modules) names.push_back(m->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"M", "FIRST", "SECOND"}));
  // Library modules never name a source: it is not beside the program.
  EXPECT_EQ(l.Module("FIRST")->SourceName, "");
  EXPECT_EQ(l.Module("M")->SourceName, "M.LST");
}

TEST(L51LinkTest, NamesResolveExactlyFirstThenIgnoringCase) {
  // Another assembler module's DELAY satisfies "delay".
  l51::TLinkResult r = LinkModules({
      ObjectOf("\tEXTRN CODE(delay)\n\tCSEG AT 0\n\tLCALL delay\n\tEND\n", "A"),
      ObjectOf("\tPUBLIC DELAY\n\tCSEG AT 10H\nDELAY:\tRET\n\tEND\n", "B"),
  });
  ASSERT_EQ(r.Errors, 0) << r.Map;
  EXPECT_EQ(TLoaded(r.Omf).Cpu->Code[2], 0x10);
  // C's names differ by case: the same spelling wins.
  r = LinkModules({
      ObjectOf("\tEXTRN CODE(Count)\n\tCSEG AT 0\n\tLCALL Count\n\tEND\n", "A"),
      ObjectOf("\tPUBLIC COUNT\n\tCSEG AT 10H\nCOUNT:\tRET\n\tEND\n", "B"),
      ObjectOf("\tPUBLIC Count\n\tCSEG AT 20H\nCount:\tRET\n\tEND\n", "C"),
  });
  ASSERT_EQ(r.Errors, 0) << r.Map;
  EXPECT_EQ(TLoaded(r.Omf).Cpu->Code[2], 0x20);
  // Two publics that differ from "delay" only in case: neither is chosen.
  r = LinkModules({
      ObjectOf("\tEXTRN CODE(delay)\n\tCSEG AT 0\n\tLCALL delay\n\tEND\n", "A"),
      ObjectOf("\tPUBLIC Delay\n\tCSEG AT 10H\nDelay:\tRET\n\tEND\n", "B"),
      ObjectOf("\tPUBLIC DELAY\n\tCSEG AT 20H\nDELAY:\tRET\n\tEND\n", "C"),
  });
  EXPECT_EQ(r.Errors, 1);
  EXPECT_NE(r.Map.find("UNRESOLVED EXTERNAL SYMBOL delay IN MODULE A"), std::string::npos) << r.Map;
}

TEST(L51LinkTest, ErrorsStopTheLink) {
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    const char* message;
  } cases[] = {
      {"unresolved", {"\tEXTRN CODE(GONE)\n\tCSEG AT 0\n\tLJMP GONE\n\tEND\n"}, "UNRESOLVED EXTERNAL SYMBOL GONE"},
      {"duplicate public",
       {"\tPUBLIC TWICE\n\tCSEG AT 0\nTWICE:\tRET\n\tEND\n", "\tPUBLIC TWICE\n\tCSEG AT 10H\nTWICE:\tRET\n\tEND\n"},
       "DUPLICATE PUBLIC SYMBOL TWICE"},
      {"overlapping code", {"\tCSEG AT 0\n\tNOP\n\tEND\n", "\tCSEG AT 0\n\tRET\n\tEND\n"}, "CODE OVERLAP AT 0000H"},
      {"relative jump too far",
       {"\tEXTRN CODE(FAR)\n\tCSEG AT 0\n\tSJMP FAR\n\tEND\n", "\tPUBLIC FAR\n\tCSEG AT 1000H\nFAR:\tRET\n\tEND\n"},
       "RELATIVE JUMP OUT OF RANGE"},
      {"ajmp outside its block",
       {"\tEXTRN CODE(FAR)\n\tCSEG AT 0\n\tAJMP FAR\n\tEND\n", "\tPUBLIC FAR\n\tCSEG AT 1000H\nFAR:\tRET\n\tEND\n"},
       "OUTSIDE ITS 2 KB BLOCK"},
      {"byte too large",
       {"\tEXTRN NUMBER(BIG)\n\tCSEG AT 0\n\tMOV A,#BIG\n\tEND\n", "\tPUBLIC BIG\nBIG\tEQU 1234H\n\tEND\n"},
       "VALUE DOES NOT FIT IN A BYTE"},
      {"data space full", {"D\tSEGMENT DATA\n\tRSEG D\n\tDS 130\n\tEND\n"}, "ADDRESS SPACE OVERFLOW: SPACE DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<omf51::TObjectModule> modules;
    int n = 0;
    for (const std::string& s : c.sources) modules.push_back(ObjectOf(s, "M" + std::to_string(n++)));
    l51::TLinkResult r = LinkModules(modules);
    EXPECT_GE(r.Errors, 1);
    EXPECT_TRUE(r.Omf.empty());
    EXPECT_NE(r.Map.find(c.message), std::string::npos) << r.Map;
    // The map's result line reports the errors, so the build is not OK.
    const std::string result = "LINK/LOCATE RUN COMPLETE.  " + std::to_string(r.Errors) + " ERROR(S)";
    EXPECT_NE(r.Map.find(result), std::string::npos) << r.Map;
  }
}

TEST(L51LinkTest, InternalRamLayout) {
  l51::TLinkResult r =
      LinkModules({ObjectOf("\tUSING 1\n"  // bank 1 (08H-0FH) taken
                            "B1\tSEGMENT BIT\n"
                            "BA\tSEGMENT DATA BITADDRESSABLE\n"
                            "D1\tSEGMENT DATA\n"
                            "I1\tSEGMENT IDATA\n"
                            "?STACK\tSEGMENT IDATA\n"
                            "\tRSEG ?STACK\nSTK:\tDS 16\n"
                            "\tRSEG B1\nBITS:\tDBIT 10\n"  // bits 00H-09H: bytes 20H-21H
                            "\tRSEG BA\nFLAGS:\tDS 1\n"    // next free bit-addressable byte: 22H
                            "\tRSEG D1\nVAR:\tDS 4\n"      // 10H: after the banks
                            "\tRSEG I1\nBUF:\tDS 8\n"      // 14H
                            "\tDSEG AT 30H\nABS:\tDS 2\n"  // taken by an absolute segment
                            "\tCSEG AT 0\n"
                            "\tSETB FLAGS.3\n"  // bit of a relocatable byte: (22H-20H)*8+3
                            "\tEND\n",
                            "M")});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  TLoaded l(r.Omf);
  EXPECT_EQ(l.Symbol("M", "BITS")->Addr, 0x00);
  EXPECT_EQ(l.Symbol("M", "FLAGS")->Addr, 0x22);
  EXPECT_EQ(l.Symbol("M", "VAR")->Addr, 0x10);
  EXPECT_EQ(l.Symbol("M", "BUF")->Addr, 0x14);
  EXPECT_EQ(l.Symbol("M", "ABS")->Addr, 0x30);
  EXPECT_EQ(l.Symbol("M", "STK")->Addr, 0x32);  // the stack above everything else
  EXPECT_EQ(l.Cpu->Code[1], 0x13);
  EXPECT_NE(r.Map.find("\"REG BANK 1\""), std::string::npos);
}

// Segments of one name from several modules are joined in link order;
// segments named by a segment-order record stay together in that order
// even around an absolute segment.
TEST(L51LinkTest, JoinedAndOrderedSegments) {
  omf51::TObjectModule a = ObjectOf("INIT\tSEGMENT CODE\n\tRSEG INIT\n\tMOV A,#1\n\tEND\n", "A");
  omf51::TObjectModule b = ObjectOf("INIT\tSEGMENT CODE\n\tRSEG INIT\n\tMOV B,#2\n\tEND\n", "B");
  omf51::TObjectModule c = ObjectOf(
      "FIRST\tSEGMENT CODE\nLAST\tSEGMENT CODE\n\tRSEG LAST\n\tRET\n\tRSEG FIRST\n\tNOP\n\tCSEG AT 2\n\tNOP\n\tEND\n",
      "C");
  c.SegmentOrder = {"FIRST", "INIT", "LAST"};
  l51::TLinkResult r = LinkModules({a, b, c});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  TLoaded l(r.Omf);
  // 0000-0001 free, 0002 absolute: the block of 1+2+3+1 bytes starts at 3.
  EXPECT_EQ(l.Cpu->Code[0], 0x00);
  const std::vector<int> expected{0x00, 0x74, 0x01, 0x75, 0xF0, 0x02, 0x22};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(l.Cpu->Code[3 + k], expected[k]) << k;
  EXPECT_EQ(l.Cpu->Code[2], 0x00);
}

// A C module's translator id travels into the absolute file, where the
// reader turns it into the module's byte order; its functions keep their
// code between their scope records.
TEST(L51LinkTest, CModulesKeepTheirByteOrderAndScopes) {
  omf51::TObjectModule m;
  m.Name = "MAIN";
  m.Translator = omf51::trn::C51;
  m.SourceName = "main.c";
  m.Segments.push_back({1, omf51::SpaceCode, omf51::RelUnit, 0, 4, "?PR?main"});
  m.Segments.push_back({2, omf51::SpaceData, omf51::RelUnit, 0, 2, "?DT?main"});
  m.Publics.push_back({1, omf51::SpaceCode, 0, omf51::dtype::Label, "_main"});
  m.Body.push_back(omf51::TBodyItem::MakeScope(omf51::BlkBeginModule, "MAIN"));
  m.Body.push_back(omf51::TBodyItem::MakeSymbols(omf51::DefLocals, {{2, omf51::SpaceData, 0, omf51::dtype::Int, "n"}}));
  m.Body.push_back(omf51::TBodyItem::MakeScope(omf51::BlkBeginProc, "main"));
  m.Body.push_back(omf51::TBodyItem::MakeScopeSymbols({{2, omf51::SpaceData, 1, omf51::dtype::Char, "c"}}));
  m.Body.push_back(omf51::TBodyItem::MakeContent(1, 0, std::string("\x75\x08\x01\x22", 4),
                                                 {{1, omf51::RefByte, omf51::IdSegment, 2, 0}}));
  m.Body.push_back(omf51::TBodyItem::MakeScope(omf51::BlkEndProc, "main"));
  m.Body.push_back(omf51::TBodyItem::MakeLines({{1, 0, 5}, {1, 3, 6}}));
  m.Body.push_back(omf51::TBodyItem::MakeScope(omf51::BlkEndModule, "MAIN"));
  // Through the writer and the reader, as the linker gets it from a file.
  omf51::TObjectFile file = omf51::ReadObjectFile(omf51::WriteObjectModule(m));
  l51::TLinkResult r = LinkModules({file.Modules[0]});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  TLoaded l(r.Omf);
  const TDefModuleInfo* main = l.Module("MAIN");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->LittleEndianData);
  EXPECT_EQ(main->SourceType, stC);
  ASSERT_EQ(main->Funcs.size(), 1u);
  EXPECT_EQ(main->Funcs[0]->Name, "main");
  EXPECT_EQ(main->Funcs[0]->CodeBegin, 0);
  EXPECT_EQ(main->Funcs[0]->CodeEnd, 3);
  ASSERT_EQ(main->Funcs[0]->Symbols.size(), 1u);
  EXPECT_EQ(main->Funcs[0]->Symbols[0].Addr, 0x09);
  EXPECT_EQ(main->Funcs[0]->Symbols[0].Type, 2);
  EXPECT_EQ(TOmf::FindSymbol(main->Symbols, "n")->Addr, 0x08);
  EXPECT_EQ(TOmf::FindSymbol(main->Symbols, "_main")->Addr, 0x00);  // publics written by the linker
  EXPECT_EQ(l.Cpu->Code[1], 0x08);
  EXPECT_EQ(main->LineAddress(6), 3);
}

// The listing of a relocatable module shows located addresses after the
// link, so the debug window maps its lines to the right code.
TEST(L51LinkTest, ListingAddressesMoveWithTheSegment) {
  a51::TAsmOptions options;
  options.Debug = true;
  options.ListingName = "R.LST";
  options.Invocation = "A51";
  const std::string source =
      "\tCSEG AT 0\n\tLJMP GO\nP\tSEGMENT CODE\n\tRSEG P\nGO:\tMOV A,#1\n\tDB 'ABCDEFGHIJ'\n\tSJMP GO\n\tEND\n";
  a51::TAsmResult ar = a51::Assemble(SourceOf(source, "R.ASM"), "R", options);
  ASSERT_EQ(ar.Errors, 0);
  l51::TLinkResult r = LinkModules({*ar.Object});
  ASSERT_EQ(r.Errors, 0) << r.Map;
  ASSERT_EQ(r.ListingFixes.size(), 1u);
  EXPECT_EQ(r.ListingFixes[0].ListingName, "R.LST");
  const std::string fixed = l51::FixListingAddresses(ar.Listing, r.ListingFixes[0].Addresses);
  std::vector<std::string> lines;
  TLongIntList addresses;
  omf::ParseListing(fixed, lines, addresses);
  EXPECT_EQ(lines, a51::SplitSourceLines(source));
  std::vector<int32_t> expected{-1, 0x0000, -1, -1, 0x0003, 0x0005, 0x000F, -1};
  ASSERT_EQ(addresses.Count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(addresses[i], expected[static_cast<size_t>(i)]) << i;
  EXPECT_NE(fixed.find("\r\n000A 464748494A\r\n"), std::string::npos) << fixed;  // continuation moved too
  // Everything but the address columns is unchanged.
  EXPECT_EQ(fixed.size(), ar.Listing.size());
}

}  // namespace
}  // namespace wb51::test
