/*
 * Builds the load-information dialog, a read-only monospace text above a single OK button, and
 * fills it with the lines LoadInfoLines produces for a program. Fill can be called on its own to
 * set the text without showing the dialog. Execute fills the text and then runs the dialog
 * modally.
 */
#include "objcode/DlgLoadInfo.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/GbkText.h"
#include "objcode/LoadInfo.h"
#include "objcode/Omf.h"

namespace wb51 {

TDlgLoadInfo::TDlgLoadInfo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgLoadInfo"));
  setWindowTitle(QStringLiteral("装载信息"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  MemoInfo->setAccessibleName(QStringLiteral("装载信息"));
  MemoInfo->setReadOnly(true);
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The TypeWriter style hint makes Qt fall back to a fixed-pitch font when no family named
  // "Monospace" is installed.
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  MemoInfo->setFont(font);
  BtnOK = new QPushButton(QStringLiteral("确认"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  auto* main = new QVBoxLayout(this);
  main->addWidget(MemoInfo, 1);
  main->addLayout(buttons);
  resize(640, 420);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TDlgLoadInfo::Fill(const TOmf& omf) {
  QStringList lines;
  // Each line is converted from the file's text encoding to UTF-8 before it becomes a QString, and
  // the lines are then joined with newlines.
  for (const std::string& line : LoadInfoLines(omf)) lines << QString::fromStdString(FileTextToUtf8(line));
  MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TDlgLoadInfo::Execute(const TOmf& omf) {
  Fill(omf);
  exec();
}

}  // namespace wb51
