/*
 * Builds the tool-option dialog as five tab pages and moves values between its controls and a
 * TOption. LoadFrom copies each field into a control, and StoreTo copies them back. Execute calls
 * the two around exec, so option is written only after accept has let the dialog close. accept
 * first runs CheckTexts; on a refusal it shows the message through the host and keeps the dialog
 * open. Library and folder choices go through the replaceable ChooseLibraries and ChooseFolder
 * functions.
 */
#include "project/DlgOption.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/ControlChars.h"
#include "common/GbkText.h"
#include "common/Host.h"
#include "platform/RadioGroup.h"
#include "project/EntryList.h"
#include "project/Option.h"

namespace wb51 {

namespace {

// The four register-bank items, built afresh for both the assembler and the C page. The item "BANK
// &n" sits at index n, and that index is the number stored in the option.
QStringList Banks() {
  return {QStringLiteral("BANK  &0"), QStringLiteral("BANK  &1"), QStringLiteral("BANK  &2"),
          QStringLiteral("BANK  &3")};
}

QLineEdit* NewEdit(const char* name, const QString& accessible, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setAccessibleName(accessible);
  return edit;
}

// The accessible name is the caption without its mnemonic marker; for example, "增加(&A)" becomes
// "增加(A)".
QPushButton* NewButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  return button;
}

// The group is named after its title with '&' removed and outer spaces trimmed, so " 寄存器组(&R)"
// becomes "寄存器组(R)". Each button is named after its text with '&' removed and runs of white space
// collapsed, so "BANK  &0" becomes "BANK 0".
TRadioGroup* NewGroup(const QString& title, const QStringList& items, const char* name, QWidget* parent) {
  auto* group = new TRadioGroup(title, items, parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setAccessibleName(QString(title).remove(QLatin1Char('&')).trimmed());
  for (int i = 0; i < group->Count(); ++i)
    group->Button(i)->setAccessibleName(group->Button(i)->text().remove(QLatin1Char('&')).simplified());
  return group;
}

// Conversions between the option's std::string texts and Qt strings. fromStdString and toStdString
// treat the bytes as UTF-8.
QString Text(const std::string& s) { return QString::fromStdString(s); }
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Builds the pages in tab order, then the 确认/取消 row, then the connections. The default file and
// folder choosers are set last; tests may replace them after construction.
TDlgOption::TDlgOption(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgOption"));
  setWindowTitle(QStringLiteral("选项"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("PageControl"));
  Pages->setAccessibleName(QStringLiteral("选项页"));

  // Assembler.
  auto* asmPage = new QWidget(Pages);
  asmPage->setObjectName(QStringLiteral("TabASM"));
  EASM_Other = NewEdit("EASM_Other", QStringLiteral("汇编语言命令行其它参数"), asmPage);
  auto* asmLabel = new QLabel(QStringLiteral("命令行其它参数其它："), asmPage);
  asmLabel->setBuddy(EASM_Other);
  RGASM_RegisterBank = NewGroup(QStringLiteral(" 寄存器组(&R)"), Banks(), "RGASM_RegisterBank", asmPage);
  auto* asmLayout = new QVBoxLayout(asmPage);
  asmLayout->addWidget(asmLabel);
  asmLayout->addWidget(EASM_Other);
  asmLayout->addWidget(RGASM_RegisterBank);
  asmLayout->addStretch();
  Pages->addTab(asmPage, QStringLiteral("汇编语言"));

  // C compiler.
  auto* cPage = new QWidget(Pages);
  cPage->setObjectName(QStringLiteral("TabC"));
  EC_Other = NewEdit("EC_Other", QStringLiteral("C语言命令行其它参数"), cPage);
  auto* cLabel = new QLabel(QStringLiteral("命令行其它参数其它："), cPage);
  cLabel->setBuddy(EC_Other);
  RGC_RegisterBank = NewGroup(QStringLiteral(" 寄存器组(&R)"), Banks(), "RGC_RegisterBank", cPage);
  QStringList levels;
  // Optimisation levels 0 to 5, each at the index equal to its level.
  for (int i = 0; i <= 5; ++i) levels << QStringLiteral("OPTIMIZE (%1)").arg(i);
  RGC_Optimize = NewGroup(QStringLiteral("优化设置(&O)"), levels, "RGC_Optimize", cPage);
  RGC_Compile =
      NewGroup(QStringLiteral("编译选项(&C)"),
               {QStringLiteral("SMALL"), QStringLiteral("COMPACT"), QStringLiteral("LARGE")}, "RGC_Compile", cPage);
  // The label and edit span both columns. Register bank and memory model stack in column 0 (rows 2
  // and 3), the optimisation group fills column 1 across those two rows, and row 4 takes the spare
  // height.
  auto* cGrid = new QGridLayout(cPage);
  cGrid->addWidget(cLabel, 0, 0, 1, 2);
  cGrid->addWidget(EC_Other, 1, 0, 1, 2);
  cGrid->addWidget(RGC_RegisterBank, 2, 0);
  cGrid->addWidget(RGC_Compile, 3, 0);
  cGrid->addWidget(RGC_Optimize, 2, 1, 2, 1);
  cGrid->setRowStretch(4, 1);
  Pages->addTab(cPage, QStringLiteral("C语言"));

  // Link libraries and tool directories.
  auto* linkPage = new QWidget(Pages);
  linkPage->setObjectName(QStringLiteral("TabLink"));
  LBLibName = new QListWidget(linkPage);
  LBLibName->setObjectName(QStringLiteral("LBLibName"));
  LBLibName->setAccessibleName(QStringLiteral("连接库"));
  auto* libLabel = new QLabel(QStringLiteral("连接库："), linkPage);
  libLabel->setBuddy(LBLibName);
  BtnAddLib = NewButton(QStringLiteral("增加(&A)"), "BtnAddLib", linkPage);
  BtnDeleteLib = NewButton(QStringLiteral("删除(&D)"), "BtnDeleteLib", linkPage);
  BtnDeleteAllLib = NewButton(QStringLiteral("删除所有"), "BtnDeleteAllLib", linkPage);
  ELinkOther = NewEdit("ELinkOther", QStringLiteral("连接命令行其它参数"), linkPage);
  EBINPath = NewEdit("EBINPath", QStringLiteral("编译器路径"), linkPage);
  EINCPath = NewEdit("EINCPath", QStringLiteral("头文件路径"), linkPage);
  ELIBPath = NewEdit("ELIBPath", QStringLiteral("库文件路径"), linkPage);
  BtnBINPath = NewButton(QStringLiteral("浏览(&B)"), "BtnBINPath", linkPage);
  BtnBINPath->setAccessibleName(QStringLiteral("浏览编译器路径"));
  BtnINCPath = NewButton(QStringLiteral("浏览(&I)"), "BtnINCPath", linkPage);
  BtnINCPath->setAccessibleName(QStringLiteral("浏览头文件路径"));
  BtnLIBPath = NewButton(QStringLiteral("浏览(&L)"), "BtnLIBPath", linkPage);
  BtnLIBPath->setAccessibleName(QStringLiteral("浏览库文件路径"));

  auto* libButtons = new QVBoxLayout;
  libButtons->addWidget(BtnAddLib);
  libButtons->addWidget(BtnDeleteLib);
  libButtons->addWidget(BtnDeleteAllLib);
  libButtons->addStretch();
  auto* libRow = new QHBoxLayout;
  libRow->addWidget(LBLibName, 1);
  libRow->addLayout(libButtons);
  auto* paths = new QGridLayout;
  // One grid row per path field: caption, edit and an optional browse button. The link-options row
  // has no button, so column 2 stays empty there.
  const struct {
    const char* Caption;
    QLineEdit* Edit;
    QPushButton* Browse;
  } pathRows[] = {{"连接其它参数：", ELinkOther, nullptr},
                  {"编译器：", EBINPath, BtnBINPath},
                  {"头文件：", EINCPath, BtnINCPath},
                  {"库文件：", ELIBPath, BtnLIBPath}};
  int row = 0;
  for (const auto& r : pathRows) {
    auto* label = new QLabel(QString::fromUtf8(r.Caption), linkPage);
    label->setBuddy(r.Edit);
    paths->addWidget(label, row, 0);
    paths->addWidget(r.Edit, row, 1);
    if (r.Browse) paths->addWidget(r.Browse, row, 2);
    ++row;
  }
  auto* linkLayout = new QVBoxLayout(linkPage);
  linkLayout->addWidget(libLabel);
  linkLayout->addLayout(libRow, 1);
  linkLayout->addLayout(paths);
  Pages->addTab(linkPage, QStringLiteral("编译连接选项"));

  // Build window.
  auto* buildPage = new QWidget(Pages);
  buildPage->setObjectName(QStringLiteral("TabBuild"));
  UDDelayTime = new QSpinBox(buildPage);
  UDDelayTime->setObjectName(QStringLiteral("UDDelayTime"));
  UDDelayTime->setAccessibleName(QStringLiteral("编译等待时间(秒)"));
  UDDelayTime->setRange(0, 255);  // kept in one byte
  auto* delayLabel = new QLabel(QStringLiteral("编译等待时间(秒)："), buildPage);
  delayLabel->setBuddy(UDDelayTime);
  RGC_CmdShow =
      NewGroup(QStringLiteral("编译窗口"),
               {QStringLiteral("隐藏"), QStringLiteral("一般"), QStringLiteral("最小"), QStringLiteral("最大")},
               "RGC_CmdShow", buildPage);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(delayLabel);
  delayRow->addWidget(UDDelayTime);
  delayRow->addStretch();
  auto* buildLayout = new QVBoxLayout(buildPage);
  buildLayout->addLayout(delayRow);
  buildLayout->addWidget(RGC_CmdShow);
  buildLayout->addStretch();
  Pages->addTab(buildPage, QStringLiteral("编译选项"));

  // Editor.
  auto* editorPage = new QWidget(Pages);
  editorPage->setObjectName(QStringLiteral("TabEditor"));
  RGEditorEncoding = NewGroup(QStringLiteral("新文件的字符集"), {QStringLiteral("GBK"), QStringLiteral("UTF-8")},
                              "RGEditorEncoding", editorPage);
  auto* encodingNote = new QLabel(
      QStringLiteral("已有的文件保存时保持原来的字符集和换行方式；只含 ASCII 字符的文件按此处的字符集保存。"),
      editorPage);
  encodingNote->setWordWrap(true);
  auto* editorLayout = new QVBoxLayout(editorPage);
  editorLayout->addWidget(RGEditorEncoding);
  editorLayout->addWidget(encodingNote);
  editorLayout->addStretch();
  Pages->addTab(editorPage, QStringLiteral("编辑器"));

  BtnOK = NewButton(QStringLiteral("确认"), "BtnOK", this);
  BtnOK->setDefault(true);
  BtnCancel = NewButton(QStringLiteral("取消"), "BtnCancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(buttons);
  resize(520, 420);

  // 确认 goes through the overridden accept, so CheckTexts can keep the dialog open.
  connect(BtnOK, &QPushButton::clicked, this, &TDlgOption::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &TDlgOption::reject);
  connect(BtnAddLib, &QPushButton::clicked, this, &TDlgOption::AddLibraries);
  connect(BtnDeleteLib, &QPushButton::clicked, this, &TDlgOption::DeleteLibrary);
  connect(BtnDeleteAllLib, &QPushButton::clicked, this, &TDlgOption::DeleteAllLibraries);
  // Selection changes keep 删除 enabled only while a library row is selected.
  connect(LBLibName, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(BtnBINPath, &QPushButton::clicked, this, [this] { Browse(EBINPath); });
  connect(BtnINCPath, &QPushButton::clicked, this, [this] { Browse(EINCPath); });
  connect(BtnLIBPath, &QPushButton::clicked, this, [this] { Browse(ELIBPath); });

  // The default chooser opens in the folder it is given (the library-path edit's text) and filters
  // on .OBJ and .LIB in either letter case.
  ChooseLibraries = [this](const QString& folder) {
    return QFileDialog::getOpenFileNames(
        this, QString(), folder, QStringLiteral("编译器(*.OBJ;*.LIB) (*.OBJ *.LIB *.obj *.lib);;所有文件(*.*) (*)"));
  };
  // The default folder chooser starts from the edit's current text and returns an empty string
  // when cancelled.
  ChooseFolder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("选择目录："), current);
  };
}

// Without a host, the message is dropped.
void TDlgOption::Message(const std::string& text) const {
  if (Host) Host->ShowMessage(text);
}

// Radio groups take the stored numbers as item indexes. A number outside a group's items clears
// its selection (see SetItemIndex), and StoreTo then keeps the old value for that field.
void TDlgOption::LoadFrom(const TOption& option) {
  EASM_Other->setText(Text(option.AsmOther));
  RGASM_RegisterBank->SetItemIndex(option.AsmRegisterBank);
  EC_Other->setText(Text(option.COther));
  RGC_RegisterBank->SetItemIndex(option.CRegisterBank);
  RGC_Optimize->SetItemIndex(option.COptimize);
  RGC_Compile->SetItemIndex(option.CMemoryModel);
  LBLibName->clear();
  for (const std::string& lib : option.LibNames) AddEntry(LBLibName, lib);
  // Selecting the first library lets the UpdateButtons call below enable 删除.
  if (LBLibName->count() > 0) LBLibName->setCurrentRow(0);
  ELinkOther->setText(Text(option.LinkOther));
  EBINPath->setText(Text(option.BinPath));
  EINCPath->setText(Text(option.IncPath));
  ELIBPath->setText(Text(option.LibPath));
  UDDelayTime->setValue(option.DelayTime);
  RGC_CmdShow->SetItemIndex(option.CmdShow);
  // Item 0 is GBK and item 1 is UTF-8. A stored 1 selects UTF-8, and any other value shows as GBK.
  RGEditorEncoding->SetItemIndex(option.EditorEncoding == 1 ? 1 : 0);
  Pages->setCurrentIndex(0);
  UpdateButtons();
}

void TDlgOption::StoreTo(TOption& option) const {
  // A group with no selection keeps the option's previous value. For example, a stored
  // optimisation of 9 loads as no selection and is written back as 9 unless the user picks a
  // level.
  auto index = [](const TRadioGroup* group, uint8_t old) {
    const int i = group->ItemIndex();
    return i < 0 ? old : static_cast<uint8_t>(i);
  };
  option.AsmOther = Text(EASM_Other);
  option.AsmRegisterBank = index(RGASM_RegisterBank, option.AsmRegisterBank);
  option.COther = Text(EC_Other);
  option.CRegisterBank = index(RGC_RegisterBank, option.CRegisterBank);
  option.COptimize = index(RGC_Optimize, option.COptimize);
  option.CMemoryModel = index(RGC_Compile, option.CMemoryModel);
  // Libraries returns the stored path bytes, not the shown text, so control characters in a name
  // survive the round trip.
  option.LibNames = Libraries();
  option.LinkOther = Text(ELinkOther);
  option.BinPath = Text(EBINPath);
  option.IncPath = Text(EINCPath);
  option.LibPath = Text(ELIBPath);
  // The spin box range of 0 to 255 makes this narrowing exact.
  option.DelayTime = static_cast<uint8_t>(UDDelayTime->value());
  option.CmdShow = index(RGC_CmdShow, option.CmdShow);
  option.EditorEncoding = index(RGEditorEncoding, option.EditorEncoding);
}

// Checks the six edits in page order and then the libraries, and returns at the first problem.
// Each attempt to confirm therefore reports one refusal.
std::string TDlgOption::CheckTexts() const {
  const struct {
    const char* What;
    const QLineEdit* Edit;
  } edits[] = {{optiontext::AsmOther, EASM_Other}, {optiontext::COther, EC_Other},  {optiontext::LinkOther, ELinkOther},
               {optiontext::BinPath, EBINPath},    {optiontext::IncPath, EINCPath}, {optiontext::LibPath, ELIBPath}};
  for (const auto& e : edits) {
    const std::string text = Text(e.Edit);
    // A line break pasted into a field would end the batch line early.
    if (HasControlChar(text)) return std::string(e.What) + "含有控制字符：" + MakeControlCharsVisible(text);
    // A text for which EncodeFileText gives nothing is refused with a message built from the
    // field's name and the text.
    if (!EncodeFileText(text)) return NoGbkFormMessage(e.What, text);
  }
  // Library entries come from the settings or the project file as they
  // were read; only one without a GBK form cannot be written back.
  for (const std::string& lib : Libraries())
    if (!EncodeFileText(lib)) return NoGbkFormMessage(optiontext::LibName, MakeControlCharsVisible(lib));
  return {};
}

std::vector<std::string> TDlgOption::Libraries() const { return EntryPaths(LBLibName); }

// StoreTo runs only on acceptance, so cancelling leaves option untouched. On 确认 the texts have
// already passed CheckTexts in accept.
bool TDlgOption::Execute(TOption& option) {
  LoadFrom(option);
  if (exec() != QDialog::Accepted) return false;
  StoreTo(option);
  return true;
}

void TDlgOption::accept() {
  const std::string refusal = CheckTexts();
  // A refusal is shown and the dialog stays open with the user's edits intact.
  if (!refusal.empty()) {
    Message(refusal);
    return;
  }
  QDialog::accept();
}

// 删除所有 needs at least one library; 删除 needs a selected row.
void TDlgOption::UpdateButtons() {
  BtnDeleteAllLib->setEnabled(LBLibName->count() > 0);
  BtnDeleteLib->setEnabled(SelectedRow(LBLibName) >= 0);
}

void TDlgOption::AddLibrary(const std::string& path) { AddEntry(LBLibName, path); }

// AcceptableFiles splits the chosen files. Existing files that pass the GBK check are added in the
// chooser's order, and each refused one gets its own message afterwards. No duplicate check is
// made, so the same path can be listed twice.
void TDlgOption::AddLibraries() {
  // Without a chooser, the list is empty and nothing is added.
  const QStringList chosen = ChooseLibraries ? ChooseLibraries(ELIBPath->text()) : QStringList();
  std::vector<std::string> refused;
  for (const std::string& path : AcceptableFiles(chosen, optiontext::LibName, &refused)) AddLibrary(path);
  for (const std::string& text : refused) Message(text);
  UpdateButtons();
}

void TDlgOption::DeleteLibrary() {
  const int row = SelectedRow(LBLibName);
  if (row < 0) return;
  // takeItem removes the row and returns the item, which must be deleted here.
  delete LBLibName->takeItem(row);
  UpdateButtons();
}

void TDlgOption::DeleteAllLibraries() {
  LBLibName->clear();
  UpdateButtons();
}

// A chosen folder is written with native separators; on Windows, "C:/tools/bin" becomes
// "C:\tools\bin". An empty result (cancelled) leaves the edit as it was.
void TDlgOption::Browse(QLineEdit* edit) {
  const QString folder = ChooseFolder ? ChooseFolder(edit->text()) : QString();
  if (!folder.isEmpty()) edit->setText(QDir::toNativeSeparators(folder));
}

}  // namespace wb51
