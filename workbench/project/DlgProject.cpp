/*
 * Edits the project's file list. LoadFrom sets the caption and the start folder from the project
 * file name and fills the list through AddEntry. Execute copies the list back into Files only
 * after 确认. The add and delete slots change the list and then call UpdateButtons. UpdateButtons
 * enables 确认 and 删除所有 only while the list has rows, and 删除 only while a row is selected, so every
 * change to the list has to be followed by it.
 */
#include "project/DlgProject.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ControlChars.h"
#include "common/Host.h"
#include "project/EntryList.h"
#include "project/Project.h"

namespace wb51 {

namespace {
// The captions here carry no '&', so each accessible name equals its caption.
QPushButton* NewButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  return button;
}
}  // namespace

TDlgProject::TDlgProject(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgProject"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  LBFile = new QListWidget(this);
  LBFile->setObjectName(QStringLiteral("LBFile"));
  LBFile->setAccessibleName(QStringLiteral("项目中文件列表"));
  LabelFiles = new QLabel(QStringLiteral("项目中文件列表："), this);
  LabelFiles->setBuddy(LBFile);
  BtnAdd = NewButton(QStringLiteral("增加"), "BtnAdd", this);
  BtnDelete = NewButton(QStringLiteral("删除"), "BtnDelete", this);
  BtnDeleteAll = NewButton(QStringLiteral("删除所有"), "BtnDeleteAll", this);
  BtnOK = NewButton(QStringLiteral("确认"), "BtnOK", this);
  BtnOK->setDefault(true);
  BtnCancel = NewButton(QStringLiteral("取消"), "BtnCancel", this);

  auto* side = new QVBoxLayout;
  side->addWidget(BtnAdd);
  side->addWidget(BtnDelete);
  side->addWidget(BtnDeleteAll);
  side->addStretch();
  side->addWidget(BtnOK);
  side->addWidget(BtnCancel);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(LabelFiles);
  listColumn->addWidget(LBFile, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(listColumn, 1);
  layout->addLayout(side);
  resize(520, 300);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnAdd, &QPushButton::clicked, this, &TDlgProject::AddFiles);
  connect(BtnDelete, &QPushButton::clicked, this, &TDlgProject::DeleteFile);
  connect(BtnDeleteAll, &QPushButton::clicked, this, &TDlgProject::DeleteAllFiles);
  connect(LBFile, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

  ChooseFiles = [this](const QString& folder) {
    return QFileDialog::getOpenFileNames(this, QString(), folder,
                                         QStringLiteral("*.asm (*.asm *.ASM);;*.c (*.c *.C);;*.* (*)"));
  };
}

void TDlgProject::LoadFrom(const TProject& project) {
  // The caption shows the project file name with control characters made visible.
  setWindowTitle(QString::fromStdString(MakeControlCharsVisible(project.FileName)));
  // absolutePath gives the folder holding the project file; "/work/demo/demo.prj" gives
  // "/work/demo". The add dialog opens there.
  ProjectFolder = QFileInfo(QString::fromStdString(project.FileName)).absolutePath();
  LBFile->clear();
  for (const std::string& file : project.Files) AddEntry(LBFile, file);
  UpdateButtons();
}

std::vector<std::string> TDlgProject::Files() const { return EntryPaths(LBFile); }

bool TDlgProject::Execute(TProject& project) {
  LoadFrom(project);
  if (exec() != QDialog::Accepted) return false;
  // Files returns the stored bytes, not the shown text, so each name goes back exactly as it was
  // read.
  project.Files = Files();
  return true;
}

void TDlgProject::UpdateButtons() {
  const bool any = LBFile->count() > 0;
  BtnOK->setEnabled(any);
  BtnDeleteAll->setEnabled(any);
  BtnDelete->setEnabled(SelectedRow(LBFile) >= 0);
}

// Accepted files are appended in the chooser's order. Each refused file then gets its own message,
// and without a host those messages are dropped.
void TDlgProject::AddFiles() {
  const QStringList chosen = ChooseFiles ? ChooseFiles(ProjectFolder) : QStringList();
  std::vector<std::string> refused;
  for (const std::string& path : AcceptableFiles(chosen, projecttext::SourceFile, &refused)) AddEntry(LBFile, path);
  for (const std::string& text : refused)
    if (Host) Host->ShowMessage(text);
  UpdateButtons();
}

void TDlgProject::DeleteFile() {
  const int row = SelectedRow(LBFile);
  if (row < 0) return;
  // takeItem removes the row and returns the item, which must be deleted here.
  delete LBFile->takeItem(row);
  UpdateButtons();
}

void TDlgProject::DeleteAllFiles() {
  LBFile->clear();
  UpdateButtons();
}

}  // namespace wb51
