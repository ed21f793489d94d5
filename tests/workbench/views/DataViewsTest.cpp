// The data and code views in the real main window (offscreen): the
// register window with its manager and property dialog, both memory
// windows, the variable window, the breakpoint browser, the module browser
// and load information, the listing file and the saving of memory; a
// debugging session on the SDCC fixture; the memory windows against the
// ice51 stand-in; what screen readers are told.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <functional>
#include <optional>

#include "link/Port.h"
#include "objcode/DlgBrowseModule.h"
#include "objcode/DlgLoadInfo.h"
#include "objcode/Omf.h"
#include "platform/AppPaths.h"
#include "platform/RadioGroup.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "support/OmfWriter.h"
#include "views/DlgBrowseBreakPoint.h"
#include "views/DlgInputRegistor.h"
#include "views/DlgOutList.h"
#include "views/DlgRegistorMange.h"
#include "views/WinDebug.h"
#include "views/WinMemory.h"
#include "views/WinRegist.h"
#include "views/WinVariable.h"
#include "workbench/dialogs/WhileModal.h"
#include "workbench/shell/FrameBench.h"

using namespace wb51;
using test::WhileModal;

namespace {

const QString SdccDir = QStringLiteral(WB51_TEST_DATA "/objcode/sdcc/");

// The frame at a realistic size, with scripted text answers and save-file choice.
struct TBench : test::TFrameBench {
  std::deque<std::optional<QString>> Texts;
  QStringList Prompts;
  QString SaveTarget;

  explicit TBench(TMainForm::TPortDialog port = TMainForm::TPortDialog::Cancel)
      : TFrameBench(port, /*defaultViews=*/false, QSize(1000, 720)) {
    // Settings written without target images carry no register records:
    // the built-in set, as a first start has it.
    if (Form->Cpu().RegisterDefs.empty()) {
      Form->Cpu().LoadDefaultRegisters();
      Form->PreviousState().LoadDefaultRegisters();
    }
    Hook();
  }
  void Hook() {
    Form->AskText = [this](const QString& caption, const QString& prompt,
                           const QString& initial) -> std::optional<QString> {
      Prompts << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial;
      if (Texts.empty()) return std::nullopt;
      const bool cancel = !Texts.front().has_value();
      const QString text = cancel ? QString() : *Texts.front();
      Texts.pop_front();
      if (cancel) return std::nullopt;
      return text;
    };
    Form->ChooseSaveFile = [this] { return SaveTarget; };
  }
  void Restart() {
    TFrameBench::Restart();
    Hook();
  }
  // The SDCC program (two C modules) copied beside its sources and loaded.
  void LoadSdcc() {
    for (const char* name : {"prog.omf", "prog.cdb", "main.c", "util.c"})
      QFile::copy(SdccDir + QString::fromLatin1(name), Dir.filePath(QString::fromLatin1(name)));
    Form->LoadProgram(Dir.filePath(QStringLiteral("prog.omf")));
    Host.ClearTranscript();
  }
  void RunTo(uint16_t address) {
    Host.QueueNumber(address);
    A("ADebugRunToAddress")->trigger();
  }
  TWinRegist* Regist() const { return qobject_cast<TWinRegist*>(Form->View(TViewKind::Regist)); }
  TWinMemory* Memory(int n) const {
    return qobject_cast<TWinMemory*>(Form->View(n == 2 ? TViewKind::Memory2 : TViewKind::Memory1));
  }
  TWinVariable* Variables() const { return qobject_cast<TWinVariable*>(Form->View(TViewKind::Variable)); }
  QStringList VariableLines() const {
    QStringList lines;
    for (int i = 0; i < Variables()->LBVariabl()->count(); ++i) lines << Variables()->LBVariabl()->item(i)->text();
    return lines;
  }
  QByteArray ReadFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// Pixels drawn in pure red (the changed colour) inside a rectangle of a widget.
int RedPixels(QWidget* widget, QRect rect = {}) {
  const QImage image = widget->grab().toImage();
  if (rect.isNull()) rect = image.rect();
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y)
    for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++count;
    }
  return count;
}

QRect CellRect(TWinMemory* memory, int row, int column) {
  const TCellRect r = memory->ViewModel().CellRect({row, column});
  return QRect(r.X, r.Y, r.Width, r.Height);
}

// Object names of a menu's entries, "-" for separators.
QStringList Entries(QMenu* menu) {
  QStringList list;
  for (QAction* a : menu->actions()) list << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return list;
}

// The controls of a window or dialog that a screen reader would say
// nothing for: no accessible name and no text, or a label whose shown text
// the reader never gets (an accessible name hides a label's text).
QStringList SilentControls(QWidget* root) {
  QStringList silent;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Qt's own parts of a control (viewports, scroll bar containers, headers) speak through it.
    const QWidget* parent = w->parentWidget();
    if (w->objectName().startsWith(QLatin1String("qt_")) ||
        (parent && parent->objectName().startsWith(QLatin1String("qt_"))) || qobject_cast<QHeaderView*>(w) ||
        QByteArray(w->metaObject()->className()) == "QTableCornerButton" || !w->isVisibleTo(root))
      continue;
    auto* label = qobject_cast<QLabel*>(w);
    const bool control = label || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
                         qobject_cast<QScrollBar*>(w) || qobject_cast<QGroupBox*>(w);
    if (!control) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    const QString said = a ? a->text(QAccessible::Name) + QLatin1Char(' ') + a->text(QAccessible::Value) : QString();
    QString shown = label ? label->text() : QString();
    shown.remove(QLatin1Char('&'));
    if (said.trimmed().isEmpty() || !said.contains(shown))
      silent << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                    QLatin1Char(' ') + shown;
  }
  return silent;
}

QLabel* ValueLabel(TWinRegist* regist, const char* name) {
  const auto& cells = regist->ViewModel().Cells();
  for (size_t k = 0; k + 1 < cells.size(); ++k)
    if (cells[k].Raised && cells[k].Caption == name) return qobject_cast<QLabel*>(regist->CellWidget(int(k + 1)));
  return nullptr;
}

}  // namespace

class DataViewsTest : public QObject {
  Q_OBJECT
 private slots:
  void sdccDebuggingSession();
  void registerWindowCellsAndEditing();
  void registerManagerRecreatesTheWindow();
  void memoryWindowSpacesMenusAndScrolling();
  void memoryWindowsOnTheEmulator();
  void variableWindowCommands();
  void breakpointBrowser();
  void moduleBrowserAndLoadInformation();
  void listFileOutput();
  void savingMemory();
  void screenReadersSeeThePaintedTable();
  void everyControlSpeaksToScreenReaders();
  void screenshots();
};

// The whole session of a user: the SDCC program, every view opened from
// the View menu, a step, the changes in red, in-place editing, globals and
// locals, the breakpoint browser, both files written.
void DataViewsTest::sdccDebuggingSession() {
  TBench b;
  b.LoadSdcc();
  for (const char* view : {"AViewRegist", "AViewMemory1", "AViewMemory2", "AViewVariable"}) b.A(view)->trigger();
  QVERIFY(b.Regist() && b.Memory(1) && b.Memory(2) && b.Variables() && b.Form->DebugWindow());
  b.Memory(2)->WindowAction(QStringLiteral("ActionInCPU"))->trigger();
  b.Host.QueueNumber(0);
  b.Memory(2)->WindowAction(QStringLiteral("ActionSetStartAddr"))->trigger();
  QCOMPARE(b.Memory(1)->windowTitle(), QStringLiteral("程序存储区"));
  QCOMPARE(b.Memory(2)->windowTitle(), QStringLiteral("CPU内部存储区"));
  for (const char* name : {"counter", "i", "results", "k"}) {
    b.Texts.push_back(QString::fromLatin1(name));
    b.A("ADebugAddValue")->trigger();
  }
  QCOMPARE(b.Prompts.first(), QStringLiteral("输入对话框|输入变量:|"));

  // Into main's loop (counter is 1 there), then one step: INC R6.
  b.RunTo(0x00A3);
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x00A3));
  b.A("ADebugStep")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x00A4));
  QApplication::processEvents();

  // Registers: R6 and the PC changed and are red; ACC did not.
  QLabel* r6 = ValueLabel(b.Regist(), "R6");
  QLabel* pc = qobject_cast<QLabel*>(b.Regist()->CellWidget(1));
  QLabel* acc = ValueLabel(b.Regist(), "ACC");
  QVERIFY(r6 && pc && acc);
  QCOMPARE(r6->text(), QStringLiteral("01"));
  QCOMPARE(pc->text(), QStringLiteral("00A4"));
  QCOMPARE(r6->accessibleDescription(), QStringLiteral("已改变"));
  QVERIFY(acc->accessibleDescription().isEmpty());
  QVERIFY(RedPixels(r6) > 5);
  QVERIFY(RedPixels(pc) > 5);
  QCOMPARE(RedPixels(acc), 0);

  // Internal RAM: R6 (06H) is red, 07H is not; program memory shows the code, nothing red.
  TWinMemory* ram = b.Memory(2);
  QVERIFY(ram->ViewModel().CellChanged({1, 7}));
  QVERIFY(!ram->ViewModel().CellChanged({1, 8}));
  QVERIFY(RedPixels(ram->Grid(), CellRect(ram, 1, 7)) > 5);
  QCOMPARE(RedPixels(ram->Grid(), CellRect(ram, 1, 8)), 0);
  QCOMPARE(RedPixels(b.Memory(1)->Grid()), 0);
  QCOMPARE(QString::fromStdString(b.Memory(1)->ViewModel().CellText({1, 1})), QStringLiteral("02"));  // LJMP

  // Globals and the local of main.
  QCOMPARE(b.VariableLines(), QStringList({"counter: data, Byte::1, 01H", "i: data, Int::1, 0001H",
                                           "results: xdata, Int::2, 0002H", "k: not definition"}));
  // Inside add_scaled its parameter k is seen and main's i is not.
  b.RunTo(0x00C6);
  QCOMPARE(b.VariableLines().at(1), QStringLiteral("i: not definition"));
  QCOMPARE(b.VariableLines().at(3), QStringLiteral("k: data, Byte::3, 03H"));

  // In-place editing: 5A typed at 30H of internal RAM, 00 at 0000H of program memory.
  QTest::mouseClick(ram->Grid(), Qt::LeftButton, {}, CellRect(ram, 4, 1).center() - QPoint(6, 0));
  QTest::keyClicks(ram->Grid(), QStringLiteral("5a"));
  QCOMPARE(b.Form->Cpu().IRam[0x30], uint8_t(0x5A));
  QCOMPARE(QString::fromStdString(ram->ViewModel().CellText({4, 1})), QStringLiteral("5A"));
  TWinMemory* rom = b.Memory(1);
  // The debug window's disassembly follows a byte typed into program memory.
  TWinDebug* debug = b.Form->DebugWindow();
  debug->ViewModel().SetViewMode(TViewMode::Disasm);
  debug->ViewModel().ShowFrom(0x0000);
  debug->ViewModel().RepaintText();
  QVERIFY(QString::fromStdString(debug->ViewModel().RowText(0)).contains(QStringLiteral("LJMP")));
  QTest::mouseClick(rom->Grid(), Qt::LeftButton, {}, CellRect(rom, 1, 1).topLeft() + QPoint(2, 2));
  QTest::keyClicks(rom->Grid(), QStringLiteral("00"));
  QCOMPARE(b.Form->Cpu().Code[0x0000], uint8_t(0x00));
  QVERIFY(QString::fromStdString(debug->ViewModel().RowText(0)).contains(QStringLiteral("NOP")));
  QVERIFY(RedPixels(rom->Grid(), CellRect(rom, 1, 1)) > 5);  // differs from before the last step

  // The breakpoint browser lists module and line.
  b.Form->BreakpointTable().Add(0x006C);
  b.Form->BreakpointTable().Add(0x00C6);
  TDlgBrowseBreakPoint* browser = b.Form->DlgBrowseBreakPoint();
  QStringList rows;
  WhileModal(*browser, [&] {
    for (int r = 0; r < browser->SGBreakPoint->rowCount(); ++r)
      rows << browser->SGBreakPoint->item(r, 0)->text() + QLatin1Char(' ') + browser->SGBreakPoint->item(r, 1)->text() +
                  QLatin1Char(' ') + browser->SGBreakPoint->item(r, 2)->text();
    browser->BtnOK->click();
  });
  b.A("ADebugBrowseBreakPoint")->trigger();
  QCOMPARE(rows, QStringList({"main 006C 12", "util 00C6 6"}));

  // Both files are written.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("prog.lst"));
  WhileModal(*b.Form->DlgOutList(), [&] { b.Form->DlgOutList()->Button1->click(); });
  b.A("AFileOutList")->trigger();
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("列表文件已经生成"));
  QVERIFY(b.ReadFile(b.SaveTarget).startsWith("0000   00          NOP\n0001   00          NOP"));
  b.SaveTarget = b.Dir.filePath(QStringLiteral("prog.bin"));
  b.Texts = {QStringLiteral("0000"), QStringLiteral("00FC")};
  b.A("AFileSaveROM")->trigger();
  QCOMPARE(b.ReadFile(b.SaveTarget).size(), 0xFD);
  QCOMPARE(b.Host.Transcript().last(),
           QStringLiteral("文件：") + QDir::toNativeSeparators(b.SaveTarget) + QStringLiteral("已经保存完毕"));
}

void DataViewsTest::registerWindowCellsAndEditing() {
  TBench b;
  b.Form->Cpu().SetDPTR(0x1234);
  b.A("AViewRegist")->trigger();
  TWinRegist* w = b.Regist();
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("寄存器(%1)").arg(TMainForm::ProductTitle()));
  QStringList names;
  for (const TRegisterCell& c : w->ViewModel().Cells())
    if (c.Raised) names << QString::fromStdString(c.Caption);
  QCOMPARE(names, QStringList({"PC", "ACC", "PSW", "DPTR", "SP", "B", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
                               "TCON", "IE"}));
  QCOMPARE(ValueLabel(w, "DPTR")->text(), QStringLiteral("1234"));
  QCOMPARE(w->CellWidget(0)->objectName(), QStringLiteral("Msc51PC"));
  QCOMPARE(w->CellWidget(1)->objectName(), QStringLiteral("Msc51PCR"));
  QCOMPARE(w->CellWidget(0)->size(), QSize(64, 18));

  // Layout: a narrow window stacks every cell, a wide one pairs names and values.
  w->Frame()->resize(140, 300);
  QApplication::processEvents();
  QCOMPARE(w->CellWidget(1)->pos().x(), w->CellWidget(0)->pos().x());
  QVERIFY(w->CellWidget(1)->pos().y() > w->CellWidget(0)->pos().y());
  w->Frame()->resize(420, 300);
  QApplication::processEvents();
  QCOMPARE(w->CellWidget(1)->pos(), QPoint(72 + 8, 3));
  QCOMPARE(w->CellWidget(4)->pos(), QPoint(8, 24));

  // A click on PC asks for the value: 12345 gives 2345H; a cancel changes nothing.
  b.Host.QueueNumber(0x12345);
  qobject_cast<QPushButton*>(w->CellWidget(0))->click();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x2345));
  QCOMPARE(qobject_cast<QLabel*>(w->CellWidget(1))->text(), QStringLiteral("2345"));
  b.Host.QueueNumber(std::nullopt);
  qobject_cast<QPushButton*>(w->CellWidget(0))->click();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x2345));
  QVERIFY(!qobject_cast<QPushButton*>(w->CellWidget(0))->isDown());
  // A register: stored into the image.
  b.Host.QueueNumber(0xBEEF);
  qobject_cast<QPushButton*>(w->CellWidget(6))->click();  // DPTR
  QCOMPARE(b.Form->Cpu().GetDPTR(), uint16_t(0xBEEF));
  QCOMPARE(ValueLabel(w, "DPTR")->text(), QStringLiteral("BEEF"));

  // From the keyboard: Tab goes from name to name, Space edits.
  QApplication::setActiveWindow(b.Form.get());
  w->CellWidget(0)->setFocus();
  QVERIFY(w->CellWidget(0)->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w->CellWidget(2));  // ACC
  b.Host.QueueNumber(0x5A);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(b.Form->Cpu().Sfr(sfr::ACC), uint8_t(0x5A));
  QCOMPARE(ValueLabel(w, "ACC")->text(), QStringLiteral("5A"));

  // Menus: the Edit menu merges in group 3 while the window is active.
  QCOMPARE(Entries(w->EditMenu()),
           QStringList({"ActionRegistorMange", "ActionReLoadRegistor", "-", "ActionRegRefresh"}));
  QCOMPARE(Entries(w->PopupMenu()), Entries(w->EditMenu()));
  QCOMPARE(w->MergeMenus().first().Group, 3);
  b.Form->ShowView(TViewKind::Regist);
  QCOMPARE(b.Form->menuBar()->actions().at(1)->menu(), w->EditMenu());
}

void DataViewsTest::registerManagerRecreatesTheWindow() {
  TBench b;
  b.A("AViewRegist")->trigger();
  QPointer<TWinRegist> first = b.Regist();
  TDlgRegistorMange* manager = b.Form->DlgRegistorMange();
  TDlgInputRegistor* property = manager->PropertyDialog();

  // Cancel changes nothing.
  WhileModal(*manager, [&] {
    manager->CLBRegistor->item(0)->setCheckState(Qt::Unchecked);
    manager->BtnCancel->click();
  });
  first->WindowAction(QStringLiteral("ActionRegistorMange"))->trigger();
  QApplication::processEvents();
  QCOMPARE(b.Regist(), first.data());
  QCOMPARE(b.Form->Cpu().RegisterDefs[0].Visible, uint8_t(1));

  // ACC unchecked, a pair COUNT at 30H/31H added: the window is created anew.
  QStringList items;
  WhileModal(*manager, [&] {
    for (int k = 0; k < manager->CLBRegistor->count(); ++k) items << manager->CLBRegistor->item(k)->text();
    manager->CLBRegistor->item(0)->setCheckState(Qt::Unchecked);
    WhileModal(*property, [&] {
      QCOMPARE(property->EAddrL->text(), QStringLiteral("0"));
      QVERIFY(!property->EAddrH->isEnabled());
      property->EName->setText(QStringLiteral("COUNT"));
      property->RGRegistorLen->Button(1)->click();
      QVERIFY(property->EAddrH->isEnabled());
      // The length chosen with the arrow keys enables the high address too.
      QApplication::setActiveWindow(property);
      property->RGRegistorLen->Button(1)->setFocus();
      QTest::keyClick(property->RGRegistorLen->Button(1), Qt::Key_Up);
      QVERIFY(property->RGRegistorLen->Button(0)->isChecked());
      QVERIFY(!property->EAddrH->isEnabled());
      QTest::keyClick(property->RGRegistorLen->Button(0), Qt::Key_Down);
      QVERIFY(property->EAddrH->isEnabled());
      property->EAddrL->setText(QStringLiteral("30"));
      property->EAddrH->setText(QStringLiteral("31"));
      property->BtnOK->click();
    });
    manager->BtnAdd->click();
    // The check of ACC survived the addition.
    QCOMPARE(manager->CLBRegistor->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(manager->CLBRegistor->item(manager->CLBRegistor->count() - 1)->text(),
             QStringLiteral("COUNT     30(L), 31(H)"));
    manager->BtnOK->click();
  });
  first->WindowAction(QStringLiteral("ActionRegistorMange"))->trigger();
  QCOMPARE(items.at(2), QStringLiteral("DPTR      82(L), 83(H)"));
  QTRY_VERIFY(first.isNull());
  QTRY_VERIFY(b.Regist());
  QCOMPARE(b.Form->Cpu().RegisterDefs, b.Form->PreviousState().RegisterDefs);
  b.Form->Cpu().IRam[0x30] = 0x34;
  b.Form->Cpu().IRam[0x31] = 0x12;
  b.Regist()->ShowRegisterValues();
  QVERIFY(!ValueLabel(b.Regist(), "ACC"));
  QCOMPARE(ValueLabel(b.Regist(), "COUNT")->text(), QStringLiteral("1234"));

  // A name GBK cannot hold is refused in the property dialog.
  WhileModal(*manager, [&] {
    WhileModal(*property, [&] {
      property->EName->setText(QStringLiteral("R\u0E01"));  // a Thai letter: no GBK form
      property->BtnOK->click();
      QVERIFY(property->isVisible());
      property->BtnCancel->click();
    });
    manager->BtnAdd->click();
    manager->BtnCancel->click();
  });
  b.Regist()->WindowAction(QStringLiteral("ActionRegistorMange"))->trigger();
  QVERIFY(b.Host.Transcript().last().contains(QStringLiteral("GBK")));

  // The set is kept with the settings (tag 8 records) across a restart.
  b.A("AViewRegist")->trigger();
  b.Restart();
  QVERIFY(b.Regist());  // open at exit: reopened
  QCOMPARE(ValueLabel(b.Regist(), "COUNT") != nullptr, true);
  QVERIFY(!ValueLabel(b.Regist(), "ACC"));

  // The built-in set again.
  QPointer<TWinRegist> before = b.Regist();
  before->WindowAction(QStringLiteral("ActionReLoadRegistor"))->trigger();
  QTRY_VERIFY(before.isNull());
  QTRY_VERIFY(b.Regist());
  QVERIFY(ValueLabel(b.Regist(), "ACC"));
  QVERIFY(!ValueLabel(b.Regist(), "COUNT"));
}

void DataViewsTest::memoryWindowSpacesMenusAndScrolling() {
  TBench b;
  b.Form->Cpu().PC = 0x1234;
  b.A("AViewMemory1")->trigger();
  TWinMemory* m = b.Memory(1);
  QCOMPARE(m->Number(), 1);
  QCOMPARE(m->ViewModel().StartAddress(), 0x1230u);
  QCOMPARE(Entries(m->EditMenu()), QStringList({"ActionROM", "ActionRAM", "ActionInCPU", "ActionReg", "-",
                                                "ActionSetStartAddr", "-", "ActionReload"}));
  QCOMPARE(Entries(m->PopupMenu()), Entries(m->EditMenu()));
  QCOMPARE(b.Form->menuBar()->actions().at(1)->menu(), m->EditMenu());
  // The menu key opens the pop-up menu too.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
  QApplication::sendEvent(m->Grid(), &menuKey);
  QVERIFY(m->PopupMenu()->isVisible());
  m->PopupMenu()->close();

  const struct {
    const char* Action;
    const char* Caption;
    uint32_t Start;
    int Maximum;
  } spaces[] = {{"ActionRAM", "数据存储区", 0x1230, 4095},
                {"ActionInCPU", "CPU内部存储区", 0xE0, 15},
                {"ActionReg", "特殊寄存器区", 0x60, 7},
                {"ActionROM", "程序存储区", 0x60, 4095}};
  for (const auto& s : spaces) {
    m->WindowAction(QString::fromLatin1(s.Action))->trigger();
    QCOMPARE(m->windowTitle(), QString::fromUtf8(s.Caption));
    QVERIFY(m->WindowAction(QString::fromLatin1(s.Action))->isChecked());
    QCOMPARE(m->ViewModel().StartAddress(), s.Start);
    QCOMPARE(m->SBVScroll()->maximum(), s.Maximum);
  }
  // The start address entered: low four bits cleared, scroll bar follows.
  b.Host.QueueNumber(0x2345);
  m->WindowAction(QStringLiteral("ActionSetStartAddr"))->trigger();
  QCOMPARE(m->ViewModel().StartAddress(), 0x2340u);
  QCOMPARE(m->SBVScroll()->value(), 0x234);
  // Dragging the thumb shows the address in the caption; letting go moves the view.
  m->SBVScroll()->setSliderDown(true);
  m->SBVScroll()->setSliderPosition(0x100);
  QCOMPARE(m->windowTitle(), QStringLiteral("地址：1000"));
  QCOMPARE(m->ViewModel().StartAddress(), 0x2340u);
  m->SBVScroll()->setSliderDown(false);
  QCOMPARE(m->windowTitle(), QStringLiteral("程序存储区"));
  QCOMPARE(m->ViewModel().StartAddress(), 0x1000u);
  // Keys: down on the last data row scrolls one row.
  m->Grid()->setFocus();
  const int rows = m->ViewModel().RowCount();
  for (int i = 0; i < rows - 1; ++i) QTest::keyClick(m->Grid(), Qt::Key_Down);
  QCOMPARE(m->ViewModel().StartAddress(), 0x1010u);
  QCOMPARE(m->SBVScroll()->value(), 0x101);
  // Keypad digits do nothing; main-keyboard digits write.
  b.Form->Cpu().Code[0x1010 + 16 * (rows - 2)] = 0;
  QTest::keyClick(m->Grid(), Qt::Key_7, Qt::KeypadModifier);
  QCOMPARE(m->ViewModel().DigitPosition(), 0);
  QTest::keyClick(m->Grid(), Qt::Key_7);
  QCOMPARE(b.Form->Cpu().Code[0x1010 + 16 * (rows - 2)], uint8_t(0x70));
  // Ctrl with a letter is a command, not the digit; Shift with a letter is the digit.
  QTest::keyClick(m->Grid(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(m->Grid(), Qt::Key_A, Qt::AltModifier);
  QCOMPARE(b.Form->Cpu().Code[0x1010 + 16 * (rows - 2)], uint8_t(0x70));
  QCOMPARE(m->ViewModel().DigitPosition(), 1);
  QTest::keyClick(m->Grid(), Qt::Key_B, Qt::ShiftModifier);
  QCOMPARE(b.Form->Cpu().Code[0x1010 + 16 * (rows - 2)], uint8_t(0x7B));
  // The second window is independent.
  b.A("AViewMemory2")->trigger();
  QCOMPARE(b.Memory(2)->Number(), 2);
  QCOMPARE(b.Memory(2)->ViewModel().StartAddress(), 0x1230u);
  QCOMPARE(b.Memory(1)->ViewModel().StartAddress(), 0x1010u);
  // Closing stores the bounds of its number.
  b.Memory(2)->Frame()->setGeometry(11, 12, 400, 200);
  b.Memory(2)->Frame()->close();
  QCOMPARE(b.Form->Option().Memory2Window.Width, 400);
}

void DataViewsTest::memoryWindowsOnTheEmulator() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice;
  QVERIFY(ice.Started());
  QTRY_VERIFY(QFileInfo(ice.Link).isSymLink());
  {
    TBench b(TMainForm::TPortDialog::Accept);
    QVERIFY(b.Form->Port().IsOpen());
    // A loop at 0100H: MOV 30H,#55H / MOVX @R0... kept simple: INC 30H / SJMP 0100H.
    test::TOmfWriter w;
    w.ModuleHeader("P").BeginModule("P").Content(0x0100, {0x05, 0x30, 0x80, 0xFC}).EndModule("P").ModuleEnd("P");
    const QString path = b.Dir.filePath(QStringLiteral("p.omf"));
    w.Save(path.toStdString());
    b.Form->LoadProgram(path);
    b.Form->Cpu().PC = 0x0100;
    // The debug window reads the code it disassembles; only the memory windows are watched here.
    b.Form->DebugWindow()->Frame()->close();
    b.A("AViewMemory1")->trigger();
    b.A("AViewMemory2")->trigger();
    TWinMemory* rom = b.Memory(1);
    TWinMemory* ram = b.Memory(2);
    ram->WindowAction(QStringLiteral("ActionInCPU"))->trigger();
    b.Host.QueueNumber(0x30);
    ram->WindowAction(QStringLiteral("ActionSetStartAddr"))->trigger();
    // The host images differ from the emulator where nobody wrote them.
    b.Form->Cpu().Code[0x0102] = 0x11;
    b.Form->Cpu().IRam[0x31] = 0x22;
    b.A("ADebugStep")->trigger();  // INC 30H on the emulator
    QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0102));
    // Internal RAM was read after the stop: 30H counted, 31H the emulator's.
    QCOMPARE(b.Form->Cpu().IRam[0x30], uint8_t(0x01));
    QCOMPARE(b.Form->Cpu().IRam[0x31], uint8_t(0x00));
    QVERIFY(ram->ViewModel().CellChanged({1, 1}));
    // Program memory was not read again after the stop ...
    QCOMPARE(b.Form->Cpu().Code[0x0102], uint8_t(0x11));
    // ... but is on Reload.
    rom->WindowAction(QStringLiteral("ActionReload"))->trigger();
    QCOMPARE(b.Form->Cpu().Code[0x0102], uint8_t(0x80));
    // A typed byte goes to the emulator at once.
    QTest::mouseClick(ram->Grid(), Qt::LeftButton, {}, CellRect(ram, 1, 3).topLeft() + QPoint(2, 2));
    QTest::keyClicks(ram->Grid(), QStringLiteral("A5"));
    b.Form->Cpu().IRam[0x32] = 0;
    ram->WindowAction(QStringLiteral("ActionReload"))->trigger();
    QCOMPARE(b.Form->Cpu().IRam[0x32], uint8_t(0xA5));
    // After the emulator was reset, a window on program memory reads it again.
    b.Form->Cpu().Code[0x0102] = 0x22;
    b.A("ADebugReset")->trigger();
    QCOMPARE(b.Form->Cpu().Code[0x0102], uint8_t(0x80));
    // Saving 0000 to FFFF reads the whole space from the emulator first.
    b.Form->Cpu().Code[0x0102] = 0x33;
    b.Form->Cpu().Code[0xFFFF] = 0x44;
    b.SaveTarget = b.Dir.filePath(QStringLiteral("all.bin"));
    b.Texts = {QStringLiteral("0000"), QStringLiteral("FFFF")};
    b.A("AFileSaveROM")->trigger();
    const QByteArray saved = b.ReadFile(b.SaveTarget);
    QCOMPARE(saved.size(), 65536);
    QCOMPARE(uint8_t(saved.at(0x0102)), uint8_t(0x80));
    QCOMPARE(uint8_t(saved.at(0xFFFF)), uint8_t(0x00));
  }
  QVERIFY(ice.Stop());
#endif
}

void DataViewsTest::variableWindowCommands() {
  TBench b;
  b.Texts = {QStringLiteral("xx")};
  b.A("ADebugAddValue")->trigger();  // opens the window first
  TWinVariable* v = b.Variables();
  QVERIFY(v);
  QCOMPARE(v->windowTitle(), QStringLiteral("变量"));
  QCOMPARE(b.VariableLines(), QStringList({"xx: not definition"}));
  QCOMPARE(Entries(v->EditMenu()), QStringList({"ActionAdd", "ActionDelete", "ActionClear", "-", "ActionReload"}));
  QCOMPARE(Entries(v->PopupMenu()), Entries(v->EditMenu()));
  QCOMPARE(v->MergeMenus().first().Group, 3);
  // Cancel adds nothing; an empty name is kept.
  v->WindowAction(QStringLiteral("ActionAdd"))->trigger();
  QCOMPARE(b.VariableLines().size(), 1);
  b.Texts = {QString()};
  v->WindowAction(QStringLiteral("ActionAdd"))->trigger();
  QCOMPARE(b.VariableLines(), QStringList({"xx: not definition", ": not definition"}));
  // Delete needs a selected line; clear and refresh need lines.
  emit v->EditMenu()->aboutToShow();
  QVERIFY(!v->WindowAction(QStringLiteral("ActionDelete"))->isEnabled());
  QVERIFY(v->WindowAction(QStringLiteral("ActionClear"))->isEnabled());
  v->LBVariabl()->setCurrentRow(0);
  emit v->EditMenu()->aboutToShow();
  QVERIFY(v->WindowAction(QStringLiteral("ActionDelete"))->isEnabled());
  v->WindowAction(QStringLiteral("ActionDelete"))->trigger();
  QCOMPARE(b.VariableLines(), QStringList({": not definition"}));
  v->WindowAction(QStringLiteral("ActionClear"))->trigger();
  QVERIFY(b.VariableLines().isEmpty());
  QVERIFY(!v->WindowAction(QStringLiteral("ActionClear"))->isEnabled());
  QVERIFY(!v->WindowAction(QStringLiteral("ActionReload"))->isEnabled());
  // A name resolves once a program that declares it is loaded.
  b.Texts = {QStringLiteral("counter")};
  b.A("ADebugAddValue")->trigger();
  QCOMPARE(b.VariableLines(), QStringList({"counter: not definition"}));
  b.LoadSdcc();
  b.Form->Cpu().IRam[0x08] = 9;
  v->WindowAction(QStringLiteral("ActionReload"))->trigger();
  QCOMPARE(b.VariableLines(), QStringList({"counter: data, Byte::9, 09H"}));
  // The debugging form while the load-information command is visible.
  b.A("ACompileLoadFileInfo")->setVisible(true);
  v->Refresh();
  QCOMPARE(b.VariableLines(), QStringList({"counter: data, Addr(0008), Byte::9, 09H"}));
}

void DataViewsTest::breakpointBrowser() {
  TBench b;
  TDlgBrowseBreakPoint* d = b.Form->DlgBrowseBreakPoint();
  QCOMPARE(d->windowTitle(), TMainForm::ProductTitle() + QStringLiteral("浏览断点"));
  // Empty: the header and one empty row, count 0.
  WhileModal(*d, [&] {
    QCOMPARE(d->SGBreakPoint->rowCount(), 1);
    QCOMPARE(d->SGBreakPoint->item(0, 1)->text(), QString());
    QCOMPARE(d->LBreakNum->text(), QStringLiteral("0"));
    QCOMPARE(d->SGBreakPoint->horizontalHeaderItem(2)->text(), QStringLiteral("行号"));
    QCOMPARE(d->SGBreakPoint->columnWidth(0), 174);
    d->BtnCancel->click();
  });
  b.A("ADebugBrowseBreakPoint")->trigger();

  b.LoadSdcc();
  b.Form->BreakpointTable().Add(0x0068);
  b.Form->BreakpointTable().Add(0x0003);  // starts no source line
  // Clear and cancel: the table is unchanged.
  WhileModal(*d, [&] {
    d->BtnClear->click();
    QCOMPARE(d->LBreakNum->text(), QStringLiteral("0"));
    d->BtnCancel->click();
  });
  b.A("ADebugBrowseBreakPoint")->trigger();
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0068, 0x0003}));
  // An address added twice is listed twice; delete the selected row; OK.
  QStringList listed;
  WhileModal(*d, [&] {
    QCOMPARE(d->SGBreakPoint->item(1, 0)->text(), QString());
    QCOMPARE(d->SGBreakPoint->item(1, 2)->text(), QStringLiteral("0"));
    b.Host.QueueNumber(0x0068);
    d->BtnAdd->click();
    b.Host.QueueNumber(0x100C6);  // a longer entry keeps its low 16 bits
    d->BtnAdd->click();
    QCOMPARE(d->LBreakNum->text(), QStringLiteral("4"));
    d->SGBreakPoint->selectRow(1);
    d->BtnDelete->click();
    for (int r = 0; r < d->SGBreakPoint->rowCount(); ++r)
      listed << d->SGBreakPoint->item(r, 0)->text() + QLatin1Char(' ') + d->SGBreakPoint->item(r, 1)->text();
    d->BtnOK->click();
  });
  b.A("ADebugBrowseBreakPoint")->trigger();
  QCOMPARE(listed, QStringList({"main 0068", "main 0068", "util 00C6"}));
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0068, 0x0068, 0x00C6}));
  // A click in the gutter removes one copy; the mark stays.
  TWinDebug* debug = b.Form->DebugWindow();
  debug->ViewModel().ShowFrom(0x0068);
  debug->ViewModel().SetViewMode(TViewMode::Disasm);
  debug->ViewModel().RepaintText();
  debug->ToggleBreakpointAtRow(0);
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0068, 0x00C6}));
  QVERIFY(debug->ViewModel().GutterMarks().at(0).Breakpoint);
}

void DataViewsTest::moduleBrowserAndLoadInformation() {
  TBench b;
  b.Form->UpdateActions();
  QVERIFY(!b.A("ACompileBrowseModule")->isEnabled());
  QVERIFY(!b.A("ACompileLoadFileInfo")->isVisible());
  auto* button = b.Form->findChild<QToolButton*>(QStringLiteral("BtnBrowseModule"));
  QVERIFY(button && !button->isEnabled());

  // Three modules, the second without a name.
  b.WriteFile(QStringLiteral("a.c"), "int x;\n");
  test::TOmfWriter w;
  w.ModuleHeader("PROG")
      .BeginModule("FIRST")
      .SourceName("a.c")
      .Content(0x0100, {0, 0})
      .Lines({{0x0100, 1}})
      .EndModule()
      .BeginModule("")
      .Content(0x0200, {0})
      .EndModule()
      .BeginModule("THIRD")
      .Content(0x0300, {0})
      .EndModule()
      .ModuleEnd();
  const QString path = b.Dir.filePath(QStringLiteral("m.omf"));
  w.Save(path.toStdString());
  b.Form->LoadProgram(path);
  b.Form->UpdateActions();
  QVERIFY(b.A("ACompileBrowseModule")->isEnabled());
  QVERIFY(button->isEnabled());
  TDlgBrowseModule* d = b.Form->DlgBrowseModule();
  QCOMPARE(d->windowTitle(), TMainForm::ProductTitle() + QStringLiteral("浏览模块"));
  TWinDebug* debug = b.Form->DebugWindow();
  debug->ShowModule(b.Form->Omf().Modules[1].get());

  // The module shown is preselected; a click shows the attributes; OK shows the module.
  QStringList names;
  QString memo;
  WhileModal(*d, [&] {
    for (int i = 0; i < d->LBModule->count(); ++i) names << d->LBModule->item(i)->text();
    QCOMPARE(d->LBModule->currentRow(), 1);
    d->LBModule->setCurrentRow(0);
    memo = d->MemoModuleAttrib->toPlainText();
    d->BtnOK->click();
  });
  button->click();
  QCOMPARE(names, QStringList({"FIRST", "NO NAME", "THIRD"}));
  QCOMPARE(memo, QStringLiteral("Code Begin(0100),Code End(0101)\n") +
                     QString::fromStdString(b.Form->Omf().Modules[0]->SourceName) + QStringLiteral("\nC"));
  QCOMPARE(debug->CurrentModule(), b.Form->Omf().Modules[0].get());
  QCOMPARE(debug->ViewModel().TopLine(), 0);

  // Cancel leaves the window; OK with nothing selected leaves it without a module.
  WhileModal(*d, [&] {
    d->LBModule->setCurrentRow(2);
    d->BtnCancel->click();
  });
  b.A("ACompileBrowseModule")->trigger();
  QCOMPARE(debug->CurrentModule(), b.Form->Omf().Modules[0].get());
  WhileModal(*d, [&] {
    d->LBModule->clearSelection();
    d->LBModule->setCurrentRow(-1);
    d->BtnOK->click();
  });
  b.A("ACompileBrowseModule")->trigger();
  QCOMPARE(debug->CurrentModule(), nullptr);
  QCOMPARE(debug->ViewMode(), TViewMode::Disasm);
  // A double click chooses and closes.
  WhileModal(*d, [&] {
    QListWidgetItem* third = d->LBModule->item(2);
    d->LBModule->setCurrentItem(third);
    emit d->LBModule->itemDoubleClicked(third);
  });
  b.A("ACompileBrowseModule")->trigger();
  QCOMPARE(debug->CurrentModule(), b.Form->Omf().Modules[2].get());

  // Load information (its command hidden) prints the tree.
  TDlgLoadInfo* info = b.Form->DlgLoadInfo();
  QString text;
  WhileModal(*info, [&] {
    text = info->MemoInfo->toPlainText();
    info->BtnOK->click();
  });
  b.A("ACompileLoadFileInfo")->trigger();
  QVERIFY(text.startsWith(QStringLiteral("Omf File Name: ")));
  QVERIFY(text.contains(QStringLiteral("  SubModule Name:THIRD")));
  QVERIFY(text.contains(QStringLiteral("    Addr(0100)<-->Line(   1)  int x;")));
}

void DataViewsTest::listFileOutput() {
  TBench b;
  TDlgOutList* d = b.Form->DlgOutList();
  QCOMPARE(d->windowTitle(), QStringLiteral("输出列表文件设置"));
  // Nothing loaded: FFFF to 0000 proposed; confirmed unchanged: an empty file, still the message.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("empty.lst"));
  WhileModal(*d, [&] {
    QCOMPARE(d->ECodeBegin->text(), QStringLiteral("FFFF"));
    QCOMPARE(d->ECodeEnd->text(), QStringLiteral("0000"));
    QVERIFY(d->CBAddress->isChecked() && d->CBCode->isChecked() && d->CBASM->isChecked());
    d->Button1->click();
  });
  b.A("AFileOutList")->trigger();
  QVERIFY(QFileInfo::exists(b.SaveTarget));
  QCOMPARE(QFileInfo(b.SaveTarget).size(), 0);
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("列表文件已经生成"));

  // A cancelled save dialog or settings dialog writes nothing.
  b.SaveTarget.clear();
  b.Host.ClearTranscript();
  b.A("AFileOutList")->trigger();
  b.SaveTarget = b.Dir.filePath(QStringLiteral("never.lst"));
  WhileModal(*d, [&] { d->Button2->click(); });
  b.A("AFileOutList")->trigger();
  QVERIFY(!QFileInfo::exists(b.SaveTarget));
  QVERIFY(b.Host.Transcript().isEmpty());

  // Only the mnemonic column, a range typed with five digits (12345 is 2345H).
  const uint8_t code[] = {0x02, 0x01, 0x00, 0x74, 0x05};
  std::copy(std::begin(code), std::end(code), b.Form->Cpu().Code + 0x2345);
  b.SaveTarget = b.Dir.filePath(QStringLiteral("mnemonic.lst"));
  WhileModal(*d, [&] {
    // Typed blanks and letters past F are dropped.
    d->ECodeBegin->clear();
    QTest::keyClicks(d->ECodeBegin, QStringLiteral("1 2G3x45"));
    QCOMPARE(d->ECodeBegin->text(), QStringLiteral("12345"));
    d->ECodeEnd->clear();
    QTest::keyClicks(d->ECodeEnd, QStringLiteral("23 48"));
    QCOMPARE(d->ECodeEnd->text(), QStringLiteral("2348"));
    d->CBAddress->setChecked(false);
    d->CBCode->setChecked(false);
    d->Button1->click();
  });
  b.A("AFileOutList")->trigger();
  QCOMPARE(b.ReadFile(b.SaveTarget), QByteArray("LJMP  0100H\nMOV   A, #05H\n"));
  // The check boxes keep their state.
  WhileModal(*d, [&] {
    QVERIFY(!d->CBAddress->isChecked());
    QVERIFY(d->CBASM->isChecked());
    d->Button2->click();
  });
  b.A("AFileOutList")->trigger();
  // A file that cannot be written: the error, not the success.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("no dir/x.lst"));
  WhileModal(*d, [&] { d->Button1->click(); });
  b.A("AFileOutList")->trigger();
  QVERIFY(
      b.Host.Transcript().last().startsWith(QStringLiteral("不能保存文件：") + QDir::toNativeSeparators(b.SaveTarget)));
  // Up to FFFFH the listing ends there.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("end.lst"));
  WhileModal(*d, [&] {
    d->ECodeBegin->setText(QStringLiteral("FFFE"));
    d->ECodeEnd->setText(QStringLiteral("FFFF"));
    d->CBAddress->setChecked(true);
    d->Button1->click();
  });
  b.A("AFileOutList")->trigger();
  QCOMPARE(b.ReadFile(b.SaveTarget), QByteArray("FFFE   NOP\nFFFF   NOP\n"));
}

void DataViewsTest::savingMemory() {
  TBench b;
  for (int a = 0; a < 65536; ++a) {
    b.Form->Cpu().Code[a] = uint8_t(a);
    b.Form->Cpu().XData[a] = uint8_t(255 - a % 256);
  }
  // Nothing loaded: FFFF and 0000 proposed.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("rom.bin"));
  b.Texts = {QStringLiteral("0100"), QStringLiteral("010F")};
  b.A("AFileSaveROM")->trigger();
  QCOMPARE(b.Prompts, QStringList({QStringLiteral("输入16进制数据|开始地址：|FFFF"),
                                   QStringLiteral("输入16进制数据|终止地址：|0000")}));
  QByteArray bytes = b.ReadFile(b.SaveTarget);
  QCOMPARE(bytes.size(), 16);
  QCOMPARE(uint8_t(bytes.at(0)), uint8_t(0x00));
  QCOMPARE(uint8_t(bytes.at(15)), uint8_t(0x0F));
  QCOMPARE(b.Host.Transcript().last(),
           QStringLiteral("文件：") + QDir::toNativeSeparators(b.SaveTarget) + QStringLiteral("已经保存完毕"));

  const struct {
    const char* Action;
    const char* From;
    const char* To;
    int Size;
    uint8_t First;
  } cases[] = {
      {"AFileSaveRAM", "0100", "010F", 16, 0xFF},
      {"AFileSaveROM", "12G4", "1204", 1, 0x04},  // G counts 0: one byte at 1204H
      {"AFileSaveROM", "0000", "FFFF", 65536, 0x00},
      {"AFileSaveRAM", "0010", "000F", 0, 0},           // end below start: an empty file
      {"AFileSaveROM", "10000", "1FFFF", 65536, 0x00},  // entries kept to 16 bits
  };
  for (const auto& c : cases) {
    QFile::remove(b.SaveTarget);
    b.Texts = {QString::fromLatin1(c.From), QString::fromLatin1(c.To)};
    b.A(c.Action)->trigger();
    bytes = b.ReadFile(b.SaveTarget);
    QCOMPARE(bytes.size(), c.Size);
    if (c.Size) QCOMPARE(uint8_t(bytes.at(0)), c.First);
    QVERIFY(b.Host.Transcript().last().endsWith(QStringLiteral("已经保存完毕")));
  }
  // Cancelled at any step: nothing written, nothing said.
  QFile::remove(b.SaveTarget);
  b.Host.ClearTranscript();
  b.Texts = {QStringLiteral("0000"), std::nullopt};
  b.A("AFileSaveROM")->trigger();
  b.Texts = {std::nullopt};
  b.A("AFileSaveROM")->trigger();
  b.SaveTarget.clear();
  b.A("AFileSaveRAM")->trigger();
  QVERIFY(b.Host.Transcript().isEmpty());
  // A file that cannot be created.
  b.SaveTarget = b.Dir.filePath(QStringLiteral("no dir/x.bin"));
  b.Texts = {QStringLiteral("0000"), QStringLiteral("0001")};
  b.A("AFileSaveRAM")->trigger();
  QCOMPARE(b.Host.Transcript(),
           QStringList({QStringLiteral("不能保存文件：") + QDir::toNativeSeparators(b.SaveTarget)}));
  // A loaded program proposes its code range.
  b.LoadSdcc();
  b.Prompts.clear();
  b.SaveTarget = b.Dir.filePath(QStringLiteral("prog.bin"));
  b.Texts = {std::nullopt};
  b.A("AFileSaveROM")->trigger();
  QCOMPARE(b.Prompts, QStringList({QStringLiteral("输入16进制数据|开始地址：|0000")}));
}

void DataViewsTest::screenReadersSeeThePaintedTable() {
  TBench b;
  b.Form->Cpu().IRam[0x31] = 0x7F;
  b.A("AViewMemory1")->trigger();
  TWinMemory* m = b.Memory(1);
  m->SetSpace(2);
  m->SetStartAddress(0x30);
  b.Form->Cpu().SnapshotState(b.Form->PreviousState());
  b.Form->Cpu().IRam[0x31] = 0x80;
  m->RepaintView();
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(m->Grid());
  QVERIFY(grid);
  QCOMPARE(grid->role(), QAccessible::List);
  QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("存储单元表"));
  QCOMPARE(grid->childCount(), m->ViewModel().RowCount());
  QCOMPARE(grid->child(0)->text(QAccessible::Name), QStringLiteral("地址 0 1 2 3 4 5 6 7 8 9 A B C D E F"));
  QCOMPARE(grid->child(1)->text(QAccessible::Name),
           QStringLiteral("0030: 00 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
  QCOMPARE(grid->child(1)->text(QAccessible::Description), QStringLiteral("已改变：0031"));
  QCOMPARE(grid->child(1)->role(), QAccessible::ListItem);
  QCOMPARE(grid->indexOfChild(grid->child(1)), 1);
  QCOMPARE(grid->child(1)->parent(), grid);
  QCOMPARE(grid->text(QAccessible::Value), QStringLiteral("0030: 00"));
  QVERIFY(grid->childAt(grid->child(2)->rect().center().x(), grid->child(2)->rect().center().y()) == grid->child(2));
  // The other views: named controls whose texts are what is shown.
  b.A("AViewRegist")->trigger();
  // A value cell's name carries what it shows, and follows it.
  QAccessibleInterface* pc = QAccessible::queryAccessibleInterface(b.Regist()->CellWidget(1));
  b.Form->Cpu().PC = 0x0123;
  b.Regist()->ShowRegisterValues();
  QCOMPARE(pc->text(QAccessible::Name), QStringLiteral("PC的值：0123"));
  b.Texts = {QStringLiteral("yy")};
  b.A("ADebugAddValue")->trigger();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(b.Variables()->LBVariabl());
  QCOMPARE(list->text(QAccessible::Name), QStringLiteral("变量列表"));
  QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("yy: not definition"));
}

// Every control of these windows and dialogs has a name a screen reader
// says, and a label's shown text (a register's value, the number of
// breakpoints) reaches the reader.
void DataViewsTest::everyControlSpeaksToScreenReaders() {
  TBench b;
  b.LoadSdcc();
  b.Form->BreakpointTable().Add(0x006C);
  for (const char* view : {"AViewRegist", "AViewMemory1", "AViewVariable"}) b.A(view)->trigger();
  b.Texts = {QStringLiteral("counter")};
  b.A("ADebugAddValue")->trigger();
  QWidget* windows[] = {b.Regist(), b.Memory(1), b.Variables()};
  for (QWidget* w : windows) QCOMPARE(SilentControls(w), QStringList());

  TDlgBrowseBreakPoint* breakpoints = b.Form->DlgBrowseBreakPoint();
  QString count;
  WhileModal(*breakpoints, [&] {
    QCOMPARE(SilentControls(breakpoints), QStringList());
    count = QAccessible::queryAccessibleInterface(breakpoints->LBreakNum)->text(QAccessible::Name);
    breakpoints->BtnCancel->click();
  });
  b.A("ADebugBrowseBreakPoint")->trigger();
  QCOMPARE(count, QStringLiteral("断点个数：1"));

  TDlgBrowseModule* modules = b.Form->DlgBrowseModule();
  WhileModal(*modules, [&] {
    QCOMPARE(SilentControls(modules), QStringList());
    modules->BtnCancel->click();
  });
  b.A("ACompileBrowseModule")->trigger();
  TDlgLoadInfo* info = b.Form->DlgLoadInfo();
  WhileModal(*info, [&] {
    QCOMPARE(SilentControls(info), QStringList());
    info->BtnOK->click();
  });
  b.A("ACompileLoadFileInfo")->trigger();
  TDlgRegistorMange* manager = b.Form->DlgRegistorMange();
  WhileModal(*manager, [&] {
    QCOMPARE(SilentControls(manager), QStringList());
    QCOMPARE(SilentControls(manager->PropertyDialog()), QStringList());
    manager->BtnCancel->click();
  });
  b.Regist()->WindowAction(QStringLiteral("ActionRegistorMange"))->trigger();
  QCOMPARE(SilentControls(b.Form->DlgOutList()), QStringList());
}

// The debugging layout and every dialog as pictures, for the documentation:
// run under a real display (Xvfb) with WB51_SCREENSHOTS set to a folder;
// the whole screen is taken with ImageMagick's import.
void DataViewsTest::screenshots() {
  const QString folder = test::ScreenshotFolder();
  if (folder.isEmpty()) QSKIP("set WB51_SCREENSHOTS and run on a display");
  auto shoot = [&](const QString& name) { test::TakeScreenshot(folder, name); };
  TBench b;
  b.Form->setGeometry(0, 0, 1280, 800);
  b.LoadSdcc();
  for (const char* view : {"AViewRegist", "AViewMemory1", "AViewMemory2", "AViewVariable"}) b.A(view)->trigger();
  b.Memory(2)->SetSpace(2);
  b.Memory(2)->SetStartAddress(0);
  for (const char* name : {"counter", "i", "results"}) {
    b.Texts.push_back(QString::fromLatin1(name));
    b.A("ADebugAddValue")->trigger();
  }
  // One source line of main's loop: counter++ (line 13) to the loop's test (line 12).
  b.RunTo(0x00A1);
  b.A("ADebugStep")->trigger();
  const QRect area = b.Form->MdiArea()->viewport()->rect();
  const int top = area.height() * 11 / 20;
  b.Form->DebugWindow()->Frame()->setGeometry(0, 0, area.width() - 372, top);
  b.Regist()->Frame()->setGeometry(area.width() - 372, 0, 372, top);
  b.Memory(1)->Frame()->setGeometry(0, top, 486, area.height() - top);
  b.Memory(2)->Frame()->setGeometry(486, top, 486, area.height() - top);
  b.Variables()->Frame()->setGeometry(972, top, area.width() - 972, area.height() - top);
  b.Form->ShowView(TViewKind::Memory2);
  shoot(QStringLiteral("debugging-layout"));

  auto dialog = [&](QDialog& d, const QString& name, const std::function<void()>& open) {
    WhileModal(d, [&] {
      shoot(name);
      d.reject();
    });
    open();
  };
  b.Form->BreakpointTable().Add(0x006C);
  b.Form->BreakpointTable().Add(0x00C6);
  b.Form->BreakpointTable().Add(0x0003);
  dialog(*b.Form->DlgBrowseBreakPoint(), QStringLiteral("breakpoints"),
         [&] { b.A("ADebugBrowseBreakPoint")->trigger(); });
  dialog(*b.Form->DlgBrowseModule(), QStringLiteral("modules"), [&] { b.A("ACompileBrowseModule")->trigger(); });
  dialog(*b.Form->DlgLoadInfo(), QStringLiteral("load-information"), [&] { b.A("ACompileLoadFileInfo")->trigger(); });
  b.SaveTarget = b.Dir.filePath(QStringLiteral("x.lst"));
  dialog(*b.Form->DlgOutList(), QStringLiteral("list-output"), [&] { b.A("AFileOutList")->trigger(); });
  TDlgRegistorMange* manager = b.Form->DlgRegistorMange();
  WhileModal(*manager, [&] {
    shoot(QStringLiteral("register-manager"));
    manager->CLBRegistor->setCurrentRow(2);
    WhileModal(*manager->PropertyDialog(), [&] {
      shoot(QStringLiteral("register-properties"));
      manager->PropertyDialog()->reject();
    });
    manager->BtnEdit->click();
    manager->reject();
  });
  b.Regist()->WindowAction(QStringLiteral("ActionRegistorMange"))->trigger();
}

int main(int argc, char** argv) { return test::RunFrameTest<DataViewsTest>(argc, argv); }

#include "DataViewsTest.moc"
