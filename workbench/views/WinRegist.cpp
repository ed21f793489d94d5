/*
 * Shows the registers as fixed-size cells in a scroll area: a push button for each raised cell (a
 * name that opens an edit) and a sunken label for the others (a value). Cells are placed by
 * TRegisterViewModel::CellPosition for the viewport width; they are laid out again on every
 * viewport resize through the event filter and on every show. ShowRegisterValues and ReadRegisters
 * repaint only the cells whose indices the model returns. An edit goes through the number input to
 * the model, and an edited cell with a negative Register also emits PCChanged.
 */
#include "views/WinRegist.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "mcu/Cpu.h"
#include "mdi/ProductTitle.h"
#include "mdi/ViewKinds.h"
#include "views/ViewFont.h"

namespace wb51 {

namespace {
constexpr int MinimumWidth = 120;
const QColor ChangedColour(0xFF, 0, 0);  // colour value 255
}  // namespace

TWinRegist::TWinRegist(IChildHost& host, const TRegistWindowContext& context)
    : TMdiChild(host, TViewKind::Regist),
      Model(std::make_unique<TRegisterViewModel>(context.Cpu, context.Previous)),
      Reader(context.Reader),
      Numbers(context.Numbers) {
  setObjectName(QStringLiteral("WinRegist"));
  setWindowTitle(QStringLiteral("寄存器(%1)").arg(ProductTitle()));
  setAccessibleName(QStringLiteral("寄存器"));
  setMinimumWidth(MinimumWidth);
  setFont(ViewFont());

  Scroll = new QScrollArea(this);
  Scroll->setObjectName(QStringLiteral("RegistScroll"));
  Scroll->setAccessibleName(QStringLiteral("寄存器列表"));
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The sheet keeps the size LayoutCells gives it, so the area scrolls vertically over the model's
  // height.
  Scroll->setWidgetResizable(false);
  Sheet = new QWidget;
  Sheet->setObjectName(QStringLiteral("RegistCells"));
  Sheet->setAccessibleName(QStringLiteral("寄存器单元"));
  Scroll->setWidget(Sheet);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Scroll);
  // Viewport resizes reach eventFilter, which lays the cells out again.
  Scroll->viewport()->installEventFilter(this);

  // The cells, in creation order: PC name, PC value, then name and value of
  // each visible register.
  const std::vector<TRegisterCell>& cells = Model->Cells();
  for (size_t k = 0; k < cells.size(); ++k) {
    const TRegisterCell& cell = cells[k];
    QWidget* widget = nullptr;
    // A value cell is named after the cell before it, its name cell, as the creation order pairs
    // them.
    const QString name = QString::fromStdString(cell.Raised ? cell.Caption : cells[k - 1].Caption);
    if (cell.Raised) {
      auto* button = new QPushButton(name, Sheet);
      // Reached with Tab and edited with Space; a click leaves the focus where it was.
      button->setFocusPolicy(Qt::TabFocus);
      button->setAccessibleName(name);
      button->setAccessibleDescription(QStringLiteral("修改%1的值").arg(name));
      // k is the name cell's index, the one EditCell expects.
      connect(button, &QPushButton::clicked, this, [this, k] { EditCell(static_cast<int>(k)); });
      widget = button;
    } else {
      auto* label = new QLabel(Sheet);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      label->setAutoFillBackground(true);
      widget = label;
    }
    // Any register name is fine as an object name; the number identifies the cell too.
    widget->setObjectName(QString::fromStdString(cell.ComponentName));
    // Besides the object name, the cell's number is kept as a property.
    widget->setProperty("CellNumber", cell.Number);
    widget->setFixedSize(TRegisterViewModel::CellWidth, TRegisterViewModel::CellHeight);
    Widgets << widget;
  }
  CreateActions();
  ShowRegisterValues();
  resize(sizeHint());
  LayoutCells();
}

void TWinRegist::CreateActions() {
  auto make = [this](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    addAction(a);
    return a;
  };
  // manage and reload only emit signals for the frame to act on; refresh reads the registers here.
  QAction* manage = make("ActionRegistorMange", "寄存器设置(&R)");
  connect(manage, &QAction::triggered, this, [this] { emit ManageRequested(); });
  QAction* reload = make("ActionReLoadRegistor", "重新装入寄存器(&L)");
  connect(reload, &QAction::triggered, this, [this] { emit ReloadRequested(); });
  QAction* refresh = make("ActionRegRefresh", "刷新(&F)");
  connect(refresh, &QAction::triggered, this, [this] { ReadRegisters(); });
  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuRegistEdit"));
  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("PopupRegist"));
  Popup->setAccessibleName(QStringLiteral("寄存器窗口菜单"));
  for (QMenu* menu : {MenuEdit, Popup}) {
    menu->addAction(manage);
    menu->addAction(reload);
    menu->addSeparator();
    menu->addAction(refresh);
  }
}

QAction* TWinRegist::WindowAction(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QList<TMenuGroup> TWinRegist::MergeMenus() const { return {{ViewKindInfo(TViewKind::Regist).MenuGroup, MenuEdit}}; }

// Out-of-range indices give nullptr, which EditCell treats like a non-button cell.
QWidget* TWinRegist::CellWidget(int k) const { return k >= 0 && k < Widgets.size() ? Widgets[k] : nullptr; }

void TWinRegist::ShowCell(size_t k) {
  const TRegisterCell& cell = Model->Cells()[k];
  auto* label = qobject_cast<QLabel*>(Widgets[static_cast<qsizetype>(k)]);
  // Name cells are buttons and have nothing to refresh.
  if (!label) return;
  QPalette pal = label->palette();
  // Changed values are red; others take the window's own text colour.
  pal.setColor(QPalette::WindowText, cell.Changed ? ChangedColour : palette().color(QPalette::WindowText));
  label->setPalette(pal);
  label->setText(QString::fromStdString(cell.Caption));
  // A label with an accessible name no longer offers its text to screen
  // readers: the name carries the value.
  const QString name = QString::fromStdString(Model->Cells()[k - 1].Caption);
  label->setAccessibleName(QStringLiteral("%1的值：%2").arg(name, QString::fromStdString(cell.Caption)));
  label->setAccessibleDescription(cell.Changed ? QStringLiteral("已改变") : QString());
}

void TWinRegist::ShowRegisterValues() {
  // The model returns the indices of the cells whose text or change mark must be shown again.
  for (size_t k : Model->ShowRegisterValues()) ShowCell(k);
}

void TWinRegist::ReadRegisters() {
  for (size_t k : Model->ReadRegisters(Reader)) ShowCell(k);
}

void TWinRegist::EditCell(int nameCell) {
  auto* button = qobject_cast<QPushButton*>(CellWidget(nameCell));
  if (!button) return;
  const auto k = static_cast<size_t>(nameCell);
  // The button stays pressed while the number input is open, marking which register is being
  // edited.
  button->setDown(true);
  // The prompt is captioned with the register's name and offers the model's EditValue as the
  // default.
  const std::optional<uint32_t> value = Numbers.AskValue(Model->Cells()[k].Caption, Model->EditValue(k));
  if (value) {
    Model->ApplyEdit(k, *value);
    // Only an accepted value is applied; a cancelled input still reshows the values below.
    if (Model->Cells()[k].Register < 0) emit PCChanged();
  }
  button->setDown(false);
  ShowRegisterValues();
}

// Each cell is moved to the position the model gives for its index at the current viewport width,
// and the sheet is then sized to that width and the model's height for it.
void TWinRegist::LayoutCells() {
  const int width = Scroll->viewport()->width();
  for (qsizetype k = 0; k < Widgets.size(); ++k) {
    const TCellPosition at = TRegisterViewModel::CellPosition(static_cast<size_t>(k), width);
    Widgets[k]->move(at.Left, at.Top);
  }
  Sheet->resize(width, Model->HeightFor(width));
}

void TWinRegist::showEvent(QShowEvent* event) {
  TMdiChild::showEvent(event);
  // Laid out on every show, since the viewport width may have changed while hidden.
  LayoutCells();
  if (Shown) return;
  Shown = true;
  // The first show reads the registers from the target once and then shows every value.
  ReadRegisters();
  ShowRegisterValues();
}

bool TWinRegist::eventFilter(QObject* watched, QEvent* event) {
  // The cells follow the width the scroll area leaves them.
  if (watched == Scroll->viewport() && event->type() == QEvent::Resize) LayoutCells();
  // Forwards every event, including the resize, to the base filter.
  return TMdiChild::eventFilter(watched, event);
}

// Also opens for the menu key, at the position the event reports.
void TWinRegist::contextMenuEvent(QContextMenuEvent* event) { Popup->popup(event->globalPos()); }

}  // namespace wb51
