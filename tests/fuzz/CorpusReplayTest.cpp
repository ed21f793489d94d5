// Feeds every file of the fuzz corpus (and every crash input kept as a
// regression case) to the loaders, built with the normal compiler, so the
// cases the fuzzers found stay covered by the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "BuildTarget.h"
#include "LoaderTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> CorpusFiles(const char* sub) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(WB51_FUZZ_CORPUS) / sub))
    if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

std::vector<uint8_t> Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of one corpus goes to both loaders: a fault found by one
// fuzzer must not hide in the other reader either.
void ReplayCorpus(const char* sub) {
  auto files = CorpusFiles(sub);
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    auto bytes = Read(f);
    wb51::fuzz::LoadOmfBytes(bytes.data(), bytes.size());
    wb51::fuzz::LoadTextBytes(bytes.data(), bytes.size());
  }
}

}  // namespace

TEST(FuzzCorpusReplay, OmfCorpusLoadsWithoutFault) { ReplayCorpus("omf"); }

TEST(FuzzCorpusReplay, TextCorpusLoadsWithoutFault) { ReplayCorpus("hex"); }

TEST(FuzzCorpusReplay, BuildCorpusRunsNothingButTheTools) {
  // The settings and projects of the build corpus, crafted and found, go
  // through the build; the checks of BuildFromBytes abort on a fault.
  const fs::path start = fs::current_path();  // the build makes its directory current
  auto files = CorpusFiles("build");
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    auto bytes = Read(f);
    wb51::fuzz::BuildFromBytes(bytes.data(), bytes.size());
  }
  fs::current_path(start);
}
