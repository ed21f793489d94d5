// The OMF-51 record walk, each rule on a minimal object built with TOmfWriter.
#include <cstring>

#include "ObjcodeFixture.h"

namespace wb51::test {
namespace {

using OmfReaderTest = ObjcodeTest;

// Modules without a source record (stNone) need no source file.
TEST_F(OmfReaderTest, ContentGoesToImageEmulatorAndRanges) {
  TOmfWriter w;
  w.BeginModule("M").Content(0x0200, {1, 2, 3}).Content(0x0100, {9}, /*segment*/ 0x42).ModuleEnd();
  // The second record carries segment id 42H yet is still loaded as code.
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0x0200], 1);
  EXPECT_EQ(cpu_.Code[0x0202], 3);
  EXPECT_EQ(cpu_.Code[0x0100], 9);  // a segment id other than code still lands in code memory
  // Ranges are recorded in record order, not address order. The module and file ranges take the
  // lowest begin and highest end over both records: 0100H-0202H.
  EXPECT_EQ(writer_.CodeRanges, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0200, 3}, {0x0100, 1}}));
  EXPECT_EQ(omf_.CodeBegin, 0x0100);
  EXPECT_EQ(omf_.CodeEnd, 0x0202);
  EXPECT_EQ(Module(0).CodeBegin, 0x0100);
  EXPECT_EQ(Module(0).CodeEnd, 0x0202);
  EXPECT_EQ(cpu_.PC, 0x0100);  // LoadFile puts the PC at the start of the loaded code
}

// A content record without bytes loads nothing but still widens the code
// ranges to A..A-1, so its address becomes the program's start.
TEST_F(OmfReaderTest, EmptyContentRecordWidensTheRanges) {
  // Filling the image with EEH makes any byte written by the empty record visible.
  std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
  TOmfWriter w;
  w.BeginModule("M").Content(0x0200, {}).ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  // With no bytes the end is address plus length minus one, 0200H+0-1=01FFH, so the range is
  // inverted but its begin still moves to 0200H.
  EXPECT_EQ(omf_.CodeBegin, 0x0200);
  EXPECT_EQ(omf_.CodeEnd, 0x01FF);
  EXPECT_EQ(Module(0).CodeBegin, 0x0200);
  EXPECT_EQ(cpu_.PC, 0x0200);
  EXPECT_TRUE(writer_.CodeRanges.empty());
  EXPECT_EQ(cpu_.Code[0x0200], 0xEE);
}

TEST_F(OmfReaderTest, ContentWrapsAtTopOfMemory) {
  // Four bytes from FFFEH wrap the 16-bit address, so the image receives FFFEH, FFFFH, 0000H and
  // 0001H.
  std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
  TOmfWriter w;
  w.Content(0xFFFE, {1, 2, 3, 4}).ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0xFFFE], 1);
  EXPECT_EQ(cpu_.Code[0xFFFF], 2);
  EXPECT_EQ(cpu_.Code[0x0000], 3);
  EXPECT_EQ(cpu_.Code[0x0001], 4);
  EXPECT_EQ(cpu_.Code[0x0002], 0xEE);
  // The writer gets two calls of two bytes each, split where the address wraps to zero.
  EXPECT_EQ(writer_.CodeRanges, (std::vector<std::pair<uint16_t, uint16_t>>{{0xFFFE, 2}, {0x0000, 2}}));
  // 16-bit arithmetic: the last address (0001H) is below the first.
  EXPECT_EQ(omf_.CodeBegin, 0xFFFE);
  EXPECT_EQ(omf_.CodeEnd, 0x0001);
}

// Content widens every scope open at that moment: always the module, the function between
// BeginProc and EndProc, and the block selected by the current depth. So f reaches 0140H, and the
// first block reaches 0130H from content read after the nested block ended.
TEST_F(OmfReaderTest, ScopesWidenOpenModuleFunctionAndBlock) {
  TOmfWriter w;
  w.ModuleHeader("PROG")
      .BeginModule("M")
      .Content(0x0010, {0})  // module only
      .BeginProc("f")
      .Content(0x0100, {0, 0})
      .BeginDo()
      .Content(0x0110, {0})
      .BeginDo()
      .Content(0x0120, {0})
      .EndDo()  // back to depth 0: Blocks[0]
      .Content(0x0130, {0})
      .EndDo()  // depth -1: no block
      .Content(0x0140, {0})
      .EndProc("f")
      .Content(0x0150, {0})  // module only again
      .BeginProc("g")
      .EndProc("g")
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(omf_.ModuleName, "PROG");
  ASSERT_EQ(omf_.Modules.size(), 1u);
  const TDefModuleInfo& m = Module(0);
  EXPECT_EQ(m.Name, "M");
  EXPECT_EQ(m.CodeBegin, 0x0010);
  // The begin 0010H comes from content read before any function opened; the end 0150H comes from
  // content read after f closed.
  EXPECT_EQ(m.CodeEnd, 0x0150);
  ASSERT_EQ(m.Funcs.size(), 2u);
  const TDefBlockInfo& f = *m.Funcs[0];
  EXPECT_EQ(f.Name, "f");
  EXPECT_EQ(f.CodeBegin, 0x0100);
  EXPECT_EQ(f.CodeEnd, 0x0140);
  ASSERT_EQ(f.Blocks.size(), 2u);
  EXPECT_EQ(f.Blocks[0]->CodeBegin, 0x0110);
  EXPECT_EQ(f.Blocks[0]->CodeEnd, 0x0130);
  // The nested block was open only while 0120H was read.
  EXPECT_EQ(f.Blocks[1]->CodeBegin, 0x0120);
  EXPECT_EQ(f.Blocks[1]->CodeEnd, 0x0120);
  EXPECT_TRUE(f.Blocks[0]->Name.empty());
  EXPECT_EQ(m.Funcs[1]->Name, "g");
  EXPECT_EQ(m.Funcs[1]->CodeBegin, 0xFFFF);  // received no code
  EXPECT_EQ(m.Funcs[1]->CodeEnd, 0);
}

// Blocks is one flat list indexed by depth: after two sibling blocks and a
// nested one, ending the nested block returns to the first block of depth 0,
// not to its real parent.
TEST_F(OmfReaderTest, EndDoBlockReturnsToBlockAtDepthIndex) {
  TOmfWriter w;
  w.BeginModule("M")
      .BeginProc("f")
      .BeginDo()  // A, depth 0
      .EndDo()
      .BeginDo()  // B, depth 0
      .BeginDo()  // C, depth 1
      .EndDo()    // depth 0: Blocks[0] = A
      .Content(0x0300, {0})
      .ExtSymbols({{0, 2, 0x20, 3, "inA"}})
      .ModuleEnd();
  // After C ends, the depth returns to 0 and selects A, not B, so the content at 0300H and the
  // external symbol land in A.
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const TDefBlockInfo& f = *Module(0).Funcs[0];
  ASSERT_EQ(f.Blocks.size(), 3u);
  EXPECT_EQ(f.Blocks[0]->CodeBegin, 0x0300);
  ASSERT_EQ(f.Blocks[0]->Symbols.size(), 1u);
  EXPECT_EQ(f.Blocks[0]->Symbols[0].Name, "inA");
  // B never regains focus, so it keeps the empty begin FFFFH and no symbols.
  EXPECT_EQ(f.Blocks[1]->CodeBegin, 0xFFFF);
  EXPECT_TRUE(f.Blocks[1]->Symbols.empty());
}

TEST_F(OmfReaderTest, SymbolsGoToTheScopeOfTheirRecord) {
  // Each call yields a one-entry list with identical fields and only the name changed, so the
  // tests below can tell where each record went.
  auto s = [](const char* name) { return std::vector<TOmfSymbol>{{0x40, 2, 0x30, 3, name}}; };
  TOmfWriter w;
  w.Symbols(s("pub0"), 1)
      .ExtSymbols(s("ext0"))
      .BeginModule("M")
      .Symbols(s("modPub"), 1)
      .Symbols(s("modLocal"), 0)
      .Symbols(s("segment"), 2)  // segment symbols are ignored
      .ExtSymbols(s("modExt"))
      .BeginProc("f")
      .Symbols(s("inFuncLocal"), 0)  // 12H symbols always go to the module
      .ExtSymbols(s("funcExt"))
      .BeginDo()
      .ExtSymbols(s("blockExt"))
      .Symbols(s("inBlockPub"), 1)
      .EndDo()
      .ExtSymbols(s("funcExt2"))
      .EndProc()
      .ExtSymbols(s("modExt2"))
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  auto names = [](const TSymbolList& l) {
    std::vector<std::string> n;
    for (const auto& x : l) n.push_back(x.Name);
    return n;
  };
  using V = std::vector<std::string>;
  // Only records read before any module opened reach the file-level list.
  EXPECT_EQ(names(omf_.Symbols), (V{"pub0", "ext0"}));
  const TDefModuleInfo& m = Module(0);
  // Symbols records land in the module whatever function or block is open, and segment-kind ones
  // are dropped. That is why inFuncLocal and inBlockPub appear here.
  EXPECT_EQ(names(m.Symbols), (V{"modPub", "modLocal", "modExt", "inFuncLocal", "inBlockPub", "modExt2"}));
  // External-symbol records follow the innermost open scope. funcExt2 shows that EndDo makes the
  // function innermost again, and modExt2 shows that EndProc returns to the module.
  EXPECT_EQ(names(m.Funcs[0]->Symbols), (V{"funcExt", "funcExt2"}));
  EXPECT_EQ(names(m.Funcs[0]->Blocks[0]->Symbols), (V{"blockExt"}));
}

TEST_F(OmfReaderTest, SymbolFieldsAndLongNames) {
  TOmfWriter w;
  // Marks at index 31 and index 32 show exactly where a long name is cut.
  std::string name40(40, 'n');
  name40[31] = 'L';
  name40[32] = 'X';
  w.BeginModule("M")
      .Symbols({{0x05, 4, 0x1234, 11, "a"}, {0xA0, 1, 0xFFFE, 6, name40}, {0, 0, 0, 0, ""}, {0, 5, 7, 9, "c"}})
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const TSymbolList& s = Module(0).Symbols;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].Attrib, 0x05);
  EXPECT_EQ(s[0].Region, 4);
  EXPECT_EQ(s[0].Addr, 0x1234);
  EXPECT_EQ(s[0].Type, 11);
  // Names keep 32 characters: the 'L' at index 31 survives and the 'X' at index 32 is dropped.
  EXPECT_EQ(s[1].Name, name40.substr(0, 32));
  EXPECT_EQ(s[1].Name.back(), 'L');
  EXPECT_EQ(s[1].Addr, 0xFFFE);
  EXPECT_EQ(s[2].Name, "");
  EXPECT_EQ(s[3].Name, "c");  // entries after a 40-character name are read from the right place
  EXPECT_EQ(s[3].Region, 5);
}

TEST_F(OmfReaderTest, LineNumbersWithGapsAndOverwrites) {
  TOmfWriter w;
  w.Lines({{0x0050, 1}})  // no module open: lost
      .BeginModule("M")
      .Content(0x0100, std::vector<uint8_t>(0x40, 0))
      .Lines({{0x0100, 3}, {0x0110, 7}})
      .Lines({{0x0120, 5}, {0x0130, 0}, {0x0118, 7}})  // line 0 is skipped; line 7 is overwritten
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(LinesOf(Module(0)), (std::vector<int32_t>{-1, -1, 0x0100, -1, 0x0120, -1, 0x0118}));
  // LineAddrs keeps only lines that have an address, in line order, with the overwritten 0110H
  // gone.
  EXPECT_EQ(omf_.LineAddrs.Items(), (std::vector<int32_t>{0x0100, 0x0120, 0x0118}));
}

// EndModule closes a module only when its source type is C. ASM and stNone modules stay open, so
// content and symbols read after their end record are still credited to them.
TEST_F(OmfReaderTest, EndModuleClosesOnlyCModules) {
  WriteFile("c.c", "x\n");
  WriteFile("a.lst", "");
  TOmfWriter w;
  w.BeginModule("CMOD")
      .SourceName("c.c")
      .EndModule()
      .Content(0x0300, {0})  // no module open any more
      .Symbols({{0, 2, 1, 3, "glob"}})
      .BeginModule("AMOD")
      .SourceName("a.lst")
      .EndModule()
      .Content(0x0400, {0, 0})  // still attributed to the assembler module
      .Symbols({{0, 2, 1, 3, "asmSym"}})
      .BeginModule("NONE")
      .EndModule()
      .Content(0x0500, {0})
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  ASSERT_EQ(omf_.Modules.size(), 3u);
  EXPECT_EQ(Module(0).SourceType, stC);
  // CMOD closed before any content arrived, so it keeps the empty begin FFFFH.
  EXPECT_EQ(Module(0).CodeBegin, 0xFFFF);
  EXPECT_EQ(Module(1).SourceType, stASM);
  EXPECT_EQ(Module(1).CodeBegin, 0x0400);
  EXPECT_EQ(Module(1).CodeEnd, 0x0401);
  ASSERT_EQ(Module(1).Symbols.size(), 1u);
  // glob arrives while no module is open, so it goes to the file list; asmSym goes to AMOD
  // instead.
  ASSERT_EQ(omf_.Symbols.size(), 1u);
  EXPECT_EQ(omf_.Symbols[0].Name, "glob");
  EXPECT_EQ(Module(2).CodeBegin, 0x0500);  // stNone modules stay open as well
  // The file range still includes 0300H, read while no module was open.
  EXPECT_EQ(omf_.CodeBegin, 0x0300);
  EXPECT_EQ(omf_.CodeEnd, 0x0500);
}

// Only text after the last dot counts, in either case. "c" gives stC and "lst" gives stASM, so a
// ".c" inside a directory name or before another suffix does not.
TEST_F(OmfReaderTest, SourceNameDecidesSourceType) {
  struct Case {
    const char* name;
    TSourceType type;
  } cases[] = {{"MAIN.C", stC},   {"main.c", stC},     {"sub\\X.LST", stASM}, {"x.lst", stASM},
               {"x.asm", stNone}, {"x.c.bak", stNone}, {"noext", stNone},     {"dir.c\\file", stNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOmf omf;
    omf.Cpu = &cpu_;
    TOmfWriter w;
    // The source-name record before BeginModule has no module to attach to; only the one inside M
    // decides the type.
    w.SourceName("ignored.c").BeginModule("M").SourceName(c.name).ModuleEnd();
    // The records are walked directly, without LoadFile, so none of these source files has to
    // exist.
    omf.ReadOmfRecords(w.Data().data(), w.Data().size());
    ASSERT_EQ(omf.Modules.size(), 1u);
    EXPECT_EQ(omf.Modules[0]->SourceName, c.name);
    EXPECT_EQ(omf.Modules[0]->SourceType, c.type);
  }
}

// Byte 0 of the source-name record repeats the module's translator id; C
// modules from the bundled compiler keep their data least significant byte
// first. Every other id (and a module without the record) reads most
// significant byte first.
TEST_F(OmfReaderTest, TranslatorIdInSourceNameGivesByteOrder) {
  struct Case {
    uint8_t id;
    bool little;
  } cases[] = {{translator::C51, true}, {translator::A51, false}, {0x00, false}, {translator::L51, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TOmf omf;
    omf.Cpu = &cpu_;
    TOmfWriter w;
    // A raw source-name record: a translator id, two zero bytes, then the name string.
    w.BeginModule("A").Record(0x24, TOmfWriter::Cat({{c.id, 0, 0}, TOmfWriter::Str("a.c")}));
    w.BeginModule("B").SourceName("b.c").ModuleEnd();
    omf.ReadOmfRecords(w.Data().data(), w.Data().size());
    ASSERT_EQ(omf.Modules.size(), 2u);
    EXPECT_EQ(omf.Modules[0]->LittleEndianData, c.little);
    // B, built with the writer's own SourceName, reads most significant byte first in every case.
    // The flag therefore belongs to each module and does not carry over from A.
    EXPECT_FALSE(omf.Modules[1]->LittleEndianData);
    // Clear resets the byte-order flag along with the rest of the module.
    omf.Modules[0]->Clear();
    EXPECT_FALSE(omf.Modules[0]->LittleEndianData);
  }
}

// The module-end record stops the walk, so module AFTER is never created and its byte never
// reaches 0200H.
TEST_F(OmfReaderTest, NothingAfterModuleEndIsRead) {
  TOmfWriter w;
  w.BeginModule("M").Content(0x0100, {7}).ModuleEnd().BeginModule("AFTER").Content(0x0200, {8});
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(omf_.Modules.size(), 1u);
  EXPECT_EQ(omf_.CodeEnd, 0x0100);
  EXPECT_NE(cpu_.Code[0x0200], 8);
}

TEST_F(OmfReaderTest, FileWithoutModuleEndIsWalkedToTheEnd) {
  TOmfWriter w;
  // Records of types 20H and 7FH are passed over. With no module-end record the walk runs to the
  // end of the data, so the last byte still loads and sets the end to 0200H.
  w.BeginModule("M").Content(0x0100, {7}).Record(0x20, {1, 2}).Record(0x7F, {}).Content(0x0200, {8});
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0x0200], 8);
  EXPECT_EQ(omf_.CodeEnd, 0x0200);
}

// Malformed objects end or skip cleanly; what came before stays.
TEST_F(OmfReaderTest, MalformedRecordsEndOrSkipCleanly) {
  // Each tail follows a valid module M with one symbol. moduleSymbols counts the symbols left
  // afterwards: 2 where a complete first entry precedes the cut one.
  struct Case {
    const char* what;
    TOmfWriter::Bytes tail;
    size_t moduleSymbols;
  } cases[] = {
      {"record running past the end of the file", {0x12, 0x40, 0x00, 0x01, 0, 2}, 1},
      {"header cut off", {0x06, 0x10}, 1},
      {"single type byte", {0x06}, 1},
      {"zero length record", {0x12, 0x00, 0x00}, 1},
      {"content record too short", {0x06, 0x02, 0x00, 0x00, 0x00}, 1},
      {"symbol entry past its record", TOmfWriter().Record(0x12, {1, 0, 2, 1, 0, 3, 9, 'a', 'b'}).Data(), 1},
      {"second symbol entry cut", TOmfWriter().Record(0x12, {1, 0, 2, 1, 0, 3, 1, 'a', 0, 2, 1}).Data(), 2},
      {"scope name past its record", TOmfWriter().Record(0x10, {0, 5, 'a'}).Data(), 1},
      {"scope record without block type", TOmfWriter().Record(0x10, {}).Data(), 1},
      {"source name past its record", TOmfWriter().Record(0x24, {0, 0, 0, 4, 'a'}).Data(), 1},
      {"line record with partial entry", TOmfWriter().Record(0x12, {3, 0, 0, 1, 5}).Data(), 1},
      {"unknown block and definition types", TOmfWriter().Scope(9, "x").Record(0x12, {7, 1, 2}).Data(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOmfWriter w;
    // The prefix must survive every tail unchanged.
    w.BeginModule("M").Symbols({{0, 2, 1, 3, "first"}}).Raw(c.tail);
    ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
    ASSERT_EQ(omf_.Modules.size(), 1u);
    EXPECT_EQ(Module(0).Name, "M");
    EXPECT_EQ(Module(0).Symbols.size(), c.moduleSymbols);
    // No malformed tail may set a source type on M.
    EXPECT_EQ(Module(0).SourceType, stNone);
  }
}

TEST_F(OmfReaderTest, ScopeRecordsWithoutOpenScopesAreHarmless) {
  TOmfWriter w;
  // With no module open, no function is created. The external symbol g then falls to the
  // file-level list, and the stray EndDo, EndProc and EndModule records do nothing.
  w.BeginProc("orphan")  // no module: no function is opened
      .ExtSymbols({{0, 2, 1, 3, "g"}})
      .BeginDo()
      .EndDo()
      .EndDo()
      .EndProc()
      .EndModule()
      .Content(0x0100, {1})
      .BeginModule("M")
      .BeginProc("f")
      .EndDo()  // depth below -1
      .EndDo()
      .BeginDo()
      .Content(0x0200, {1})
      .EndDo()
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  // g is the only file-level symbol. The content at 0100H, read with no module open, creates no
  // module either.
  ASSERT_EQ(omf_.Symbols.size(), 1u);
  ASSERT_EQ(omf_.Modules.size(), 1u);
  ASSERT_EQ(Module(0).Funcs.size(), 1u);
  // Two extra EndDo records push the depth below -1, yet the following BeginDo still creates the
  // first block and the content at 0200H reaches it.
  ASSERT_EQ(Module(0).Funcs[0]->Blocks.size(), 1u);
  EXPECT_EQ(Module(0).Funcs[0]->Blocks[0]->CodeBegin, 0x0200);
}

TEST_F(OmfReaderTest, UnreadableFileFailsWithoutChanges) {
  // A distinct PC value shows that a failed load leaves the CPU untouched.
  cpu_.PC = 0x1234;
  EXPECT_EQ(omf_.LoadFile(PathOf("missing.omf")).Outcome, TLoadOutcome::CannotOpen);
  EXPECT_EQ(cpu_.PC, 0x1234);
  // The model still records the name it tried to open.
  EXPECT_EQ(omf_.FileName, PathOf("missing.omf"));
  EXPECT_TRUE(omf_.Modules.empty());
  EXPECT_TRUE(host_.Messages.empty());
  // A directory with an object-file name must fail the same way, with a reason text and no host
  // message.
  std::filesystem::create_directory(dir_ / "dir.omf");
  const TLoadResult result = omf_.LoadFile(PathOf("dir.omf"));
  EXPECT_EQ(result.Outcome, TLoadOutcome::CannotOpen);
  EXPECT_EQ(result.Reason, "it is a directory");
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(OmfReaderTest, LoadFileEmptiesPreviousTreeAndCallsBeforeClear) {
  TOmfWriter w;
  w.BeginModule("M").Content(0x0100, {1}).Lines({{0x0100, 1}}).ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  int calls = 0;
  size_t modulesSeen = 0;
  // The callback reads the tree size to prove it runs while the old tree is still in place.
  omf_.BeforeClear = [&] {
    ++calls;
    modulesSeen = omf_.Modules.size();
  };
  TOmfWriter w2;
  w2.BeginModule("N").Content(0x0300, {1}).ModuleEnd();
  ASSERT_EQ(LoadOmf(w2, "second.obj"), TLoadOutcome::Loaded);
  // BeforeClear runs exactly once per load, seeing the previous tree's one module before it is
  // emptied.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(modulesSeen, 1u);
  ASSERT_EQ(omf_.Modules.size(), 1u);
  EXPECT_EQ(Module(0).Name, "N");
  EXPECT_EQ(omf_.CodeBegin, 0x0300);
  // The line table from the first load is gone because the second object has no line records.
  EXPECT_EQ(omf_.LineAddrs.Count(), 0);
  // Clearing the tree does not wipe code memory, so bytes from the earlier load stay in the image.
  EXPECT_EQ(cpu_.Code[0x0100], 1);  // the image keeps bytes outside the new ranges
}

}  // namespace
}  // namespace wb51::test
