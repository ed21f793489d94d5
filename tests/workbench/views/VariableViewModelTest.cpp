// The variable window's and the breakpoint browser's models without a
// display: the watch list with its refresh at the PC, and the grid rows of
// breakpoints with module and line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "objcode/Omf.h"
#include "support/RecordingTarget.h"
#include "views/BreakpointGridModel.h"
#include "views/VariableViewModel.h"

namespace wb51 {
namespace {

TDefModuleInfo& AddModule(TOmf& omf, const std::string& name, uint16_t begin, uint16_t end) {
  omf.Modules.push_back(std::make_unique<TDefModuleInfo>());
  TDefModuleInfo& m = *omf.Modules.back();
  m.Name = name;
  m.CodeBegin = begin;
  m.CodeEnd = end;
  return m;
}

TDefSymbolInfo Symbol(const std::string& name, uint8_t region, uint16_t addr, uint8_t type) {
  TDefSymbolInfo s;
  s.Name = name;
  s.Region = region;
  s.Addr = addr;
  s.Type = type;
  return s;
}

TEST(VariableViewModelTest, WatchListRefreshedAtThePc) {
  auto cpu = std::make_unique<TCPU>();
  TOmf omf;
  TDefModuleInfo& m = AddModule(omf, "M", 0x0100, 0x01FF);
  m.Symbols = {Symbol("count", 2, 0x30, 4)};
  m.Funcs.push_back(std::make_unique<TDefBlockInfo>());
  m.Funcs.back()->CodeBegin = 0x0180;
  m.Funcs.back()->CodeEnd = 0x018F;
  m.Funcs.back()->Symbols = {Symbol("count", 2, 0x40, 3)};
  test::TRecordingTarget reader;
  reader.Open = false;
  TVariableViewModel model(omf, *cpu, reader);
  cpu->PC = 0x0100;
  cpu->IRam[0x30] = 0xFF;
  cpu->IRam[0x31] = 0xFE;
  cpu->IRam[0x40] = 0x07;

  model.Add("count");
  model.Add("xx");
  model.Add("");
  model.Add("count");  // duplicates are kept
  EXPECT_EQ(model.Refresh(), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(model.Lines(), (std::vector<std::string>{"count: data, Int::-2, FFFEH", "xx: not definition",
                                                     ": not definition", "count: data, Int::-2, FFFEH"}));
  EXPECT_EQ(reader.Calls.size(), 0u);    // closed: the image is the target
  EXPECT_TRUE(model.Refresh().empty());  // nothing changed

  // A step into the function: the local hides the global.
  cpu->PC = 0x0185;
  EXPECT_EQ(model.Refresh(), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(model.Lines()[0], "count: data, Byte::7, 07H");

  EXPECT_TRUE(model.Delete(1));
  EXPECT_FALSE(model.Delete(3));
  model.Refresh();
  EXPECT_EQ(model.Lines().size(), 3u);
  EXPECT_EQ(model.Lines()[1], ": not definition");
  model.ShowAddress = true;
  model.Refresh();
  EXPECT_EQ(model.Lines()[0], "count: data, Addr(0040), Byte::7, 07H");
  model.Clear();
  EXPECT_TRUE(model.Refresh().empty());
  EXPECT_TRUE(model.Lines().empty());

  // Open: the value is read first.
  reader.Open = true;
  model.Add("count");
  model.Refresh();
  EXPECT_EQ(reader.Calls.size(), 1u);
}

TEST(BreakpointGridModelTest, ModuleAndLineOfEachAddress) {
  TOmf omf;
  TDefModuleInfo& a = AddModule(omf, "MAIN", 0x0100, 0x010F);
  a.Lines.Add(0x0100);
  a.Lines.Add(-1);
  a.Lines.Add(0x0105);
  TDefModuleInfo& b = AddModule(omf, "UTIL", 0x0200, 0x020F);
  b.Lines.Add(0x0200);
  b.Lines.Add(0x0105);  // also starts a line here, later in module order
  TLongIntList points;
  EXPECT_EQ(BreakpointRows(points, omf), std::vector<TBreakpointRow>{{}});  // header and one empty row
  points.Add(0x0105);
  points.Add(0x0200);
  points.Add(0x0103);   // inside no line: empty module, line 0
  points.Add(0x0105);   // listed twice
  points.Add(0x10200);  // shown as entered, looked up by its low 16 bits
  EXPECT_EQ(BreakpointRows(points, omf), (std::vector<TBreakpointRow>{{"MAIN", "0105", "3"},
                                                                      {"UTIL", "0200", "1"},
                                                                      {"", "0103", "0"},
                                                                      {"MAIN", "0105", "3"},
                                                                      {"UTIL", "10200", "1"}}));
}

}  // namespace
}  // namespace wb51
