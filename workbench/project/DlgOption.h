#pragma once
// The tool-option dialog "选项": the assembler's, compiler's and linker's
// options, the link libraries, the three tool directories, the build window
// settings and the character set of the editor's new files. Execute loads
// every control from the settings and copies them back only on "确认";
// texts the settings file cannot hold (no GBK form, a control character)
// are refused there with a message naming them, and the dialog stays open.
//
//   TDlgOption dlg(frame);
//   dlg.SetHost(&host);                     // messages
//   if (dlg.Execute(option)) ToolOptionsConfirmed(project, option);
#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace wb51 {

class IHost;
class TOption;
class TRadioGroup;

class TDlgOption : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgOption(QWidget* parent = nullptr);

  void SetHost(IHost* host) { Host = host; }

  // Shows the dialog modally on option's values; true when it was closed
  // with "确认" (the values are then in option).
  bool Execute(TOption& option);

  // The controls from option, and back. Loading selects the first library.
  void LoadFrom(const TOption& option);
  void StoreTo(TOption& option) const;
  // The refusal of the texts as they stand (empty when they may be kept).
  std::string CheckTexts() const;

  // The library list's entries (the texts themselves, not as shown).
  std::vector<std::string> Libraries() const;

  // File and folder choices; tests replace them. ChooseLibraries returns
  // the chosen files (empty when cancelled), opening in folder (the library
  // path of the dialog); ChooseFolder the chosen folder (empty when
  // cancelled) given the current one.
  std::function<QStringList(const QString& folder)> ChooseLibraries;
  std::function<QString(const QString& current)> ChooseFolder;

  QTabWidget* Pages;
  QLineEdit* EASM_Other;
  TRadioGroup* RGASM_RegisterBank;
  QLineEdit* EC_Other;
  TRadioGroup* RGC_RegisterBank;
  TRadioGroup* RGC_Optimize;
  TRadioGroup* RGC_Compile;
  QListWidget* LBLibName;
  QPushButton* BtnAddLib;
  QPushButton* BtnDeleteLib;
  QPushButton* BtnDeleteAllLib;
  QLineEdit* ELinkOther;
  QLineEdit* EBINPath;
  QLineEdit* EINCPath;
  QLineEdit* ELIBPath;
  QPushButton* BtnBINPath;
  QPushButton* BtnINCPath;
  QPushButton* BtnLIBPath;
  QSpinBox* UDDelayTime;
  TRadioGroup* RGC_CmdShow;
  TRadioGroup* RGEditorEncoding;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void AddLibraries();
  void DeleteLibrary();
  void DeleteAllLibraries();
  void accept() override;

 private:
  void UpdateButtons();
  void AddLibrary(const std::string& path);
  void Browse(QLineEdit* edit);
  void Message(const std::string& text) const;

  IHost* Host = nullptr;
};

}  // namespace wb51
