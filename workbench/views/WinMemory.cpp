/*
 * Shows one memory window's table. TWinMemory builds the grid widget, two scroll bars and the
 * space and address commands, then wires the model's RepaintAll, RepaintCell and CodeWritten
 * callbacks to the grid and to the CodeChanged signal. TMemoryGrid paints cells from the model's
 * rectangles and texts and turns keys, clicks and wheel steps into model calls. After each such
 * call it asks the owner to bring the scroll bars in line through SyncScrollBars. The Syncing flag
 * stops the horizontal bar's valueChanged from feeding back into the model while SyncScrollBars
 * sets it.
 */
#include "views/WinMemory.h"

#include <qdrawutil.h>
#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "mcu/Cpu.h"
#include "mdi/ViewKinds.h"
#include "views/ViewFont.h"

namespace wb51 {

namespace {

// Fixed thickness in pixels of both scroll bars.
constexpr int ScrollBarSize = 18;
// Rows moved per wheel notch, so one notch of 120 angle units scrolls three rows.
constexpr int WheelRows = 3;

// Indexed by the space number that SetSpace casts straight to TMemorySpace, so position k names
// and captions space k.
const char* const SpaceActionNames[] = {"ActionROM", "ActionRAM", "ActionInCPU", "ActionReg"};
const char* const SpaceActionCaptions[] = {"程序存储区(&O)", "数据存储区(&A)", "CPU内部存储区(&I)", "特殊寄存器区(&R)"};

// Grid lines between data cells; the darker shade is for a data background that is itself silver.
const QColor DataLine(0xC0, 0xC0, 0xC0);  // silver
const QColor DataLineOnSilver(0x80, 0x80, 0x80);

QRect ToQRect(const TCellRect& r) { return QRect(r.X, r.Y, r.Width, r.Height); }

}  // namespace

// The table: header row, address column, 16 byte columns and a blank one,
// painted cell by cell; takes the keyboard.
class TMemoryGrid : public QWidget, public IPaintedRows {
 public:
  // Opaque painting is allowed because paintEvent fills the whole exposed rectangle with the Base
  // colour before drawing cells.
  explicit TMemoryGrid(TWinMemory& owner) : QWidget(&owner), Owner(owner) {
    setObjectName(QStringLiteral("MemoryGrid"));
    setAccessibleName(QStringLiteral("存储单元表"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
  }

  // Incremented once per cell drawn in paintEvent and read through CellsPainted.
  long Painted = 0;

  // A cell with the grid lines right of it and below it.
  void UpdateCell(TMemoryCell cell) {
    // Widened by one pixel right and down because paintEvent draws the cell's grid lines at
    // right()+1 and bottom()+1; an empty rectangle is skipped, as it is when painting.
    const QRect r = ToQRect(Owner.Model->CellRect(cell));
    if (!r.isEmpty()) update(r.adjusted(0, 0, 1, 1));
  }
  // Invalidates only the old and the new caret rectangles, and nothing when the caret has not
  // moved; LastCaret holds what was last invalidated.
  void MoveCaret() {
    const QRect caret = ToQRect(Owner.Model->CaretRect());
    if (caret == LastCaret) return;
    if (!LastCaret.isEmpty()) update(LastCaret);
    if (!caret.isEmpty()) update(caret);
    LastCaret = caret;
  }

  // IPaintedRows
  int AccessibleRowCount() const override { return Owner.Model->RowCount(); }
  QString AccessibleRowText(int row) const override {
    const TMemoryViewModel& m = *Owner.Model;
    // Row 0 is the header: its cells 0 to LastByteColumn are joined with single spaces; other rows
    // use the model's row text.
    if (row == 0) {
      QString header = QString::fromStdString(m.CellText({0, 0}));
      for (int c = 1; c <= TMemoryViewModel::LastByteColumn; ++c)
        header += QLatin1Char(' ') + QString::fromStdString(m.CellText({0, c}));
      return header;
    }
    return QString::fromStdString(m.RowText(row));
  }
  QString AccessibleRowDescription(int row) const override {
    return QString::fromStdString(Owner.Model->RowChanges(row));
  }
  QRect AccessibleRowRect(int row) const override {
    const int pitch = Owner.Model->RowPitch();
    return QRect(0, row * pitch, width(), pitch);
  }
  QString AccessibleCurrent() const override {
    const TMemoryViewModel& m = *Owner.Model;
    const TMemoryCell cell = m.Current();
    const std::string byte = m.CellText(cell);
    // A cell without text, such as the blank column, has nothing to announce.
    if (byte.empty()) return {};
    // SFR offsets are shown from 0x80, so a cell at offset 0x05 reads as "0085: " followed by its
    // byte.
    const uint32_t offset = m.CellOffset(cell) + (m.Space() == TMemorySpace::Sfr ? 0x80 : 0);
    return QString::asprintf("%.4X: ", offset) + QString::fromStdString(byte);
  }

 protected:
  // Visits every row and column but draws only cells whose rectangle, widened by the grid-line
  // pixel, meets the damaged region, so a refresh that invalidates a few cells paints only those
  // and Painted counts exactly them.
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Base));
    p.setFont(font());
    const TMemoryViewModel& m = *Owner.Model;
    const QFontMetrics fm(font());
    const QColor face = palette().color(QPalette::Button);
    const QColor window = Qt::white;
    const QColor dataLine = window == DataLine ? DataLineOnSilver : DataLine;
    for (int r = 0; r < m.RowCount(); ++r) {
      for (int c = 0; c < TMemoryViewModel::Columns; ++c) {
        const QRect cell = ToQRect(m.CellRect({r, c}));
        if (cell.isEmpty() || !event->region().intersects(cell.adjusted(0, 0, 1, 1))) continue;
        ++Painted;
        // The header row and the address column are fixed cells: button face, black lines and a
        // shaded panel; data cells get white and the lighter lines.
        const bool fixed = r == 0 || c == 0;
        p.fillRect(cell, fixed ? face : window);
        p.setPen(fixed ? Qt::black : dataLine);
        p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
        p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        if (fixed) qDrawShadePanel(&p, cell, palette(), false, 1);
        const QString text = QString::fromStdString(m.CellText({r, c}));
        if (text.isEmpty()) continue;
        // A data cell the model marks as changed is drawn in red.
        p.setPen(!fixed && m.CellChanged({r, c}) ? QColor(Qt::red) : QColor(Qt::black));
        // Centres the text: with a cell 24 pixels wide and text 14 wide, x is the cell's left plus
        // 5; the baseline sits 3 pixels below the top plus the ascent.
        const int x = cell.left() + (cell.width() - fm.horizontalAdvance(text)) / 2;
        p.drawText(QPoint(x, cell.top() + 3 + fm.ascent()), text);
      }
    }
    // The caret while the window is active and the table has the keyboard.
    if (hasFocus()) {
      const QRect caret = ToQRect(m.CaretRect());
      if (!caret.isEmpty()) p.fillRect(caret, palette().color(QPalette::WindowText));
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The model gets the new area first, so the scroll bars then follow its new row count and
    // VerticalMax.
    Owner.Model->SetAreaSize(width(), height());
    Owner.SyncScrollBars();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // Keypad digits are not typed; neither are Ctrl, Alt or Meta with a
    // letter or digit (Ctrl+C is a command, not the digit C).
    const bool typing =
        !(event->modifiers() & (Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Key codes 0 to 9 become digit values 0 to 9.
    if (typing && key >= Qt::Key_0 && key <= Qt::Key_9) {
      Owner.Model->TypeDigit(key - Qt::Key_0);
    } else if (typing && key >= Qt::Key_A && key <= Qt::Key_F) {
      // Letters A to F become 10 to 15, so Key_C types 12; other letters fall through and are
      // ignored.
      Owner.Model->TypeDigit(key - Qt::Key_A + 10);
    } else if (key == Qt::Key_Left) {
      Owner.Model->Key(TMemoryKey::Left);
    } else if (key == Qt::Key_Right) {
      Owner.Model->Key(TMemoryKey::Right);
    } else if (key == Qt::Key_Up) {
      Owner.Model->Key(TMemoryKey::Up);
    } else if (key == Qt::Key_Down) {
      Owner.Model->Key(TMemoryKey::Down);
    } else {
      // Unhandled keys are ignored so they travel on to the parent window and its shortcuts.
      event->ignore();
      return;
    }
    event->accept();
    // A handled key may move the caret past the visible rows, so both the caret and the scroll
    // bars are brought up to date.
    MoveCaret();
    Owner.SyncScrollBars();
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Takes focus first because paintEvent draws the caret only while the table has focus.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    Owner.Model->Press(pos.x(), pos.y());
    MoveCaret();
    // The right button moves the caret to the clicked cell and then opens the menu at the press
    // point.
    if (event->button() == Qt::RightButton) Owner.Popup->popup(event->globalPosition().toPoint());
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    event->accept();
    // The right button opened the menu on its press; the menu key and
    // Shift+F10 open it below the caret.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    const QRect caret = ToQRect(Owner.Model->CaretRect());
    // Without a caret rectangle the menu opens at the table's top-left corner.
    Owner.Popup->popup(mapToGlobal(caret.isEmpty() ? QPoint(0, 0) : caret.bottomRight()));
  }
  void wheelEvent(QWheelEvent* event) override {
    // Deltas smaller than one notch truncate to zero steps and move nothing; one notch up (+120)
    // moves the scroll position back by three rows.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
      Owner.Model->ScrollEnd(Owner.Model->ScrollPosition() - steps * WheelRows);
      Owner.SyncScrollBars();
    }
    // Always accepted, so the wheel never scrolls an enclosing widget.
    event->accept();
  }
  // Gaining or losing focus shows or hides the caret, since paintEvent draws it only with focus.
  void focusInEvent(QFocusEvent*) override { MoveCaretOrRedraw(); }
  void focusOutEvent(QFocusEvent*) override { MoveCaretOrRedraw(); }
  // Arrow keys belong to the table, not to focus navigation.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // Unlike MoveCaret, repaints even when the caret rectangle did not change, which the focus
  // change needs.
  void MoveCaretOrRedraw() {
    if (!LastCaret.isEmpty()) update(LastCaret);
    LastCaret = ToQRect(Owner.Model->CaretRect());
    if (!LastCaret.isEmpty()) update(LastCaret);
  }

  TWinMemory& Owner;
  QRect LastCaret;
};

// Any number other than 2 gives window 1, with view kind Memory1.
TWinMemory::TWinMemory(IChildHost& host, const TMemoryWindowContext& context, int number)
    : TMdiChild(host, number == 2 ? TViewKind::Memory2 : TViewKind::Memory1),
      Model(std::make_unique<TMemoryViewModel>(context.Cpu, context.Previous, context.Reader)),
      Numbers(context.Numbers),
      MemoryNumber(number == 2 ? 2 : 1) {
  InstallPaintedRowsAccessible();
  setObjectName(QStringLiteral("WinMemory%1").arg(MemoryNumber));
  setAccessibleName(QStringLiteral("存储空间%1").arg(MemoryNumber));
  setFont(ViewFont());
  const QFontMetrics fm(font());
  Model->SetMetrics(fm.horizontalAdvance(QLatin1Char('W')), fm.height());

  GridWidget = new TMemoryGrid(*this);
  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setObjectName(QStringLiteral("SBVScroll"));
  VScroll->setAccessibleName(QStringLiteral("垂直滚动条"));
  VScroll->setFixedWidth(ScrollBarSize);
  // The scroll bars never take focus, so the keyboard stays with the table.
  VScroll->setFocusPolicy(Qt::NoFocus);
  HScroll = new QScrollBar(Qt::Horizontal, this);
  HScroll->setObjectName(QStringLiteral("SBHScroll"));
  HScroll->setAccessibleName(QStringLiteral("水平滚动条"));
  HScroll->setFixedHeight(ScrollBarSize);
  // The bar chooses the first byte column shown, from 1 to the last column; column 0, the address
  // column, is not a scroll position.
  HScroll->setRange(1, TMemoryViewModel::Columns - 1);
  HScroll->setFocusPolicy(Qt::NoFocus);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(GridWidget, 0, 0);
  grid->addWidget(VScroll, 0, 1);
  grid->addWidget(HScroll, 1, 0);
  // Focusing the window hands the keyboard to the table.
  setFocusProxy(GridWidget);

  // A full repaint also re-tracks the caret, whose rectangle may have moved with the content.
  Model->RepaintAll = [this] {
    GridWidget->update();
    GridWidget->MoveCaret();
  };
  // A single-cell change invalidates only that cell and its grid lines.
  Model->RepaintCell = [this](TMemoryCell cell) { GridWidget->UpdateCell(cell); };
  Model->CodeWritten = [this] { emit CodeChanged(); };

  connect(VScroll, &QScrollBar::actionTriggered, this, [this](int action) { VerticalAction(action); });
  // While dragging only the caption follows the thumb; on release the view jumps to the thumb
  // position and the bars are resynced.
  connect(VScroll, &QScrollBar::sliderReleased, this, [this] {
    Model->ScrollEnd(VScroll->sliderPosition());
    UpdateCaption();
    SyncScrollBars();
  });
  connect(HScroll, &QScrollBar::valueChanged, this, [this](int value) {
    // Ignores the change that SyncScrollBars itself makes, so the model's left column is not
    // written back to itself.
    if (Syncing) return;
    Model->SetLeftColumn(value);
    GridWidget->MoveCaret();
  });

  // SetSpace checks SpaceActions.at(space), so the actions must exist before the first space is
  // chosen.
  CreateActions();
  SetSpace(0);
  resize(sizeHint());
}

TWinMemory::~TWinMemory() {
  // The callbacks are cleared so no model notification reaches the table while the window is being
  // destroyed.
  Model->RepaintAll = nullptr;
  Model->RepaintCell = nullptr;
  Model->CodeWritten = nullptr;
  // The table reads the model (painting, screen readers): it goes first.
  delete GridWidget;
  GridWidget = nullptr;
}

QWidget* TWinMemory::Grid() const { return GridWidget; }

long TWinMemory::CellsPainted() const { return GridWidget->Painted; }

void TWinMemory::CreateActions() {
  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuMemoryEdit"));
  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("PopupMemory"));
  Popup->setAccessibleName(QStringLiteral("存储窗口菜单"));
  // An exclusive group: checking one space action unchecks the others, in both menus, since they
  // share the same action objects.
  auto* group = new QActionGroup(this);
  for (int space = 0; space < 4; ++space) {
    auto* a = new QAction(QString::fromUtf8(SpaceActionCaptions[space]), this);
    a->setObjectName(QString::fromLatin1(SpaceActionNames[space]));
    a->setCheckable(true);
    a->setData(space);
    group->addAction(a);
    // Added to the window as well, so WindowAction can find it by object name.
    addAction(a);
    connect(a, &QAction::triggered, this, [this, space] { SetSpace(space); });
    SpaceActions << a;
  }
  auto* setStart = new QAction(QStringLiteral("显示地址(&S)"), this);
  setStart->setObjectName(QStringLiteral("ActionSetStartAddr"));
  connect(setStart, &QAction::triggered, this, [this] { AskStartAddress(); });
  auto* reload = new QAction(QStringLiteral("刷新(&R)"), this);
  reload->setObjectName(QStringLiteral("ActionReload"));
  connect(reload, &QAction::triggered, this, [this] {
    Reload();
    GridWidget->update();
  });
  addAction(setStart);
  addAction(reload);
  for (QMenu* menu : {MenuEdit, Popup}) {
    menu->addActions(SpaceActions);
    menu->addSeparator();
    menu->addAction(setStart);
    menu->addSeparator();
    menu->addAction(reload);
  }
}

// Linear search of the window's own actions by object name; returns nullptr when none matches.
QAction* TWinMemory::WindowAction(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QList<TMenuGroup> TWinMemory::MergeMenus() const { return {{ViewKindInfo(*ViewKind()).MenuGroup, MenuEdit}}; }

// ---------------------------------------------------------------- operations

void TWinMemory::SetSpace(int space) {
  // Space numbers outside 0 to 3 are ignored.
  if (space < 0 || space > 3) return;
  Model->SelectSpace(static_cast<TMemorySpace>(space));
  SpaceActions.at(space)->setChecked(true);
  UpdateCaption();
  SyncScrollBars();
}

void TWinMemory::Reload() { Model->Reload(); }

void TWinMemory::RefreshFromTarget() {
  if (Model->Space() != TMemorySpace::Code) Model->Reload();
}

void TWinMemory::RepaintView() { Model->MarkChanges(); }

void TWinMemory::TargetWasReset() {
  if (Model->Space() != TMemorySpace::Code) return;
  Model->Reload();
  GridWidget->update();
}

void TWinMemory::SetStartAddress(uint32_t address) {
  Model->SetStartAddress(address);
  SyncScrollBars();
  // Gives the keyboard back to the table after the address input closes.
  GridWidget->setFocus();
}

void TWinMemory::AskStartAddress() {
  // Offers the current start address as the default; a cancelled input returns no value and
  // changes nothing.
  const std::optional<uint32_t> value = Numbers.AskValue("显示地址", Model->StartAddress());
  if (value) SetStartAddress(*value);
}

void TWinMemory::UpdateCaption() {
  const QString caption = QString::fromStdString(Model->Caption());
  if (windowTitle() != caption) setWindowTitle(caption);
}

void TWinMemory::SyncScrollBars() {
  Syncing = true;
  VScroll->setRange(0, Model->VerticalMax());
  // The page step is the row count less one, at least 1: nine rows give a page step of 8.
  VScroll->setPageStep(std::max(Model->RowCount() - 1, 1));
  // The value is left alone while the thumb is held, so a sync does not fight the drag, and is
  // clamped to VerticalMax.
  if (!VScroll->isSliderDown()) VScroll->setValue(std::min(Model->ScrollPosition(), Model->VerticalMax()));
  HScroll->setValue(Model->LeftColumn());
  Syncing = false;
}

void TWinMemory::VerticalAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderMove:
      // The caption follows the thumb; the view moves when it is let go.
      Model->ScrollTrack(VScroll->sliderPosition());
      UpdateCaption();
      return;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
      Model->ScrollEnd(VScroll->sliderPosition());
      UpdateCaption();
      break;
    // Other actions, such as no action, leave the view unchanged.
    default:
      return;
  }
}

// ---------------------------------------------------------------- events

void TWinMemory::showEvent(QShowEvent* event) {
  TMdiChild::showEvent(event);
  // Only the first show reads the target; later shows keep the data already loaded.
  if (Shown) return;
  Shown = true;
  Reload();
  GridWidget->update();
}

void TWinMemory::changeEvent(QEvent* event) {
  TMdiChild::changeEvent(event);
  // The caret shows only while the window is active.
  if (event->type() == QEvent::ActivationChange && GridWidget) GridWidget->update();
}

}  // namespace wb51
