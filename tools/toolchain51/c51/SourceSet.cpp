/*
 * Translates a main source and each header it includes into a scratch folder, and remembers for
 * every copy which user file it came from and which copy first included it, on which line.
 * Translate registers the main file and calls TranslateFile, whose include hook sends each
 * #include through ResolveInclude; that finds the header, registers it and translates it by
 * calling TranslateFile again, so the work recurses down the include tree. scratchOf_ makes each
 * user file be translated once, and Place walks files_ back up that tree.
 */
#include "SourceSet.h"

#include <system_error>

#include "omf51/FileLookup.h"

namespace wb51::c51 {

namespace fs = std::filesystem;

namespace {

// Map key: the absolute path when it can be had, made lexically normal, so "a/../b.h" and "b.h"
// give one key; no links are followed.
std::string Normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return (ec ? p : abs).lexically_normal().string();
}

bool IsCSyntaxPathChar(char c) { return c != '"' && c != '\n' && c != '\r'; }

}  // namespace

TSourceSet::TSourceSet(std::string scratchDir, std::vector<std::string> includeDirs,
                       std::vector<std::string> systemDirs)
    : scratch_(std::move(scratchDir)), includeDirs_(std::move(includeDirs)), systemDirs_(std::move(systemDirs)) {}

std::string TSourceSet::Translate(const std::string& mainSource, const std::string& moduleFileName,
                                  std::vector<TDiagnostic>& diags) {
  main_ = (fs::path(scratch_) / moduleFileName).string();
  std::optional<fs::path> found = omf51::FindFile(omf51::PathFromText(mainSource));
  if (!found) {
    diags.push_back({true, 1, mainSource, 0, "cannot open source file '" + mainSource + "'"});
    return {};
  }
  const std::string original = Normal(*found);
  files_[main_] = TFile{original, {}, 0};
  scratchOf_[original] = main_;
  if (TranslateFile(original, main_, diags).empty()) return {};
  return main_;
}

std::string TSourceSet::TranslateFile(const std::string& original, const std::string& scratchPath,
                                      std::vector<TDiagnostic>& diags) {
  std::optional<std::string> text = omf51::ReadFile(original);
  if (!text) {
    diags.push_back({true, 1, original, 0, "cannot read '" + original + "'"});
    return {};
  }
  // The hook refers to this call's arguments, so it is installed only while this file is
  // translated and the outer file's hook is put back afterwards; includes later in the outer file
  // then resolve from the outer file's folder.
  auto saved = dialect_.ResolveInclude;
  dialect_.ResolveInclude = [this, &original, &scratchPath, &diags](const std::string& name, bool angled,
                                                                    int line) -> std::optional<std::string> {
    std::string r = ResolveInclude(name, angled, original, scratchPath, line, diags);
    if (r.empty()) return std::nullopt;
    return r;
  };
  // ResolveInclude reads this to refuse a new header once more than 32 files are being translated
  // one inside another.
  ++depth_;
  std::string out = dialect_.Translate(*text, original, diags);
  --depth_;
  dialect_.ResolveInclude = saved;
  if (!omf51::WriteFile(scratchPath, out)) {
    diags.push_back({true, 2, original, 0, "cannot write '" + scratchPath + "'"});
    return {};
  }
  return scratchPath;
}

std::string TSourceSet::ResolveInclude(const std::string& name, bool angled, const std::string& fromOriginal,
                                       const std::string& fromScratch, int line, std::vector<TDiagnostic>& diags) {
  for (char c : name)
    if (!IsCSyntaxPathChar(c)) return {};
  std::vector<fs::path> dirs;
  if (!angled) {
    dirs.push_back(fs::path(fromOriginal).parent_path());
    dirs.emplace_back();  // the current folder
  }
  for (const std::string& d : includeDirs_) dirs.emplace_back(d);
  std::optional<fs::path> found = omf51::FindFileIn(name, dirs);
  if (!found) {
    // SDCC's own headers are used untranslated; the name is written out
    // in full only when its letter case differs from the file's.
    std::vector<fs::path> system(systemDirs_.begin(), systemDirs_.end());
    std::optional<fs::path> sys = omf51::FindFileIn(name, system);
    // Example: <Stdio.h> found as stdio.h returns the full path, while <stdio.h> found as stdio.h
    // returns "".
    if (sys && sys->filename().string() != omf51::PathFromText(name).filename().string()) return Normal(*sys);
    return {};
  }
  const std::string original = Normal(*found);
  if (auto known = scratchOf_.find(original); known != scratchOf_.end()) return known->second;
  if (depth_ > 32) {
    diags.push_back({true, 3, fromOriginal, line, "#include nested too deeply: '" + name + "'"});
    return {};
  }
  // A numbered folder per header keeps two headers with the same file name from different folders
  // apart, while each copy keeps its own file name.
  fs::path dir = fs::path(scratch_) / ("inc" + std::to_string(++headerCount_));
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string scratchPath = (dir / found->filename()).string();
  // Registered before translating, so a header that includes itself, directly or through others,
  // gets this path back from the lookup above instead of recursing.
  scratchOf_[original] = scratchPath;
  files_[scratchPath] = TFile{original, fromScratch, line};
  TranslateFile(original, scratchPath, diags);
  return scratchPath;
}

TSourcePlace TSourceSet::Place(const std::string& reportedFile, int line) const {
  auto it = files_.find(Normal(reportedFile));
  if (it == files_.end()) it = files_.find(reportedFile);
  if (it == files_.end() || it->first == main_) return {line, {}, 0};
  TSourcePlace place{0, it->second.Original, line};
  // Up the chain of first inclusions to the main source.
  const TFile* f = &it->second;
  for (int guard = 0; guard < 64; ++guard) {
    if (f->Parent == main_) {
      place.MainLine = f->ParentLine;
      break;
    }
    auto parent = files_.find(f->Parent);
    if (parent == files_.end()) break;
    f = &parent->second;
  }
  return place;
}

TSourcePlace TSourceSet::PlaceOriginal(const std::string& original, int line) const {
  auto it = scratchOf_.find(Normal(original));
  if (it == scratchOf_.end()) return {line, {}, 0};
  return Place(it->second, line);
}

}  // namespace wb51::c51
