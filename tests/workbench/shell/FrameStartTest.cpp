// The frame at start-up: where it opens on a first start and with damaged
// saved bounds, and what the recent-file list opens.
#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QtTest>
#include <climits>

#include "FrameBench.h"
#include "mdi/ViewKinds.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/MainForm.h"
#include "shell/RecentFilesMenu.h"

using namespace wb51;
using test::TFrameBench;

class FrameStartTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStartTakesMostOfTheScreen();
  void damagedSavedBoundsAreClamped();
  void recentProjectOpensThroughTheFrame();
};

// Without a settings file the frame takes 80 % of the screen, centred, and
// the default view windows lie inside it.
void FrameStartTest::firstStartTakesMostOfTheScreen() {
  TFrameBench b(TMainForm::TPortDialog::Cancel, /*defaultViews=*/true);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QCOMPARE(b.Form->size(), QSize(screen.width() * 4 / 5, screen.height() * 4 / 5));
  QVERIFY(qAbs(b.Form->geometry().center().x() - screen.center().x()) <= 1);
  const QRect area = b.Form->MdiArea()->viewport()->rect();
  for (TViewKind kind : {TViewKind::Regist, TViewKind::Debug})
    QVERIFY(area.contains(b.Form->View(kind)->Frame()->geometry()));

  // The default bounds, laid out for a 640 x 480 frame, grow with a larger
  // first frame and keep their arrangement; a smaller frame keeps them.
  TOption option;
  TMainForm::ScaleDefaultViewBounds(option, QSize(1280, 720));
  QCOMPARE(option.DebugWindow, (TWindowPlacement{410, 3, 956, 366}));
  QCOMPARE(option.RegisterWindow, (TWindowPlacement{8, 3, 210, 365}));
  QCOMPARE(option.TerminalWindow, TWindowPlacement{});  // no bounds of its own yet
  QCOMPARE(option.MainWindow, TOption().MainWindow);
  TOption small;
  TMainForm::ScaleDefaultViewBounds(small, QSize(500, 400));
  QCOMPARE(small.DebugWindow, TOption().DebugWindow);
}

// Bounds of any size from a damaged settings file: the frame and the view
// windows open at sane places (no arithmetic on the raw numbers).
void FrameStartTest::damagedSavedBoundsAreClamped() {
  for (const int extreme : {INT_MAX, INT_MIN}) {
    TFrameBench b;
    {
      TOption option(b.SettingsFile().toStdString());
      option.ApplyWorkingDirectory = false;
      option.MainWindow = {extreme, extreme, extreme, extreme};
      for (const TViewKindInfo& view : ViewKinds) option.*view.Bounds = {extreme, extreme, extreme, extreme};
      option.ViewOpen.fill(1);
      QVERIFY(option.Save(QDir::currentPath().toStdString()));
    }
    b.Form->close();
    b.Form.reset();
    b.Open();
    QVERIFY(b.Form->width() <= 100000 && b.Form->height() <= 100000);
    QVERIFY(b.Form->width() >= 200 && b.Form->height() >= 150);
    const QRect area = b.Form->MdiArea()->viewport()->rect();
    for (TMdiChild* child : b.Form->ChildWindows()) {
      const QRect r = child->Frame()->geometry();
      QVERIFY2(r.width() <= 100000 && r.height() <= 100000, qPrintable(child->objectName()));
      if (area.width() > 100 && r.width() > 0) QVERIFY2(area.contains(r.topLeft()), qPrintable(child->objectName()));
    }
  }
}

// A project in the recent-file list opens as a project.
void FrameStartTest::recentProjectOpensThroughTheFrame() {
  TFrameBench b;
  TProject project;
  const QString path = b.Dir.filePath(QStringLiteral("LAB.PRJ"));
  project.Files = {b.Dir.filePath(QStringLiteral("main.asm")).toStdString()};
  QCOMPARE(project.SaveToFile(path.toStdString()), 0);
  b.Form->AddRecentFile(path);
  QMenu* file = b.Form->FileMenu();
  emit file->aboutToShow();
  QAction* entry = nullptr;
  for (QAction* a : file->actions())
    if (a->text().contains(QStringLiteral("LAB.PRJ"))) entry = a;
  QVERIFY(entry);
  entry->trigger();
  QCOMPARE(QString::fromStdString(b.Form->Project().FileName), path);
  QCOMPARE(b.Form->Project().Files.size(), size_t(1));
}

int main(int argc, char** argv) { return test::RunFrameTest<FrameStartTest>(argc, argv); }

#include "FrameStartTest.moc"
