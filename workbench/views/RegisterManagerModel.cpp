/*
 * Edits a copy of the register definitions and writes it to both images only in Apply, so a
 * cancelled dialog leaves the CPU untouched. The helpers convert between a definition, its list
 * line and the property fields, measuring names in GBK bytes.
 */
#include "views/RegisterManagerModel.h"

#include "common/GbkText.h"
#include "common/HexText.h"

namespace wb51 {

std::string RegisterItemText(const TRegisterDef& def) {
  // Padded to nine bytes of the name's GBK form: a Chinese character takes
  // two bytes and two columns of the list's fixed-width font, so the
  // addresses line up under each other whatever the names are.
  std::string name = def.Name;
  const size_t width = Utf8ToGbk(name).size();
  // Example: a three-letter ASCII name is three GBK bytes and gets six spaces; a name already at
  // nine bytes or more gets none.
  if (width < TRegisterDef::MaxNameLength) name.append(TRegisterDef::MaxNameLength - width, ' ');
  std::string text = name + " " + Hex2(def.Addr) + "(L)";
  if (def.IsPair) text += ", " + Hex2(def.HighAddr) + "(H)";
  return text;
}

std::string RegisterNameCut(const std::string& name) {
  std::string out;
  size_t gbkBytes = 0;
  for (size_t i = 0; i < name.size();) {
    size_t length = Utf8CharLength(name, i);
    if (length == 0) length = 1;  // not UTF-8: one byte as it is
    const std::string character = name.substr(i, length);
    gbkBytes += Utf8ToGbk(character).size();
    // The running count is checked before the character is added, so the character that would
    // cross the limit and all after it are dropped: eight ASCII letters then one Chinese character
    // (two GBK bytes) give ten, and only the eight letters are kept.
    if (gbkBytes > TRegisterDef::MaxNameLength) break;
    out += character;
    i += length;
  }
  return out;
}

TRegisterDef RegisterDefFromFields(const TRegisterFields& fields) {
  TRegisterDef def;
  def.Name = RegisterNameCut(fields.Name);
  def.IsPair = fields.TwoBytes ? 1 : 0;
  def.Addr = static_cast<uint8_t>(HexToInt(fields.LowAddress));
  def.HighAddr = static_cast<uint8_t>(HexToInt(fields.HighAddress));
  // Edit replaces the whole record, so an edited register becomes visible again even if it was
  // unchecked.
  def.Visible = 1;
  return def;
}

TRegisterFields RegisterFieldsOf(const TRegisterDef& def) {
  return {def.Name, def.IsPair == 1, Hex2(def.Addr), Hex2(def.HighAddr)};
}

void TRegisterManagerModel::Load(const std::vector<TRegisterDef>& defs) { Working = defs; }

std::vector<std::string> TRegisterManagerModel::ItemTexts() const {
  std::vector<std::string> texts;
  for (const TRegisterDef& def : Working) texts.push_back(RegisterItemText(def));
  return texts;
}

void TRegisterManagerModel::KeepChecks(const std::vector<bool>& checked) {
  // Only indices present in both lists are updated; extra checks or extra records are left as they
  // are.
  for (size_t k = 0; k < Working.size() && k < checked.size(); ++k) Working[k].Visible = checked[k] ? 1 : 0;
}

void TRegisterManagerModel::Add(const TRegisterFields& fields) { Working.push_back(RegisterDefFromFields(fields)); }

void TRegisterManagerModel::Delete(size_t index) {
  if (index < Working.size()) Working.erase(Working.begin() + static_cast<std::ptrdiff_t>(index));
}

void TRegisterManagerModel::Edit(size_t index, const TRegisterFields& fields) {
  if (index < Working.size()) Working[index] = RegisterDefFromFields(fields);
}

void TRegisterManagerModel::Apply(TCPU& live, TCPU& previous) const {
  live.RegisterDefs = Working;
  previous.RegisterDefs = Working;
}

}  // namespace wb51
