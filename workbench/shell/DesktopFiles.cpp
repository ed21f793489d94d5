#include "shell/DesktopFiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileBytes.h"
#include "common/GbkText.h"

namespace wb51 {

namespace {

const std::string CurrentFileSection = "CurrentFile";
const std::string HistoryFileSection = "HistoryFile";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "kpx51n.ini" is a Windows private-profile file: lines in the Windows code
// page (GBK), "[section]" headers and "key=value" lines, without escapes of
// any kind (a path keeps its back slashes, "@..." is plain text). Lines are
// kept as their bytes; only the values asked for are decoded, and only the
// keys set are rewritten, so everything else in the file stays as it was.
class TProfileFile {
 public:
  explicit TProfileFile(const QString& path) {
    const TFileText file = ReadTextFile(path.toStdString());
    if (!file.Bytes) return;
    std::string_view text = *file.Bytes;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      Lines.emplace_back(Trimmed(text.substr(0, end)));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }

  // The value of key in section as text, or an empty text.
  QString Value(const std::string& section, const std::string& key) const {
    const size_t at = Find(section, key);
    if (at == std::string::npos) return {};
    std::string_view value = Trimmed(std::string_view(Lines[at]).substr(Lines[at].find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return QString::fromStdString(DecodeFileText(value));
  }

  // Sets a value that EncodeFileText can write (callers leave out others).
  void SetValue(const std::string& section, const std::string& key, const QString& value) {
    const std::optional<std::string> bytes = EncodeFileText(value.toStdString());
    const std::string line = key + "=" + (bytes ? *bytes : std::string());
    if (const size_t at = Find(section, key); at != std::string::npos) {
      Lines[at] = line;
      return;
    }
    size_t header = SectionLine(section);
    if (header == std::string::npos) {
      if (!Lines.empty() && !Lines.back().empty()) Lines.emplace_back();
      Lines.push_back("[" + section + "]");
      Lines.push_back(line);
      return;
    }
    // After the last line of the section that is not empty.
    size_t end = header + 1;
    for (size_t i = header + 1; i < Lines.size() && !IsHeader(Lines[i]); ++i)
      if (!Lines[i].empty()) end = i + 1;
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(end), line);
  }

  size_t LineCount() const { return Lines.size(); }

  bool Save(const QString& path) const {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (const std::string& line : Lines) {
      out.write(line.data(), static_cast<qint64>(line.size()));
      out.write("\r\n", 2);
    }
    return out.commit();
  }

 private:
  static bool IsHeader(std::string_view line) { return !line.empty() && line.front() == '['; }

  size_t SectionLine(const std::string& section) const {
    for (size_t i = 0; i < Lines.size(); ++i) {
      std::string_view line = Lines[i];
      if (!IsHeader(line)) continue;
      const size_t close = line.find(']');
      if (close != std::string_view::npos && SameName(Trimmed(line.substr(1, close - 1)), section)) return i;
    }
    return std::string::npos;
  }

  size_t Find(const std::string& section, const std::string& key) const {
    const size_t header = SectionLine(section);
    if (header == std::string::npos) return std::string::npos;
    for (size_t i = header + 1; i < Lines.size() && !IsHeader(Lines[i]); ++i) {
      const size_t eq = Lines[i].find('=');
      if (eq != std::string::npos && SameName(Trimmed(std::string_view(Lines[i]).substr(0, eq)), key)) return i;
    }
    return std::string::npos;
  }

  std::vector<std::string> Lines;
};

// A count as the file holds it: a decimal number; anything else is 0.
int ReadCount(const TProfileFile& ini, const std::string& section, const std::string& key) {
  bool ok = false;
  const int n = ini.Value(section, key).trimmed().toInt(&ok);
  return ok && n > 0 ? n : 0;
}

QStringList ReadSection(const TProfileFile& ini, const std::string& section, const std::string& prefix) {
  QStringList out;
  const int n = ReadCount(ini, section, prefix + "Count");
  // A count far beyond the keys present (a damaged file) must not make the
  // start-up walk millions of keys: a file cannot hold more keys than lines.
  for (int i = 0; i < n && static_cast<size_t>(i) <= ini.LineCount(); ++i)
    out << ini.Value(section, prefix + std::to_string(i));
  return out;
}

bool UsableFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Only names the file's code page can hold are written; the others would
// come back as different names.
QStringList Storable(const QStringList& paths) {
  QStringList out;
  for (const QString& path : paths)
    if (CanEncodeGbk(path.toStdString())) out << path;
  return out;
}

}  // namespace

bool SaveDesktopFiles(const QString& iniPath, const QStringList& editorFiles, const TRecentFiles& recent) {
  TProfileFile ini(iniPath);
  const QStringList editors = Storable(editorFiles);
  for (int n = 0; n < editors.size(); ++n) ini.SetValue(CurrentFileSection, "CF" + std::to_string(n), editors[n]);
  ini.SetValue(CurrentFileSection, "CFCount", QString::number(editors.size()));
  QStringList recentPaths;
  for (size_t i = 0; i < recent.Count(); ++i) recentPaths << QString::fromStdString(recent.At(i));
  recentPaths = Storable(recentPaths);
  for (int n = 0; n < recentPaths.size(); ++n)
    ini.SetValue(HistoryFileSection, "HF" + std::to_string(n), recentPaths[n]);
  ini.SetValue(HistoryFileSection, "HFCount", QString::number(recentPaths.size()));
  return ini.Save(iniPath);
}

TDesktopLists ReadDesktopLists(const QString& iniPath) {
  const TProfileFile ini(iniPath);
  return {ReadSection(ini, CurrentFileSection, "CF"), ReadSection(ini, HistoryFileSection, "HF")};
}

void LoadDesktopFiles(const QString& iniPath, TRecentFiles& recent,
                      const std::function<void(const QString&)>& openSourceFile) {
  const TDesktopLists lists = ReadDesktopLists(iniPath);
  for (const QString& path : lists.EditorFiles)
    if (UsableFile(path) && openSourceFile) openSourceFile(path);
  for (const QString& path : lists.RecentFiles)
    if (UsableFile(path)) recent.Add(path.toStdString());
}

}  // namespace wb51
