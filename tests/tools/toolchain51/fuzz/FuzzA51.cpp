// Fuzz target: any bytes as an assembler source. Assembling must end with
// a listing and either errors or an object module; the object must read
// back and link (with errors at most), never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "a51/Assembler.h"
#include "l51/Linker.h"

using namespace wb51;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  a51::TSourceText text;
  text.Files.push_back({"F.ASM", "F.ASM"});
  int n = 0;
  for (std::string& line : a51::SplitSourceLines(bytes)) {
    a51::TSourceLine l;
    l.Text = std::move(line);
    l.Line = l.MainLine = ++n;
    text.Lines.push_back(std::move(l));
  }
  a51::TAsmOptions options;
  options.Debug = true;
  options.Xref = true;
  options.ListingName = "F.LST";
  a51::TAsmResult r = a51::Assemble(text, "F", options);
  if (r.Listing.empty()) __builtin_trap();
  if (r.Errors == 0 && !r.Object) __builtin_trap();
  if (!r.Object) return 0;
  const std::string object = omf51::WriteObjectModule(*r.Object);
  l51::TInputFile input;
  input.Name = "F.o";
  input.Content = omf51::ReadObjectFile(object);  // must not throw for our own output
  std::vector<l51::TInputFile> inputs;
  inputs.push_back(std::move(input));
  l51::TLinkOptions link;
  link.OutputName = "F.OMF";
  l51::TLinkResult linked = l51::Link(std::move(inputs), link, nullptr, [](const std::string&) { return false; });
  if (linked.Map.empty()) __builtin_trap();
  return 0;
}
