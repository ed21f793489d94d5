/*
 * Shows the build-progress dialog and drives it through Begin, Step and End, in that order for
 * each build. Cancel, Escape and the close box all lead to reject, which does not close the
 * dialog: it disables the button once and emits CancelRequested, leaving the dialog up until End
 * hides it. Ending, set by End, lets a later close event be accepted. Begin clears Ending and
 * re-enables the button, so one dialog serves many builds.
 */
#include "shell/DlgBuildProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace wb51 {

TDlgBuildProgress::TDlgBuildProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgBuildProgress"));
  setWindowTitle(QStringLiteral("正在编译，请稍等"));
  setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowModality(Qt::ApplicationModal);
  LabelStatus = new QLabel(this);
  LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
  LabelStatus->setAccessibleName(QStringLiteral("编译进度"));
  LabelStatus->setMinimumWidth(360);
  PBBuild = new QProgressBar(this);
  PBBuild->setObjectName(QStringLiteral("PBBuild"));
  PBBuild->setAccessibleName(QStringLiteral("已运行的编译工具"));
  PBBuild->setFormat(QStringLiteral("已完成 %v/%m"));
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAccessibleName(QStringLiteral("取消编译"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelStatus);
  layout->addWidget(PBBuild);
  layout->addLayout(buttons);
  connect(BtnCancel, &QPushButton::clicked, this, &TDlgBuildProgress::reject);
}

void TDlgBuildProgress::Begin(int steps) {
  Ending = false;
  // A range of 0 to 0 would turn the bar into a busy indicator, so a build of zero steps still
  // gets a maximum of 1.
  PBBuild->setRange(0, std::max(steps, 1));
  PBBuild->setValue(0);
  LabelStatus->setText(QStringLiteral("正在编译，请稍等"));
  BtnCancel->setEnabled(true);
  show();
  raise();
}

void TDlgBuildProgress::Step(int number, const QString& text) {
  // Tool number has only started, so number - 1 tools are done: Step(3) in a 5-tool build shows
  // "已完成 2/5". A number beyond the announced count raises the maximum instead.
  if (number > PBBuild->maximum()) PBBuild->setMaximum(number);
  PBBuild->setValue(number - 1);
  LabelStatus->setText(text);
}

void TDlgBuildProgress::End() {
  PBBuild->setValue(PBBuild->maximum());
  Ending = true;
  hide();
}

void TDlgBuildProgress::reject() {
  // The disabled button marks a stop already requested, so a repeated Escape or close emits
  // nothing more.
  if (!BtnCancel->isEnabled()) return;
  BtnCancel->setEnabled(false);
  LabelStatus->setText(QStringLiteral("正在停止编译..."));
  emit CancelRequested();
}

void TDlgBuildProgress::closeEvent(QCloseEvent* event) {
  if (Ending) {
    event->accept();
    return;
  }
  // Before End the close is refused and becomes a stop request.
  event->ignore();
  reject();
}

}  // namespace wb51
