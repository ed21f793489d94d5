#pragma once
// What the workbench shows while the build's tools run: which tool works on
// which file, how many of the build's tools have started, and a button that
// stops the build. It is modal for the whole application while it is shown,
// so no other command runs in the middle of a build.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wb51 {

class TDlgBuildProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBuildProgress(QWidget* parent = nullptr);

  // Shows the dialog for a build of steps tools.
  void Begin(int steps);
  // Tool number (1-based) has started; text names it and its file.
  void Step(int number, const QString& text);
  void End();

  QLabel* LabelStatus;
  QProgressBar* PBBuild;
  QPushButton* BtnCancel;

 signals:
  void CancelRequested();

 public slots:
  // Escape and the close box ask for a stop; the dialog goes when the build
  // has ended.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Ending = false;
};

}  // namespace wb51
