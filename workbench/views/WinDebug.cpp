/*
 * Debug window: a gutter widget, a text widget and two scroll bars arranged around a
 * TDebugViewModel, which owns the rows, caret, scroll position and view mode. The two private
 * widgets only forward paint, mouse, key and wheel events to TWinDebug. TWinDebug hands them to
 * the model and repaints. The model calls back through TextChanged and GutterChanged, and fetches
 * target code through ReadCodeBlock. While painting, the Painting flag makes LinkOpen false, so
 * row building never reaches the target link. The mode and address actions appear both in an edit
 * menu merged into the main window and in a popup owned by context.PopupOwner.
 */
#include "views/WinDebug.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <utility>

#include "mcu/Cpu.h"
#include "mdi/ExperimentMenus.h"
#include "mdi/ViewKinds.h"
#include "objcode/Omf.h"
#include "views/PaintedRowsAccessible.h"
#include "views/ViewFont.h"

namespace wb51 {

namespace {

// Fixed pixel width; the gutter's bitmaps and numbers are drawn at x offsets 1 to 40 inside it.
constexpr int GutterWidth = 80;
constexpr int ScrollBarSize = 18;
constexpr int WheelLines = 3;

const QColor MixedSourceColour(0x40, 0x80, 0x80);  // 808040H: red 40H, green 80H, blue 80H

}  // namespace

// The gutter (PBInfo): marks and line numbers; a left click toggles a breakpoint.
class TDebugGutter : public QWidget {
 public:
  // Parented to the window, so Qt deletes it with the window.
  explicit TDebugGutter(TWinDebug& owner) : QWidget(&owner), Owner(owner) {
    setObjectName(QStringLiteral("PBInfo"));
    // Its marks and line numbers are read with the rows of the text area.
    setAccessibleName(QStringLiteral("行号与断点"));
    setFixedWidth(GutterWidth);
    setCursor(Qt::PointingHandCursor);
    // PaintGutter fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Owner.PaintGutter(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Owner.GutterClicked(event->position().toPoint());
    // The pop-up menu belongs to both painted areas.
    if (event->button() == Qt::RightButton) Owner.ShowPopup(event->globalPosition().toPoint());
  }
  // The wheel over the gutter scrolls just as it does over the text.
  void wheelEvent(QWheelEvent* event) override { Owner.Wheel(event); }

 private:
  TWinDebug& Owner;
};

// The text area (PBDebug): the rows and the caret; takes the keyboard.
// Screen readers see its rows with the gutter's line number and marks.
class TDebugText : public QWidget, public IPaintedRows {
 public:
  explicit TDebugText(TWinDebug& owner) : QWidget(&owner), Owner(owner) {
    setObjectName(QStringLiteral("PBDebug"));
    setAccessibleName(QStringLiteral("程序行"));
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Owner.PaintText(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Focus is taken first because the caret is only drawn while the text area has focus.
    setFocus(Qt::MouseFocusReason);
    Owner.TextClicked(event->position().toPoint(), event->button(), event->globalPosition().toPoint());
  }
  void keyPressEvent(QKeyEvent* event) override { Owner.KeyPressed(event); }
  void wheelEvent(QWheelEvent* event) override { Owner.Wheel(event); }
  // Repaint on focus changes so the caret appears or disappears.
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  // Arrow keys, Home and End belong to the view, not to focus navigation.
  bool focusNextPrevChild(bool) override { return false; }

 public:
  // IPaintedRows
  int AccessibleRowCount() const override { return Owner.AccessibleRows().size(); }
  // value() yields an empty pair for a row out of range, so a row count that changed between calls
  // gives empty text instead of failing.
  QString AccessibleRowText(int row) const override { return Owner.AccessibleRows().value(row).first; }
  QString AccessibleRowDescription(int row) const override { return Owner.AccessibleRows().value(row).second; }
  // Row r is the strip starting at r times the line height, matching where PaintText draws it.
  QRect AccessibleRowRect(int row) const override {
    const int pitch = Owner.Model->LineHeight();
    return QRect(0, row * pitch, width(), pitch);
  }
  QString AccessibleCurrent() const override { return AccessibleRowText(Owner.Model->CaretRow()); }

 private:
  TWinDebug& Owner;
};

// ---------------------------------------------------------------- bitmaps

QPixmap TWinDebug::BreakpointBitmap() {
  // A red open hand: palm and four fingers, outlined.
  QPixmap pixmap(16, 11);
  // The bitmaps are opaque on white, the same colour the gutter is filled with.
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(0xC0, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(5, 5, 7, 5);                              // palm
  for (int x : {5, 7, 9, 11}) p.drawLine(x, 1, x, 5);  // fingers
  p.drawLine(6, 1, 6, 1);
  p.drawLine(8, 0, 8, 0);
  p.drawLine(10, 1, 10, 1);
  p.drawLine(2, 5, 4, 7);  // thumb
  p.drawLine(2, 5, 3, 4);
  return pixmap;
}

QPixmap TWinDebug::CurrentPCBitmap() {
  // A yellow arrow with a black outline, pointing right.
  QPixmap pixmap(16, 10);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  QPainterPath arrow;
  arrow.moveTo(1, 3);
  arrow.lineTo(8, 3);
  arrow.lineTo(8, 0.5);
  arrow.lineTo(14.5, 5);
  arrow.lineTo(8, 9.5);
  arrow.lineTo(8, 7);
  arrow.lineTo(1, 7);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(0xFF, 0xFF, 0x00));
  p.drawPath(arrow);
  return pixmap;
}

QPixmap TWinDebug::RunLineBitmap() {
  // A 4×4 blue plus: a 2-wide vertical bar crossed by a 2-high horizontal bar.
  QPixmap pixmap(4, 4);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0xFF));
  p.drawRect(1, 0, 2, 4);
  p.drawRect(0, 1, 4, 2);
  return pixmap;
}

// ---------------------------------------------------------------- creation

TWinDebug::TWinDebug(IChildHost& host, const TDebugWindowContext& context)
    : TMdiChild(host, TViewKind::Debug), Cpu(context.Cpu), Reader(context.Reader), Numbers(context.Numbers) {
  setObjectName(QStringLiteral("WinDebug"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setFont(ViewFont());

  BmpBreakpoint = BreakpointBitmap();
  BmpCurrentPC = CurrentPCBitmap();
  BmpRunLine = RunLineBitmap();

  // The hooks below test Text and Gutter because the model may call them before those widgets
  // exist.
  Model = std::make_unique<TDebugViewModel>(context.Cpu, context.Omf, context.Breakpoints);
  // False while painting, so BuildRows inside PaintText works only from code already read.
  Model->LinkOpen = [this] { return !Painting && Reader.IsOpen(); };
  Model->ReadCodeBlock = [this](uint16_t start) {
    // Reads 128 bytes of code from start and marks that range in the code cache map only when the
    // read succeeded.
    if (Reader.ReadCodeRange(start, 128)) Cpu.CodeCacheMap.MarkCodeBlocks(start, 128, 1);
  };
  Model->TextChanged = [this] {
    if (Text) Text->update();
    SyncScrollBars();
    UpdateCommands();
  };
  Model->GutterChanged = [this] {
    if (Gutter) Gutter->update();
  };

  InstallPaintedRowsAccessible();
  Gutter = new TDebugGutter(*this);
  Text = new TDebugText(*this);
  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setObjectName(QStringLiteral("SBVScroll"));
  VScroll->setFixedWidth(ScrollBarSize);
  // Placeholder range; SyncScrollBars replaces it with the model's maximum.
  VScroll->setRange(0, 65535);
  VScroll->setFocusPolicy(Qt::NoFocus);
  HScroll = new QScrollBar(Qt::Horizontal, this);
  HScroll->setObjectName(QStringLiteral("SBHScroll"));
  HScroll->setFixedHeight(ScrollBarSize);
  HScroll->setRange(0, TDebugViewModel::HorizontalMax);
  HScroll->setPageStep(10);
  HScroll->setFocusPolicy(Qt::NoFocus);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(Gutter, 0, 0);
  grid->addWidget(Text, 0, 1);
  grid->addWidget(VScroll, 0, 2);
  grid->addWidget(HScroll, 1, 0, 1, 3);
  // Focusing the window focuses the text area, which handles the keys.
  setFocusProxy(Text);
  // Gutter resizes change how many rows fit; wheel events on the scroll bar are redirected (see
  // eventFilter).
  Gutter->installEventFilter(this);
  VScroll->installEventFilter(this);

  connect(VScroll, &QScrollBar::actionTriggered, this, [this](int action) { VerticalAction(action); });
  // On release the model gets EndScroll with the final thumb position. Dragging alone only tracks
  // the thumb (see VerticalAction).
  connect(VScroll, &QScrollBar::sliderReleased, this, [this] {
    Model->VScroll(TScrollCode::EndScroll, VScroll->sliderPosition());
    SyncScrollBars();
  });
  connect(HScroll, &QScrollBar::valueChanged, this, [this](int value) {
    // setValue inside SyncScrollBars emits valueChanged; Syncing stops the model from being handed
    // back the offset it just supplied.
    if (!Syncing && value != Model->HorizontalOffset()) Model->HScroll(value);
  });

  // Actions must exist before the popup adds them. ResetView measures the font before sizeHint and
  // the caption are taken.
  CreateActions();
  CreatePopup(context);
  ResetView();
  resize(sizeHint());
  setWindowTitle(QString::fromStdString(Model->Caption()));
}

TWinDebug::~TWinDebug() {
  // The hooks point into this window; the model goes with it.
  Model->TextChanged = nullptr;
  Model->GutterChanged = nullptr;
  // The popup belongs to context.PopupOwner, not to this window, so it would outlive the window
  // unless it is closed and deleted here.
  Popup->close();
  Popup->deleteLater();
}

QWidget* TWinDebug::PBInfo() const { return Gutter; }
QWidget* TWinDebug::PBDebug() const { return Text; }

void TWinDebug::CreateActions() {
  auto make = [this](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    addAction(a);
    return a;
  };
  ModeGroup = new QActionGroup(this);
  // The loop below casts index 0, 1, 2 to TViewMode, so this array must follow the enum's order:
  // Source, Mixed, Disasm.
  ACDebugSource = make("ACDebugSource", "源文件方式(&S)");
  ACDebugMix = make("ACDebugMix", "混合方式(&M)");
  ACDebugASM = make("ACDebugASM", "反汇编方式(&A)");
  const std::array<QAction*, 3> modes{ACDebugSource, ACDebugMix, ACDebugASM};
  for (size_t index = 0; index < modes.size(); ++index) {
    const auto mode = static_cast<TViewMode>(index);
    // QActionGroup is exclusive by default, so checking one mode unchecks the others.
    modes[index]->setCheckable(true);
    ModeGroup->addAction(modes[index]);
    connect(modes[index], &QAction::triggered, this, [this, mode] {
      // Only the mode changes: the module shown stays, the view does not
      // jump to the PC.
      Model->SelectMode(mode);
      UpdateCommands();
      emit ViewModeChanged();
    });
  }
  ASetShowAddr = make("SetShowAddr", "设置显示地址(&D)");
  connect(ASetShowAddr, &QAction::triggered, this, [this] { SetShowAddr(); });
  AShowFromPC = make("ShowFromPC", "从PC处开始显示(&P)");
  AShowFromPC->setShortcut(QKeySequence(Qt::Key_Space));
  // The Space shortcut only fires inside this window. KeyPressed handles Space too for when the
  // shortcut does not take it.
  AShowFromPC->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(AShowFromPC, &QAction::triggered, this, [this] { ShowFromPC(); });
  AActionReload = make("ActionReload", "刷新(&R)");
  connect(AActionReload, &QAction::triggered, this, [this] { ReloadCode(); });

  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuDebugEdit"));
  MenuEdit->addActions({ACDebugSource, ACDebugMix, ACDebugASM});
  MenuEdit->addSeparator();
  MenuEdit->addActions({ASetShowAddr, AShowFromPC});
  MenuEdit->addSeparator();
  MenuEdit->addAction(AActionReload);
}

void TWinDebug::CreatePopup(const TDebugWindowContext& context) {
  Popup = new QMenu(context.PopupOwner);
  Popup->setObjectName(QStringLiteral("PopupDebug"));
  Popup->setAccessibleName(QStringLiteral("调试窗口菜单"));
  Popup->addActions(context.PopupHead);
  Popup->addSeparator();
  Popup->addActions({ACDebugSource, ACDebugMix, ACDebugASM});
  Popup->addSeparator();
  Popup->addActions({ASetShowAddr, AShowFromPC});
  Popup->addSeparator();
  Popup->addActions(context.PopupCommands);
  Popup->addSeparator();
  // The experiments are chosen in the menu, which outlives this window.
  QPointer<TWinDebug> self(this);
  // The popup and its submenus outlive this window; the QPointer turns a later click into nothing
  // once the window is gone.
  const TExperimentMenus experiments = AddExperimentSubmenus(Popup, Popup, [self](uint16_t entry) {
    if (self) emit self->SetPCRequested(entry);
  });
  experiments.Software->setObjectName(QStringLiteral("SetPCSoftTest"));
  experiments.Hardware->setObjectName(QStringLiteral("SetPCHardTest"));
  Popup->addSeparator();
  Popup->addAction(AActionReload);
}

// Finds a window action by object name, or returns nullptr when none matches.
QAction* TWinDebug::WindowAction(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QList<TMenuGroup> TWinDebug::MergeMenus() const { return {{ViewKindInfo(TViewKind::Debug).MenuGroup, MenuEdit}}; }

// ---------------------------------------------------------------- state

bool TWinDebug::ShowsAsmSource() const {
  const TDefModuleInfo* module = Model->CurrentModule();
  // The extension is compared in upper case, so "prog.asm" counts. No current module gives false.
  return module && QFileInfo(QString::fromStdString(module->SourceName)).suffix().toUpper() == QStringLiteral("ASM");
}

void TWinDebug::SetViewMode(TViewMode mode) {
  Model->SetViewMode(mode);
  RepaintText();
}

void TWinDebug::UpdateCommands() {
  const TViewMode mode = Model->ViewMode();
  ACDebugSource->setChecked(mode == TViewMode::Source);
  ACDebugMix->setChecked(mode == TViewMode::Mixed);
  ACDebugASM->setChecked(mode == TViewMode::Disasm);
  // Set-address, show-from-PC and reload apply only in disassembly mode, so they are disabled in
  // the other modes.
  const bool disasm = mode == TViewMode::Disasm;
  ASetShowAddr->setEnabled(disasm);
  AShowFromPC->setEnabled(disasm);
  AActionReload->setEnabled(disasm);
  const QString caption = QString::fromStdString(Model->Caption());
  // The title is only set when the caption actually changed.
  if (windowTitle() != caption) setWindowTitle(caption);
}

void TWinDebug::SyncScrollBars() {
  if (!VScroll || !HScroll) return;
  Syncing = true;
  VScroll->setRange(0, Model->ScrollMaximum());
  // The page step is the number of visible rows, kept at least 1 so the bar has a valid step even
  // when the area is shorter than one row.
  VScroll->setPageStep(std::max(Model->GutterRowCount(), 1));
  // Not while dragging: setting the value would snap the thumb away from the mouse.
  if (!VScroll->isSliderDown()) VScroll->setValue(Model->ScrollPosition());
  HScroll->setValue(Model->HorizontalOffset());
  Syncing = false;
}

void TWinDebug::MeasureFont() {
  const QFontMetrics fm(font());
  // Character width is taken from 'W', so with a fixed-pitch font every column is this wide.
  Model->SetMetrics(fm.height(), fm.horizontalAdvance(QLatin1Char('W')));
  UpdateRowCount();
}

void TWinDebug::UpdateRowCount() {
  // Called during setup before the gutter exists; there is no height to measure then.
  if (!Gutter) return;
  Model->SetAreaHeight(Gutter->height());
}

// Zero columns while the text area does not exist.
int TWinDebug::VisibleColumns() const { return Text ? Text->width() / Model->CharWidth() : 0; }

// ---------------------------------------------------------------- operations

void TWinDebug::RepaintText() { Model->RepaintText(); }

void TWinDebug::RepaintGutter() {
  // The gutter falls back to disassembly when there is no module to show,
  // at once, as its painting would.
  const TViewMode before = Model->ViewMode();
  // Called for its side effect: building the marks can switch the mode to disassembly. The mode is
  // compared so the checkmarks and caption follow.
  Model->GutterMarks();
  if (Model->ViewMode() != before) UpdateCommands();
  Gutter->update();
}

void TWinDebug::RepaintView() {
  RepaintText();
  RepaintGutter();
}

void TWinDebug::FollowAddress(uint16_t address) { Model->FollowAddress(address); }

void TWinDebug::ShowPC(uint16_t pc) {
  RepaintGutter();
  const TViewMode before = Model->ViewMode();
  Model->FollowAddress(pc);
  // If following the PC switched the mode, the rows are rebuilt in the new mode and the follow is
  // repeated against them.
  if (Model->ViewMode() != before) {
    RepaintText();
    Model->FollowAddress(pc);
  }
  // Repainted again so the gutter shows the PC mark at its new row.
  RepaintGutter();
}

void TWinDebug::ResetView() {
  Model->ResetView();
  // The window keeps the metrics of its font.
  MeasureFont();
  Model->RepaintText();
}

void TWinDebug::ReloadCode() { Model->ReloadCode(); }

void TWinDebug::ShowModule(const TDefModuleInfo* module) { Model->ShowModule(module); }

void TWinDebug::ShowModuleSource(const TDefModuleInfo* module) {
  Model->SetCurrentModule(module);
  Model->SetViewMode(TViewMode::Source);
  Model->SetTopLine(0);
  Model->RepaintText();
}

void TWinDebug::ToggleBreakpointAtRow(int row) { Model->ToggleBreakpointAtRow(row); }

void TWinDebug::SetShowAddr() {
  // Offers the current PC as the default. A cancelled prompt changes nothing.
  const std::optional<uint32_t> value = Numbers.AskAddress("设置显示地址", Cpu.PC);
  if (!value) return;
  // Only the low 16 bits of the entered value are used.
  Model->ShowFrom(static_cast<uint16_t>(*value));
  // Focus goes back to the text area after the prompt closes.
  Text->setFocus();
}

void TWinDebug::ShowFromPC() { Model->ShowFrom(Cpu.PC); }

// ---------------------------------------------------------------- events

void TWinDebug::showEvent(QShowEvent* event) {
  TMdiChild::showEvent(event);
  // Only on the first show, when real sizes exist: measure the font, read the code and ask for a
  // refresh.
  if (Shown) return;
  Shown = true;
  MeasureFont();
  ReloadCode();
  emit RefreshRequested();
}

bool TWinDebug::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the scroll bar scrolls by lines as over the text; the
  // bar's own wheel handling would move its thumb as if dragged, with no
  // release to end the drag.
  if (watched == VScroll && event->type() == QEvent::Wheel) {
    Wheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  // The event is not consumed; the gutter still handles its own resize.
  if (watched == Gutter && event->type() == QEvent::Resize) {
    UpdateRowCount();
    Model->RepaintText();
  }
  return TMdiChild::eventFilter(watched, event);
}

void TWinDebug::PaintText(QPainter& painter) {
  painter.fillRect(Text->rect(), Qt::white);
  painter.setFont(font());
  // The row table is rebuilt at every paint (without talking to the
  // emulator: code is read when the view changes, outside painting).
  Painting = true;
  Model->BuildRows();
  Painting = false;
  // After a resize the caret may lie below the last row: keep it on a row.
  Model->ClampCaret(Text->width(), Text->height());
  const QFontMetrics fm(font());
  const int lineHeight = Model->LineHeight();
  const QColor windowText = palette().color(QPalette::WindowText);
  for (int r = 0; r < Model->BuiltRows(); ++r) {
    const std::string text = Model->VisibleText(r);
    if (text.empty()) continue;
    switch (Model->RowColour(r)) {
      case TRowColour::WindowText:
        painter.setPen(windowText);
        break;
      case TRowColour::MixedSource:
        painter.setPen(MixedSourceColour);
        break;
      case TRowColour::MixedCode:
        painter.setPen(Qt::black);
        break;
    }
    // Baseline is the row top plus a 2-pixel margin plus the ascent; PaintGutter uses the same
    // offset so line numbers align with the text.
    painter.drawText(QPoint(0, r * lineHeight + 2 + fm.ascent()), QString::fromStdString(text));
  }
  // The caret is a 2-pixel bar at its column, drawn only while the text area has focus.
  if (Text->hasFocus())
    painter.fillRect(Model->CaretColumn() * Model->CharWidth(), Model->CaretRow() * lineHeight + 2, 2, lineHeight,
                     windowText);
}

QList<QPair<QString, QString>> TWinDebug::AccessibleRows() const {
  // The rows as the last paint built them: what a reader says is what the
  // window shows.
  QList<QPair<QString, QString>> rows;
  const std::vector<TGutterRow> marks = Model->GutterMarks();
  for (int r = 0; r < Model->BuiltRows(); ++r) {
    // A row beyond the marks gets a default-constructed mark.
    const TGutterRow mark = static_cast<size_t>(r) < marks.size() ? marks[static_cast<size_t>(r)] : TGutterRow();
    QString text = QString::fromStdString(Model->VisibleText(r)).trimmed();
    if (mark.LineNumber != -1) text = QString::number(mark.LineNumber) + QLatin1Char(' ') + text;
    QStringList notes;
    if (mark.CurrentPC) notes << QStringLiteral("当前PC");
    if (mark.Breakpoint) notes << QStringLiteral("断点");
    if (mark.RunLine) notes << QStringLiteral("有代码");
    // Trimmed again for rows whose text was empty, so "12 " is read as "12".
    rows.append({text.trimmed(), notes.join(QStringLiteral("，"))});
  }
  return rows;
}

void TWinDebug::PaintGutter(QPainter& painter) {
  painter.fillRect(Gutter->rect(), Qt::white);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics fm(font());
  const int lineHeight = Model->LineHeight();
  const std::vector<TGutterRow> marks = Model->GutterMarks();
  for (size_t r = 0; r < marks.size(); ++r) {
    const int y = static_cast<int>(r) * lineHeight;
    const TGutterRow& g = marks[r];
    // The x offsets keep the run mark, breakpoint, PC arrow and line number (at 40) in separate
    // columns of the gutter.
    if (g.RunLine) painter.drawPixmap(1, y + 6, BmpRunLine);
    if (g.Breakpoint) painter.drawPixmap(4, y + 3, BmpBreakpoint);
    if (g.CurrentPC) painter.drawPixmap(22, y + 3, BmpCurrentPC);
    if (g.LineNumber != -1)
      painter.drawText(QPoint(40, y + 2 + fm.ascent()), QString::asprintf("%4d", static_cast<int>(g.LineNumber)));
  }
}

// Pixel to row by integer division: y 35 with 16-pixel rows is row 2.
void TWinDebug::GutterClicked(QPoint pos) { Model->ToggleBreakpointAtRow(pos.y() / Model->LineHeight()); }

void TWinDebug::TextClicked(QPoint pos, Qt::MouseButton button, QPoint globalPos) {
  // The caret may land past the last row or column, so it is clamped right after.
  Model->SetCaret(pos.y() / Model->LineHeight(), pos.x() / Model->CharWidth());
  Model->ClampCaret(Text->width(), Text->height());
  Text->update();
  if (button == Qt::RightButton) ShowPopup(globalPos);
}

void TWinDebug::KeyPressed(QKeyEvent* event) {
  // Keys passed straight to the model as caret and scroll moves.
  static const std::pair<int, TDebugKey> ViewKeys[] = {
      {Qt::Key_Home, TDebugKey::Home},     {Qt::Key_End, TDebugKey::End},
      {Qt::Key_Left, TDebugKey::Left},     {Qt::Key_Right, TDebugKey::Right},
      {Qt::Key_Up, TDebugKey::Up},         {Qt::Key_Down, TDebugKey::Down},
      {Qt::Key_PageUp, TDebugKey::PageUp}, {Qt::Key_PageDown, TDebugKey::PageDown}};
  const auto viewKey = std::find_if(std::begin(ViewKeys), std::end(ViewKeys),
                                    [&](const auto& entry) { return entry.first == event->key(); });
  if (viewKey != std::end(ViewKeys)) {
    Model->Key(viewKey->second, VisibleColumns());
  } else if (event->key() == Qt::Key_Escape) {
    // Reaches the window only when the Stop command did not take the key.
    emit StopRequested();
  } else if (event->key() == Qt::Key_Space) {
    // In disassembly view Space belongs to "show from PC" (also when its
    // shortcut did not take the key); elsewhere it follows the PC.
    if (Model->ViewMode() == TViewMode::Disasm)
      ShowFromPC();
    else
      Model->Key(TDebugKey::Space, VisibleColumns());
  } else {
    // Unhandled keys are ignored so a parent or a shortcut can take them.
    event->ignore();
    return;
  }
  // After any handled key, the caret is clamped, both areas are repainted and the bars are synced.
  Model->ClampCaret(Text->width(), Text->height());
  Text->update();
  Gutter->update();
  SyncScrollBars();
  event->accept();
}

void TWinDebug::ShowPopup(QPoint globalPos) {
  // Emitted before the menu opens so receivers can update its actions first.
  emit ContextMenuAboutToShow();
  Popup->popup(globalPos);
}

void TWinDebug::Wheel(QWheelEvent* event) {
  // angleDelta counts 120 per notch; 240 gives 2 steps, or 6 lines. Deltas under 120 give 0 steps
  // and no scroll.
  const int steps = event->angleDelta().y() / 120;
  for (int i = 0; i < std::abs(steps) * WheelLines; ++i)
    Model->VScroll(steps > 0 ? TScrollCode::LineUp : TScrollCode::LineDown, 0);
  Model->ClampCaret(Text->width(), Text->height());
  SyncScrollBars();
  event->accept();
}

void TWinDebug::VerticalAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      Model->VScroll(TScrollCode::LineDown, 0);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      Model->VScroll(TScrollCode::LineUp, 0);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      Model->VScroll(TScrollCode::PageDown, 0);
      break;
    case QAbstractSlider::SliderPageStepSub:
      Model->VScroll(TScrollCode::PageUp, 0);
      break;
    case QAbstractSlider::SliderMove:
      // The thumb follows the mouse; disassembly moves when the drag ends.
      Model->VScroll(TScrollCode::ThumbTrack, VScroll->sliderPosition());
      // Returns without setting the slider, so the thumb stays under the mouse.
      return;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
      // A jump to either end acts as a finished drag: the position, then EndScroll.
      Model->VScroll(TScrollCode::ThumbPosition, VScroll->sliderPosition());
      Model->VScroll(TScrollCode::EndScroll, VScroll->sliderPosition());
      break;
    default:
      // Other actions leave the model untouched.
      return;
  }
  // The thumb takes the model's position, which may differ from the one asked for.
  VScroll->setSliderPosition(Model->ScrollPosition());
}

}  // namespace wb51
