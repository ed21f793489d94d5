#pragma once
// Helpers of the tool-chain tests: assembling a text in-process, linking
// objects in-process, scratch directories and the external reference
// assemblers and simulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "a51/Assembler.h"
#include "a51/SourceText.h"
#include "l51/Linker.h"
#include "omf51/ObjectModule.h"
#include "support/ExternalPrograms.h"

namespace wb51::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end.
class TScratchDir {
 public:
  explicit TScratchDir(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Path = fs::temp_directory_path() / ("wb51-tc-" + tag + "-" + std::to_string(::getpid()) + "-" +
                                        (info ? std::string(info->name()) : std::string("x")));
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  ~TScratchDir() { fs::remove_all(Path); }
  fs::path File(const std::string& name) const { return Path / name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path Path;
};

// The source text of a string, as if read from name.
inline a51::TSourceText SourceOf(const std::string& text, const std::string& name = "T.ASM") {
  a51::TSourceText src;
  src.Files.push_back({name, fs::path(name)});
  int n = 0;
  for (std::string& line : a51::SplitSourceLines(text)) {
    a51::TSourceLine l;
    l.Text = std::move(line);
    l.Line = l.MainLine = ++n;
    src.Lines.push_back(std::move(l));
  }
  return src;
}

inline a51::TAsmResult AssembleText(const std::string& text, a51::TAsmOptions options = {}) {
  if (options.ListingName.empty()) options.ListingName = "T.LST";
  options.Invocation = "A51 T.ASM";
  return a51::Assemble(SourceOf(text), "T", options);
}

// Every diagnostic of a result, as "line: text" (line 0: after the last line).
inline std::vector<std::string> Diagnostics(const a51::TAsmResult& r) {
  std::vector<std::string> out;
  for (size_t i = 0; i < r.Lines.size(); ++i)
    for (const a51::TDiagnostic& d : r.Lines[i].Diagnostics) out.push_back(std::to_string(i + 1) + ": " + d.Text);
  for (const a51::TDiagnostic& d : r.EndDiagnostics) out.push_back("0: " + d.Text);
  return out;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The absolute code bytes of a module without relocatable segments:
// address -> byte, from the object's content records.
inline std::vector<int> AbsoluteImage(const omf51::TObjectModule& m) {
  std::vector<int> image(0x10000, -1);
  for (const omf51::TBodyItem& item : m.Body)
    if (item.Kind == omf51::TBodyItem::Content && item.SegId == 0)
      for (size_t k = 0; k < item.Bytes.size(); ++k)
        image[(item.Offset + k) & 0xFFFF] = static_cast<uint8_t>(item.Bytes[k]);
  return image;
}

// Links modules in-process (each module one object "file").
inline l51::TLinkResult LinkModules(const std::vector<omf51::TObjectModule>& modules,
                                    const std::vector<std::vector<omf51::TObjectModule>>& libraries = {},
                                    l51::TLinkOptions options = {}) {
  std::vector<l51::TInputFile> inputs;
  for (const omf51::TObjectModule& m : modules) {
    l51::TInputFile f;
    f.Name = m.Name + ".o";
    f.Content.Modules.push_back(m);
    inputs.push_back(std::move(f));
  }
  for (size_t k = 0; k < libraries.size(); ++k) {
    l51::TInputFile f;
    f.Name = "LIB" + std::to_string(k) + ".LIB";
    f.Library = true;
    f.Content.Modules = libraries[k];
    inputs.push_back(std::move(f));
  }
  if (options.OutputName.empty()) options.OutputName = "X.OMF";
  options.RamSize = 256;
  return l51::Link(std::move(inputs), options, nullptr, [](const std::string&) { return true; });
}

// The assembled object of a text; fails the test when it has errors.
inline omf51::TObjectModule ObjectOf(const std::string& text, const std::string& name = "T") {
  a51::TAsmOptions options;
  options.Debug = true;
  options.ListingName = name + ".LST";
  options.Invocation = "A51";
  a51::TAsmResult r = a51::Assemble(SourceOf(text, name + ".ASM"), name, options);
  EXPECT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  return r.Object ? *r.Object : omf51::TObjectModule{};
}

inline std::string ToolPath(const std::string& tool) { return std::string(WB51_TOOLCHAIN_DIR) + "/" + tool; }

}  // namespace wb51::test
