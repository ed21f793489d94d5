/*
 * Builds a breakpoint browser with a three-column table of module, address and line, a count label
 * and five buttons. Execute copies the caller's table into the working List. Add, Delete and Clear
 * change only List, and each change rebuilds the whole table from List through BreakpointRows. OK
 * and Cancel only close the dialog; the caller reads Working() after a confirmed run.
 */
#include "views/DlgBrowseBreakPoint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/GbkText.h"
#include "mdi/NumberInput.h"
#include "mdi/ProductTitle.h"
#include "views/BreakpointGridModel.h"

namespace wb51 {

TDlgBrowseBreakPoint::TDlgBrowseBreakPoint(const TOmf& omf, INumberInput& numbers, QWidget* parent)
    : QDialog(parent), Omf(omf), Numbers(numbers) {
  setObjectName(QStringLiteral("DlgBrowseBreakPoint"));
  setWindowTitle(ProductTitle() + QStringLiteral("浏览断点"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The table starts with one row; Fill sets the real row count before the dialog is shown.
  SGBreakPoint = new QTableWidget(1, 3, this);
  SGBreakPoint->setObjectName(QStringLiteral("SGBreakPoint"));
  SGBreakPoint->setAccessibleName(QStringLiteral("断点"));
  SGBreakPoint->setHorizontalHeaderLabels({QStringLiteral("模块"), QStringLiteral("地址"), QStringLiteral("行号")});
  SGBreakPoint->verticalHeader()->hide();
  SGBreakPoint->verticalHeader()->setDefaultSectionSize(SGBreakPoint->fontMetrics().height() + 6);
  SGBreakPoint->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGBreakPoint->setSelectionMode(QAbstractItemView::SingleSelection);
  SGBreakPoint->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGBreakPoint->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SGBreakPoint->setColumnWidth(0, 174);
  SGBreakPoint->setColumnWidth(1, 104);
  SGBreakPoint->setColumnWidth(2, 113);

  auto* countLabel = new QLabel(QStringLiteral("断点个数："), this);
  LBreakNum = new QLabel(QStringLiteral("0"), this);
  LBreakNum->setObjectName(QStringLiteral("LBreakNum"));
  LBreakNum->setAccessibleName(QStringLiteral("断点个数：0"));
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // The buttons never become default when focused, so Enter always means OK, the one default
    // button.
    b->setAutoDefault(false);
    return b;
  };
  BtnOK = button("BtnOK", "确认(&O)");
  BtnOK->setDefault(true);
  BtnCancel = button("BtnCancel", "取消(&C)");
  BtnAdd = button("BtnAdd", "增加(&A)");
  BtnDelete = button("BtnDelete", "删除(&D)");
  BtnClear = button("BtnClear", "清除(&L)");

  auto* count = new QHBoxLayout;
  count->addWidget(countLabel);
  count->addWidget(LBreakNum);
  count->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(SGBreakPoint, 1);
  left->addLayout(count);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {BtnOK, BtnCancel}) buttons->addWidget(b);
  buttons->addSpacing(12);
  for (QPushButton* b : {BtnAdd, BtnDelete, BtnClear}) buttons->addWidget(b);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);
  setFixedSize(502 + 100, 260);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { Delete(); });
  // Clear empties only the working copy; the caller's table stays unchanged until it takes
  // Working() back.
  connect(BtnClear, &QPushButton::clicked, this, [this] {
    List.Clear();
    Fill();
  });
}

bool TDlgBrowseBreakPoint::Execute(const TLongIntList& table) {
  List.Clear();
  for (int32_t address : table) List.Add(address);
  Fill();
  SGBreakPoint->setFocus();
  return exec() == QDialog::Accepted;
}

void TDlgBrowseBreakPoint::Fill() {
  const std::vector<TBreakpointRow> rows = BreakpointRows(List, Omf);
  // Every fill replaces each cell with a new item. Items are enabled and selectable but carry no
  // editable flag.
  SGBreakPoint->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TBreakpointRow& row = rows[static_cast<size_t>(r)];
    // Only the module name comes in file encoding and is decoded; address and line texts are used
    // as given.
    const QString texts[] = {QString::fromStdString(FileTextToUtf8(row.Module)), QString::fromStdString(row.Address),
                             QString::fromStdString(row.Line)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      SGBreakPoint->setItem(r, c, item);
    }
  }
  LBreakNum->setText(QString::number(List.Count()));
  // A label with an accessible name no longer offers its text: the name carries the count.
  LBreakNum->setAccessibleName(QStringLiteral("断点个数：%1").arg(List.Count()));
}

void TDlgBrowseBreakPoint::Add() {
  // The dialog keeps its last value as the preset.
  const std::optional<uint32_t> value = Numbers.AskAddress("增加断点", AddPreset ? AddPreset() : 0);
  if (!value) return;
  // Code addresses are 16-bit: a longer entry keeps its low 16 bits, as the
  // emulator would take it.
  List.Add(static_cast<int32_t>(*value & 0xFFFF));
  Fill();
  SGBreakPoint->selectRow(List.Count() - 1);
}

void TDlgBrowseBreakPoint::Delete() {
  const int row = SGBreakPoint->currentRow();
  // The current table row is used as the List index, so this relies on Fill laying out rows in
  // List order.
  if (List.Empty() || row < 0 || row >= List.Count()) return;
  List.Delete(row);
  Fill();
}

}  // namespace wb51
