// The workbench program: the frame, the port selection at start-up, then
// the event loop until the frame closes.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

#include "platform/AppPaths.h"
#include "project/Option.h"
#include "shell/FontFallback.h"
#include "shell/MainForm.h"

namespace {

// An exception escaping a command shows its message; the workbench goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ReportException(QString::fromUtf8(error.what()));
    } catch (...) {
      ReportException(QStringLiteral("未知错误"));
    }
    return false;
  }
  wb51::TMainForm* Frame = nullptr;

 private:
  void ReportException(const QString& text) {
    if (Frame)
      Frame->Host().ShowMessage(text.toStdString());
    else
      qWarning("%s", qPrintable(text));
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  // Without an installed tool chain the one built beside the workbench is
  // the default tool directory.
  wb51::TOption::UseBundledToolchain(QCoreApplication::applicationDirPath().toStdString());
  // Qt's own texts (message-box buttons, file dialogs) in Chinese like the
  // rest of the workbench, when the translations are installed.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  wb51::InitAppIdentity();
  wb51::InstallFontFallbacks();
  wb51::TMainForm frame;
  QApplication::setWindowIcon(frame.windowIcon());
  app.Frame = &frame;
  frame.StartUp(wb51::TMainForm::TPortDialog::Ask);
  frame.show();
  const int result = app.exec();
  app.Frame = nullptr;
  return result;
}
