/*
 * Lists the project's source files and turns a choice into an OpenRequested signal that carries
 * the stored path. LoadFrom fills the list through AddEntry, so each row shows the visible form of
 * its path and keeps the exact bytes beside it. OpenSelected reads those bytes back by row through
 * EntryPaths. "确认" only emits the signal, so the list stays up for further files. A double click
 * emits and then accepts.
 */
#include "project/DlgFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "project/EntryList.h"
#include "project/Project.h"

namespace wb51 {

TDlgFiles::TDlgFiles(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgFiles"));
  setWindowTitle(QStringLiteral("文件列表"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  LBFiles = new QListWidget(this);
  LBFiles->setObjectName(QStringLiteral("LBFiles"));
  LBFiles->setAccessibleName(QStringLiteral("文件列表"));
  auto* label = new QLabel(QStringLiteral("文件列表："), this);
  label->setBuddy(LBFiles);
  BtnOK = new QPushButton(QStringLiteral("确认(&O)"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setAccessibleName(QStringLiteral("确认"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAccessibleName(QStringLiteral("取消"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(LBFiles, 1);
  layout->addLayout(buttons);
  resize(460, 280);

  connect(BtnOK, &QPushButton::clicked, this, &TDlgFiles::OpenSelected);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The clicked item is made current first so that OpenSelected, which reads the selection, opens
  // the row that was double-clicked rather than an earlier selection.
  connect(LBFiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    LBFiles->setCurrentItem(item);
    OpenSelected();
    accept();
  });
}

void TDlgFiles::LoadFrom(const TProject& project) {
  LBFiles->clear();
  for (const std::string& file : project.Files) AddEntry(LBFiles, file);
}

void TDlgFiles::Execute(const TProject& project) {
  LoadFrom(project);
  exec();
}

void TDlgFiles::OpenSelected() {
  const int row = SelectedRow(LBFiles);
  // With no row selected, no request is sent.
  if (row < 0) return;
  emit OpenRequested(QString::fromStdString(EntryPaths(LBFiles)[static_cast<size_t>(row)]));
}

}  // namespace wb51
