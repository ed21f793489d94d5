// Recent files and their menu entries, the desktop list "kpx51n.ini", the
// experiment tables and menus, and the help commands.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/GbkText.h"
#include "mdi/ExperimentMenus.h"
#include "mdi/ExperimentTables.h"
#include "platform/QtHost.h"
#include "shell/DesktopFiles.h"
#include "shell/HelpCommands.h"
#include "shell/RecentFiles.h"
#include "shell/RecentFilesMenu.h"

using namespace wb51;

namespace {

std::vector<std::string> Strings(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// The entries after the tagged separator: caption and tag.
QList<QPair<QString, int>> RecentEntries(QMenu& menu) {
  QList<QPair<QString, int>> out;
  // Set by the tagged separator, so only actions after it count; the separator itself and anything
  // above it, such as an exit action, are left out.
  bool after = false;
  for (QAction* a : menu.actions()) {
    if (after) out.append({a->text(), a->data().toInt()});
    if (a->isSeparator() && a->data().toInt() == RecentFilesSeparatorTag) after = true;
  }
  return out;
}

// Creates an empty file and returns its path.
QString Touch(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile f(path);
  // Opened only to create the empty file; QFile closes it when `f` leaves scope, before the path
  // is returned.
  f.open(QIODevice::WriteOnly);
  return path;
}

}  // namespace

class ShellServicesTest : public QObject {
  Q_OBJECT
 private slots:
  void sixFilesKeepLastFive();
  void sameFileInOtherCaseChangesNothing();
  void projectExtension_data();
  void projectExtension();
  void menuListsNewestFirst();
  void menuWithEmptyListHidesSeparator();
  void choosingEntryOpensProjectOrSource();
  void desktopRoundTrip();
  void restartExample();
  void staleKeysStayAndAreIgnored();
  void windowsWrittenIniReadsAsWritten();
  void damagedIniIsHarmless();
  void experimentTables();
  void experimentMenus();
  void helpFileMissingShowsMessage();
  void helpFileOpenedThroughDesktop();
  void userGuideSaysWhereItLooked();
};

void ShellServicesTest::sixFilesKeepLastFive() {
  TRecentFiles r;
  // Add returns true for each new path; the sixth pushes out the oldest, so Items() holds 2 to 6,
  // oldest first.
  for (const char* p : {"/w/1.asm", "/w/2.asm", "/w/3.c", "/w/4.asm", "/w/5.prj", "/w/6.asm"}) QVERIFY(r.Add(p));
  QCOMPARE(r.Items(), Strings({"/w/2.asm", "/w/3.c", "/w/4.asm", "/w/5.prj", "/w/6.asm"}));
  QVERIFY(!r.Add(""));
  QCOMPARE(r.Count(), size_t(5));
}

void ShellServicesTest::sameFileInOtherCaseChangesNothing() {
  TRecentFiles r;
  r.Add("C:\\Work\\Demo.asm");
  r.Add("C:\\Work\\b.asm");
  // Matching ignores letter case, so a path differing only in case is refused; neither it nor the
  // exact duplicate moves its entry.
  QVERIFY(!r.Add("c:\\WORK\\DEMO.ASM"));
  QVERIFY(!r.Add("C:\\Work\\b.asm"));
  QCOMPARE(r.Items(), Strings({"C:\\Work\\Demo.asm", "C:\\Work\\b.asm"}));  // no move, first spelling kept
  QVERIFY(r.Add("C:\\Work\\Demo.asm.bak"));
  QVERIFY(r.Add("/home/用户/演示.asm"));
  QVERIFY(!r.Add("/HOME/用户/演示.ASM"));
}

void ShellServicesTest::projectExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("project");
  // Only the last extension decides, in any letter case; prj elsewhere in the path, in the name,
  // or as the start of a longer extension does not count.
  QTest::newRow("mixed case") << "C:\\WORK\\DEMO.prj" << true;
  QTest::newRow("upper") << "/w/a.PRJ" << true;
  QTest::newRow("source") << "/w/a.asm" << false;
  QTest::newRow("prj inside name") << "/w/a.prj.asm" << false;
  QTest::newRow("dot in directory") << "/w/x.prj/file" << false;
  QTest::newRow("no extension") << "/w/prj" << false;
  QTest::newRow("longer extension") << "/w/a.prjx" << false;
}

void ShellServicesTest::projectExtension() {
  QFETCH(QString, path);
  QTEST(TRecentFiles::IsProjectFile(path.toStdString()), "project");
}

void ShellServicesTest::menuListsNewestFirst() {
  TRecentFiles r;
  TRecentFilesMenu recent(r);
  QMenu menu;
  QAction* exitAction = menu.addAction("退出(&E)");
  // Attach puts a separator after the existing actions and returns it; attaching the same menu
  // again returns that separator without adding one.
  QAction* sep = recent.Attach(&menu);
  QCOMPARE(recent.Attach(&menu), sep);  // attaching again adds nothing
  // This tag, RecentFilesSeparatorTag, is how the separator is found again, as RecentEntries does.
  QCOMPARE(sep->data().toInt(), 12345);
  for (const char* p : {"/w/1.asm", "/w/2.asm", "/w/3.asm", "/w/4.asm", "/w/5.asm", "/w/R&D.asm"}) r.Add(p);
  for (int round = 0; round < 2; ++round) {  // rebuilt, not appended, on each opening
    emit menu.aboutToShow();
    QVERIFY(sep->isVisible());
    // Newest first, each tag being the entry's index in Items(): R&D.asm is Items()[4]. The
    // ampersand is doubled so the menu shows it instead of taking it as a shortcut marker.
    const QList<QPair<QString, int>> expected = {
        {"/w/R&&D.asm", 4}, {"/w/5.asm", 3}, {"/w/4.asm", 2}, {"/w/3.asm", 1}, {"/w/2.asm", 0}};
    QCOMPARE(RecentEntries(menu), expected);
  }
  QCOMPARE(menu.actions().first(), exitAction);
  // One exit action, one separator and five entries make 7 after two openings, so each opening
  // replaced the previous entries.
  QCOMPARE(menu.actions().size(), 7);
}

void ShellServicesTest::menuWithEmptyListHidesSeparator() {
  TRecentFiles r;
  TRecentFilesMenu recent(r);
  QMenu menu;
  menu.addAction("退出(&E)");
  QAction* sep = recent.Attach(&menu);
  r.Add("/w/a.asm");
  emit menu.aboutToShow();
  QVERIFY(sep->isVisible());
  r.Clear();
  emit menu.aboutToShow();
  QVERIFY(!sep->isVisible());
  QVERIFY(RecentEntries(menu).isEmpty());
}

void ShellServicesTest::choosingEntryOpensProjectOrSource() {
  TRecentFiles r;
  r.Add("C:\\WORK\\DEMO.prj");
  r.Add("/w/main.c");
  TRecentFilesMenu recent(r);
  QMenu menu;
  recent.Attach(&menu);
  QSignalSpy projects(&recent, &TRecentFilesMenu::ProjectChosen);
  QSignalSpy sources(&recent, &TRecentFilesMenu::SourceChosen);
  emit menu.aboutToShow();
  const QList<QAction*> actions = menu.actions();
  actions.at(1)->trigger();  // newest first: main.c
  actions.at(2)->trigger();  // DEMO.prj
  // Choose takes a tag; 7 is beyond the two entries, so neither signal is sent.
  recent.Choose(7);          // outside the list: nothing
  // The signal follows IsProjectFile on the path, so the upper-case DEMO.prj path is a project and
  // main.c a source.
  QCOMPARE(sources.size(), 1);
  QCOMPARE(sources.at(0).at(0).toString(), QStringLiteral("/w/main.c"));
  QCOMPARE(projects.size(), 1);
  QCOMPARE(projects.at(0).at(0).toString(), QStringLiteral("C:\\WORK\\DEMO.prj"));
}

void ShellServicesTest::desktopRoundTrip() {
  QTemporaryDir dir;
  const QString ini = dir.filePath("kpx51n.ini");
  const QString a = Touch(dir, "with blanks, and comma.asm");
  const QString b = Touch(dir, QStringLiteral("源程序.c"));
  const QString untitled = dir.filePath("Untitled.asm");  // a new editor never saved
  TRecentFiles saved;
  saved.Add(b.toStdString());
  saved.Add(dir.filePath("gone.prj").toStdString());
  saved.Add(a.toStdString());
  QVERIFY(SaveDesktopFiles(ini, {a, untitled, b}, saved));

  // The file as the Windows program writes it: GBK text, paths as they are.
  QFile file(ini);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The CurrentFile section comes first, with CRLF line ends and the first editor's path written
  // after CF0= with no quoting.
  QVERIFY(text.startsWith("[CurrentFile]\r\nCF0=" + a.toUtf8() + "\r\n"));
  QVERIFY(text.contains("\r\nCFCount=3\r\n"));
  // The non-ASCII name goes through EncodeFileText, so its UTF-8 bytes must not appear anywhere.
  QVERIFY(text.contains("CF2=" + QByteArray::fromStdString(*EncodeFileText(b.toStdString())) + "\r\n"));
  QVERIFY(!text.contains(b.toUtf8()));  // not UTF-8
  QVERIFY(text.contains("[HistoryFile]\r\nHF0="));
  // History keys follow Items() order, so HF1 is gone.prj, written even though the file does not
  // exist.
  QVERIFY(text.contains("HF1=" + dir.filePath("gone.prj").toUtf8() + "\r\n"));
  QVERIFY(text.contains("HFCount=3\r\n"));
  // Reading the lists back gives all three editors, untitled included, in their saved order.
  QCOMPARE(ReadDesktopLists(ini).EditorFiles, QStringList({a, untitled, b}));

  TRecentFiles loaded;
  QStringList opened;
  LoadDesktopFiles(ini, loaded, [&](const QString& p) { opened << p; });
  // Loading opens only editors whose files exist, so Untitled.asm is skipped.
  QCOMPARE(opened, QStringList({a, b}));  // the never-saved editor has no file
  // The missing gone.prj is also dropped from the loaded history, leaving b then a.
  QCOMPARE(loaded.Items(), std::vector<std::string>({b.toStdString(), a.toStdString()}));
}

void ShellServicesTest::restartExample() {
  QTemporaryDir dir;
  const QString ini = dir.filePath("kpx51n.ini");
  QMap<QString, QString> f;
  for (const char* n : {"A", "B", "C", "D", "E", "X"}) f[n] = Touch(dir, QString(n) + ".asm");
  TRecentFiles before;
  for (const char* n : {"A", "B", "C", "D", "E"}) before.Add(f[n].toStdString());
  QVERIFY(SaveDesktopFiles(ini, {f["C"], f["X"]}, before));

  TRecentFiles after;  // the next start: opening an editor adds its file
  QStringList opened;
  LoadDesktopFiles(ini, after, [&](const QString& p) {
    opened << p;
    // Adds each opened file, as opening an editor does on a real start.
    after.Add(p.toStdString());
  });
  QCOMPARE(opened, QStringList({f["C"], f["X"]}));
  std::vector<std::string> expected;
  for (const char* n : {"X", "A", "B", "D", "E"}) expected.push_back(f[n].toStdString());
  // Worked order: the callback adds C then X, then the saved history A, B, C, D, E follows. C is
  // already there, and the sixth file pushes out the oldest, C, leaving X, A, B, D, E.
  QCOMPARE(after.Items(), expected);
}

void ShellServicesTest::staleKeysStayAndAreIgnored() {
  QTemporaryDir dir;
  const QString ini = dir.filePath("kpx51n.ini");
  const QString a = Touch(dir, "a.asm");
  const QString old = Touch(dir, "old.asm");
  {
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A comment line, stale CF5 and HF3 keys beyond the new counts, and a foreign section.
    f.write("; kept\r\n[CurrentFile]\r\nCF5=" + old.toUtf8() + "\r\n[HistoryFile]\r\nHF3=" + old.toUtf8() +
            "\r\n[Other]\r\nx=1\r\n");
  }
  TRecentFiles r;
  r.Add(a.toStdString());
  QVERIFY(SaveDesktopFiles(ini, {a}, r));
  QFile file(ini);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Saving keeps the comment and the stale CF5 where they were and writes CF0 after them.
  QVERIFY(text.startsWith("; kept\r\n[CurrentFile]\r\nCF5=" + old.toUtf8() + "\r\nCF0="));
  QVERIFY(text.contains("[Other]\r\nx=1\r\n"));
  TRecentFiles loaded;
  QStringList opened;
  LoadDesktopFiles(ini, loaded, [&](const QString& p) { opened << p; });
  // Only keys below each count are read, so the stale CF5 and HF3 neither open old.asm nor add it
  // to history, although the file exists.
  QCOMPARE(opened, QStringList({a}));
  QCOMPARE(loaded.Items(), Strings({qPrintable(a)}));
}

// A file the Windows program wrote: back slashes are part of the paths
// (no escapes), names are GBK, keys and sections in any letter case.
void ShellServicesTest::windowsWrittenIniReadsAsWritten() {
  QTemporaryDir dir;
  const QString ini = dir.filePath("kpx51n.ini");
  QFile f(ini);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Lower-case section and key names, raw back slashes, and a quoted second value holding GBK
  // bytes.
  f.write("[currentfile]\r\ncfcount=2\r\nCF0=C:\\new\\test.asm\r\nCF1=\"C:\\\xCF\xB5\xCD\xB3.asm\"\r\n");
  f.close();
  const TDesktopLists lists = ReadDesktopLists(ini);
  // The lower-case count is honoured, the quotes are removed and the back slashes are kept as path
  // separators.
  QCOMPARE(lists.EditorFiles, QStringList({QStringLiteral("C:\\new\\test.asm"), QStringLiteral("C:\\系统.asm")}));
}

void ShellServicesTest::damagedIniIsHarmless() {
  QTemporaryDir dir;
  const QString a = Touch(dir, "a.asm");
  // Each case gives the ini text and the number of editors loading must open; a null array means
  // no file is written.
  const struct {
    const char* Name;
    QByteArray Text;
    int Opened;
  } cases[] = {
      {"missing file", {}, 0},
      {"count not a number", "[CurrentFile]\nCFCount=abc\nCF0=" + a.toUtf8() + "\n", 0},
      {"negative count", "[CurrentFile]\nCFCount=-3\nCF0=" + a.toUtf8() + "\n", 0},
      {"huge count", "[CurrentFile]\nCFCount=2000000000\nCF0=" + a.toUtf8() + "\n", 1},
      {"count beyond keys", "[CurrentFile]\nCFCount=3\nCF0=" + a.toUtf8() + "\n", 1},
      {"binary garbage", QByteArray("\x00\xff[[=\n\x01", 6), 0},
      {"empty entry", "[CurrentFile]\nCFCount=1\nCF0=\n[HistoryFile]\nHFCount=1\nHF0=\n", 0},
      {"a value that reads like an escape or a serialised variant",
       "[CurrentFile]\nCFCount=2\nCF0=@Variant(\\0\\0)\nCF1=a\\nb\n", 0},
  };
  for (const auto& c : cases) {
    const QString ini = dir.filePath(QString("d%1.ini").arg(c.Name));
    if (!c.Text.isNull()) {
      QFile f(ini);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(c.Text);
    }
    TRecentFiles r;
    int opened = 0;
    LoadDesktopFiles(ini, r, [&](const QString&) { ++opened; });
    QVERIFY2(opened == c.Opened, c.Name);
    QVERIFY2(r.Empty(), c.Name);
  }
}

void ShellServicesTest::experimentTables() {
  const auto sw = SoftwareExperimentTable();
  const auto hw = HardwareExperimentTable();
  QCOMPARE(sw.size(), size_t(10));
  QCOMPARE(hw.size(), size_t(16));
  QCOMPARE(sw[0].Entry, uint16_t(0x0640));
  QCOMPARE(QString::fromUtf8(sw[0].Caption), QStringLiteral("实验一 清零程序\t"));
  QCOMPARE(sw[5].Entry, uint16_t(0x0AA0));
  QCOMPARE(QString::fromUtf8(sw[5].Caption), QStringLiteral("实验六 查找相同数"));
  QCOMPARE(sw[9].Entry, uint16_t(0x0030));
  QCOMPARE(QString::fromUtf8(hw[2].Caption), QStringLiteral("实验三 P3.P1输入输出"));
  QCOMPARE(hw[12].Entry, uint16_t(0x0280));
  QCOMPARE(hw[13].Entry, uint16_t(0x0F00));  // experiment fifteen follows thirteen
  QCOMPARE(QString::fromUtf8(hw[13].Caption), QStringLiteral("实验十五 继电器控制"));
  QCOMPARE(hw[15].Entry, uint16_t(0x0EC0));
  QCOMPARE(QString::fromUtf8(hw[15].Caption), QStringLiteral("实验十七 8253方波"));
  for (const auto& e : hw) QVERIFY(!QString::fromUtf8(e.Caption).contains(QStringLiteral("十四")));
}

void ShellServicesTest::experimentMenus() {
  QMenu debug;
  debug.addAction("设置PC...");
  QList<uint16_t> chosen;
  // The debug menu is passed twice; the callback collects each Entry sent to it.
  const TExperimentMenus m = AddExperimentSubmenus(&debug, &debug, [&](uint16_t e) { chosen << e; });
  QCOMPARE(m.Software->title(), QStringLiteral("设置PC（软件实验）"));
  QCOMPARE(m.Hardware->title(), QStringLiteral("设置PC（硬件实验）"));
  QCOMPARE(debug.actions().size(), 3);
  QCOMPARE(debug.actions().at(1), m.Software->menuAction());
  QCOMPARE(debug.actions().at(2), m.Hardware->menuAction());
  for (const auto& [menu, table] :
       {std::pair{m.Software, SoftwareExperimentTable()}, std::pair{m.Hardware, HardwareExperimentTable()}}) {
    const QList<QAction*> items = menu->actions();
    QCOMPARE(size_t(items.size()), table.size());
    chosen.clear();
    for (int i = 0; i < items.size(); ++i) {
      QCOMPARE(items[i]->text(), QString::fromUtf8(table[size_t(i)].Caption));
      // Each item is tagged with its row index, and triggering it passes that row's Entry to the
      // callback.
      QCOMPARE(items[i]->data().toInt(), i);
      items[i]->trigger();
      QCOMPARE(chosen.last(), table[size_t(i)].Entry);
    }
  }
  // The tag, not the position, selects the row.
  chosen.clear();
  // Retagging the first hardware item to 13 makes it send hw[13].Entry, 0x0F00.
  m.Hardware->actions().at(0)->setData(13);
  m.Hardware->actions().at(0)->trigger();
  QCOMPARE(chosen, QList<uint16_t>({0x0F00}));
}

void ShellServicesTest::helpFileMissingShowsMessage() {
  QTemporaryDir dir;
  int opens = 0;
  // SetUrlOpener replaces the desktop opener. It is global, so every test that sets it resets it
  // to nullptr at the end.
  SetUrlOpener([&](const QUrl&) {
    ++opens;
    return true;
  });
  TQtHost host;
  host.SetScripted(true);
  // A missing TQ51.CHM fails before the opener is called, with one message naming the HelpFilePath
  // path.
  QVERIFY(!OpenHelpFile(dir.path(), host));
  QCOMPARE(opens, 0);
  QCOMPARE(host.Transcript(), QStringList({QStringLiteral("不能打开文件：") + HelpFilePath(dir.path())}));
  QVERIFY(HelpFilePath(dir.path()).endsWith(QStringLiteral("TQ51.CHM")));

  // The file is there but the desktop cannot open it.
  Touch(dir, "TQ51.CHM");
  SetUrlOpener([](const QUrl&) { return false; });
  host.ClearTranscript();
  QVERIFY(!OpenHelpFile(dir.path(), host));
  // An opener that fails also makes OpenHelpFile fail, again with exactly one message.
  QCOMPARE(host.Transcript().size(), 1);
  SetUrlOpener(nullptr);
}

// The user guide is looked for in the start directory, then beside the
// program; when it is nowhere, the message names where it was looked for.
void ShellServicesTest::userGuideSaysWhereItLooked() {
  QTemporaryDir dir;
  QList<QUrl> urls;
  SetUrlOpener([&](const QUrl& u) {
    urls << u;
    return true;
  });
  TQtHost host;
  host.SetScripted(true);
  // The first place looked is the start directory, in native separators; the last entry is checked
  // below to see whether a guide exists beside the program.
  const QStringList places = UserGuidePaths(dir.path());
  QCOMPARE(places.first(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("TQ51GUIDE.HTML"))));
  // Skipped when a guide exists beside the program, since the call would then succeed.
  if (!QFileInfo(places.last()).isFile()) {
    QVERIFY(!OpenUserGuide(dir.path(), host));
    QCOMPARE(host.Transcript(), QStringList({QStringLiteral("不能打开文件：") + places.first()}));
  }
  const QString guide = Touch(dir, "TQ51GUIDE.HTML");
  host.ClearTranscript();
  urls.clear();
  QVERIFY(OpenUserGuide(dir.path(), host));
  QVERIFY(host.Transcript().isEmpty());
  // The guide in the start directory is opened as a local-file URL, with no message.
  QCOMPARE(urls, QList<QUrl>({QUrl::fromLocalFile(guide)}));
  SetUrlOpener(nullptr);
}

void ShellServicesTest::helpFileOpenedThroughDesktop() {
  QTemporaryDir dir;
  const QString chm = Touch(dir, "TQ51.CHM");
  QList<QUrl> urls;
  SetUrlOpener([&](const QUrl& u) {
    urls << u;
    return true;
  });
  TQtHost host;
  host.SetScripted(true);
  QVERIFY(OpenHelpFile(dir.path(), host));
  QVERIFY(host.Transcript().isEmpty());
  // An existing help file goes to the opener as a local-file URL, and the call returns true
  // without a message.
  QCOMPARE(urls, QList<QUrl>({QUrl::fromLocalFile(chm)}));
  SetUrlOpener(nullptr);
}

QTEST_MAIN(ShellServicesTest)
#include "ShellServicesTest.moc"
