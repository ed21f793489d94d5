/*
 * Builds the module browser dialog: the program's modules listed on the left, a read-only
 * attribute text in the middle and the OK and Cancel buttons on the right. Execute fills the list
 * from the TOmf, preselects the module shown and then runs the dialog modally. Each change of the
 * current row redraws the attribute text through ShowAttributes, which reads the module back
 * through SelectedModule. The dialog keeps a pointer to the TOmf passed to Execute, so that
 * program must outlive any later SelectedModule call.
 */
#include "objcode/DlgBrowseModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/GbkText.h"
#include "mdi/ProductTitle.h"
#include "objcode/ModuleTree.h"
#include "objcode/Omf.h"

namespace wb51 {

TDlgBrowseModule::TDlgBrowseModule(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgBrowseModule"));
  setWindowTitle(ProductTitle() + QStringLiteral("浏览模块"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  LBModule = new QListWidget(this);
  LBModule->setObjectName(QStringLiteral("LBModule"));
  LBModule->setAccessibleName(QStringLiteral("模块"));
  MemoModuleAttrib = new QPlainTextEdit(this);
  MemoModuleAttrib->setObjectName(QStringLiteral("MemoModuleAttrib"));
  MemoModuleAttrib->setAccessibleName(QStringLiteral("模块属性"));
  MemoModuleAttrib->setReadOnly(true);
  MemoModuleAttrib->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* modulesLabel = new QLabel(QStringLiteral("模块："), this);
  modulesLabel->setBuddy(LBModule);
  auto* attribLabel = new QLabel(QStringLiteral("模块属性："), this);
  attribLabel->setBuddy(MemoModuleAttrib);
  BtnOK = new QPushButton(QStringLiteral("确认"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(modulesLabel);
  left->addWidget(LBModule, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(attribLabel);
  middle->addWidget(MemoModuleAttrib, 1);
  auto* buttons = new QVBoxLayout;
  // The spacing the height of the label lines the OK button up with the top of the list instead of
  // with its label.
  buttons->addSpacing(modulesLabel->sizeHint().height());
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 2);
  main->addLayout(middle, 3);
  main->addLayout(buttons);
  resize(560, 280);

  // The row argument is dropped because ShowAttributes works out the module again from the list's
  // current row and selection.
  connect(LBModule, &QListWidget::currentRowChanged, this, [this] { ShowAttributes(); });
  connect(LBModule, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TDlgBrowseModule::Execute(const TOmf& omf, const TDefModuleInfo* shown) {
  Omf = &omf;
  // Signals are blocked while the list is rebuilt, so clear and setCurrentRow do not run
  // ShowAttributes on a half-filled list; it runs once, after signals are back on.
  LBModule->blockSignals(true);
  LBModule->clear();
  MemoModuleAttrib->clear();
  for (const auto& module : omf.Modules)
    LBModule->addItem(QString::fromStdString(FileTextToUtf8(ModuleListName(*module))));
  // The list starts with no current row, and the loop then picks the row whose module pointer
  // equals shown, so a null or unlisted shown leaves nothing selected.
  LBModule->setCurrentRow(-1);
  for (size_t i = 0; i < omf.Modules.size(); ++i)
    if (omf.Modules[i].get() == shown) LBModule->setCurrentRow(static_cast<int>(i));
  LBModule->blockSignals(false);
  ShowAttributes();
  LBModule->setFocus();
  const bool confirmed = exec() == QDialog::Accepted;
  return confirmed;
}

const TDefModuleInfo* TDlgBrowseModule::SelectedModule() const {
  const int row = LBModule->currentRow();
  // Omf is null until the first Execute, so a call before that returns null.
  if (!Omf || row < 0 || row >= static_cast<int>(Omf->Modules.size())) return nullptr;
  // A current row can exist without being selected, and that counts as no module, so the attribute
  // text stays empty.
  if (!LBModule->item(row)->isSelected()) return nullptr;
  return Omf->Modules[static_cast<size_t>(row)].get();
}

void TDlgBrowseModule::ShowAttributes() {
  MemoModuleAttrib->clear();
  const TDefModuleInfo* module = SelectedModule();
  if (!module) return;
  QStringList lines;
  for (const std::string& line : ModuleAttributeLines(*module)) lines << QString::fromStdString(FileTextToUtf8(line));
  MemoModuleAttrib->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace wb51
