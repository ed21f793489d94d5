/*
 * Builds the emulation-mode dialog and keeps its controls consistent. LoadFrom copies the settings
 * into the CPU list, the RAM and ROM groups and the P3.6/P3.7 boxes, then ApplyCpuRule enables or
 * clears them by CPU row. While the dialog is open, clicks on the list or on the boxes apply the
 * matching rule again, and StoreTo copies the selections back. Execute runs LoadFrom, then the
 * modal loop, then StoreTo only on OK.
 */
#include "link/DlgEmluatorMode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/RadioGroup.h"

namespace wb51 {

namespace {

// Row indexes of the RAM radio group, in the order of its captions.
constexpr int UserRam = 0;
constexpr int SystemRam = 1;

// CPU types whose P3.6/P3.7 pins may be used as I/O (8751/89C51,
// 8752/89C52, 80C320).
bool CpuHasIoPinChoice(int cpu) { return cpu >= 3 && cpu <= 5; }

// CPU types that always run from the user's RAM (1051/2051, 8751/89C51,
// 8752/89C52).
bool CpuForcesUserRam(int cpu) { return cpu >= 2 && cpu <= 4; }

}  // namespace

TDlgEmluatorMode::TDlgEmluatorMode(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgEmluatorMode"));
  setWindowTitle(QStringLiteral("仿真模式"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  LBEmlutorCPU = new QListWidget(this);
  LBEmlutorCPU->setObjectName(QStringLiteral("LBEmlutorCPU"));
  LBEmlutorCPU->addItems({QStringLiteral("8031/8032"), QStringLiteral("80C552"), QStringLiteral("1051/2051"),
                          QStringLiteral("8751/89C51"), QStringLiteral("8752/89C52"), QStringLiteral("80C320")});
  auto* cpuLabel = new QLabel(QStringLiteral("&CPU:"), this);
  cpuLabel->setBuddy(LBEmlutorCPU);

  RGEmlutorRAM =
      new TRadioGroup(QStringLiteral("R&AM"), {QStringLiteral("用户 RAM"), QStringLiteral("系统 RAM")}, this);
  RGEmlutorRAM->setObjectName(QStringLiteral("RGEmlutorRAM"));
  RGEmlutorROM =
      new TRadioGroup(QStringLiteral("R&OM"), {QStringLiteral("用户 ROM"), QStringLiteral("系统 ROM")}, this);
  RGEmlutorROM->setObjectName(QStringLiteral("RGEmlutorROM"));

  GBReadWrite = new QGroupBox(QStringLiteral("读写控制"), this);
  GBReadWrite->setObjectName(QStringLiteral("GBReadWrite"));
  CBP36 = new QCheckBox(QStringLiteral("设P3.6为I/O或WR（勾=I/O）"), GBReadWrite);
  CBP36->setObjectName(QStringLiteral("CBP36"));
  CBP37 = new QCheckBox(QStringLiteral("设P3.7为I/O或RD（勾=I/O）"), GBReadWrite);
  CBP37->setObjectName(QStringLiteral("CBP37"));
  // Both boxes start disabled; ApplyCpuRule enables them only for CPU rows 3 to 5.
  CBP36->setEnabled(false);
  CBP37->setEnabled(false);
  auto* rwLayout = new QVBoxLayout(GBReadWrite);
  rwLayout->addWidget(CBP36);
  rwLayout->addWidget(CBP37);

  BtnOK = new QPushButton(QStringLiteral("确认"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* cpuCol = new QVBoxLayout;
  cpuCol->addWidget(cpuLabel);
  cpuCol->addWidget(LBEmlutorCPU);
  cpuCol->addStretch();
  auto* memCol = new QVBoxLayout;
  memCol->addWidget(RGEmlutorRAM);
  memCol->addWidget(RGEmlutorROM);
  memCol->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(cpuCol);
  top->addLayout(memCol);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(GBReadWrite);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  // Tall enough to show all six CPU rows without a scroll bar: with a 16-pixel row and a 1-pixel
  // frame, 16*6 + 2 + 4 = 102 pixels.
  LBEmlutorCPU->setFixedHeight(LBEmlutorCPU->sizeHintForRow(0) * 6 + 2 * LBEmlutorCPU->frameWidth() + 4);

  connect(LBEmlutorCPU, &QListWidget::currentRowChanged, this, [this] { ApplyCpuRule(); });
  // A click on the CPU already selected applies the rule again too.
  connect(LBEmlutorCPU, &QListWidget::itemClicked, this, [this] { ApplyCpuRule(); });
  connect(CBP36, &QCheckBox::clicked, this, [this] { ApplyCheckBoxRule(); });
  connect(CBP37, &QCheckBox::clicked, this, [this] { ApplyCheckBoxRule(); });
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgEmluatorMode::ApplyCpuRule() {
  // Rows follow the list's order, 0 for 8031/8032 through 5 for 80C320. Row 2 disables and clears
  // the boxes, then forces and disables user RAM. Rows 3 and 4 keep the boxes usable but still
  // force and disable user RAM. Row 5 keeps the boxes usable and enables RAM unless a box is
  // checked. Row -1 matches neither helper.
  const int cpu = LBEmlutorCPU->currentRow();
  const bool boxes = CpuHasIoPinChoice(cpu);
  CBP36->setEnabled(boxes);
  CBP37->setEnabled(boxes);
  if (!boxes) {
    CBP36->setChecked(false);
    CBP37->setChecked(false);
  }
  // Runs after the boxes may have been cleared, so a CPU without the pin choice gets the RAM group
  // back unless the CPU forces user RAM below.
  RGEmlutorRAM->setEnabled(!CBP36->isChecked() && !CBP37->isChecked());
  if (CpuForcesUserRam(cpu)) {
    RGEmlutorRAM->SetItemIndex(UserRam);
    RGEmlutorRAM->setEnabled(false);
  }
}

void TDlgEmluatorMode::ApplyCheckBoxRule() {
  // Either pin used as I/O takes away the emulator's RD/WR strobes, so the
  // system RAM cannot be used. This rule looks only at the boxes.
  const bool any = CBP36->isChecked() || CBP37->isChecked();
  if (any) RGEmlutorRAM->SetItemIndex(UserRam);
  RGEmlutorRAM->setEnabled(!any);
}

void TDlgEmluatorMode::LoadFrom(const TEmulatorSettings& s) {
  // Out-of-range bytes from an old or damaged settings file fall back to the
  // defaults rather than leaving the controls without a selection.
  const int cpu = s.CpuType <= 5 ? s.CpuType : 0;
  {
    // Keeps currentRowChanged from running ApplyCpuRule while the boxes and groups still hold
    // earlier values; the rule runs once below, after every control holds the stored values.
    const QSignalBlocker block(LBEmlutorCPU);
    LBEmlutorCPU->setCurrentRow(cpu);
  }
  // A RAM byte above 1 selects system RAM, and a ROM byte above 1 selects the second ROM entry.
  RGEmlutorRAM->SetItemIndex(s.Ram <= 1 ? s.Ram : SystemRam);
  RGEmlutorROM->SetItemIndex(s.Rom <= 1 ? s.Rom : 1);
  CBP36->setChecked(s.P36 != 0);
  CBP37->setChecked(s.P37 != 0);
  // Applied last so that a stored RAM choice or checked box the CPU does not allow is overridden:
  // CPU 2 stored with system RAM shows user RAM.
  ApplyCpuRule();
}

void TDlgEmluatorMode::StoreTo(TEmulatorSettings& s) const {
  // Every control has a selection once LoadFrom ran; a missing one keeps
  // the stored byte.
  if (LBEmlutorCPU->currentRow() >= 0) s.CpuType = static_cast<uint8_t>(LBEmlutorCPU->currentRow());
  if (RGEmlutorRAM->ItemIndex() >= 0) s.Ram = static_cast<uint8_t>(RGEmlutorRAM->ItemIndex());
  if (RGEmlutorROM->ItemIndex() >= 0) s.Rom = static_cast<uint8_t>(RGEmlutorROM->ItemIndex());
  // The boxes are always written, as 1 or 0.
  s.P36 = CBP36->isChecked() ? 1 : 0;
  s.P37 = CBP37->isChecked() ? 1 : 0;
}

bool TDlgEmluatorMode::Execute(TEmulatorSettings& settings) {
  LoadFrom(settings);
  LBEmlutorCPU->setFocus();
  // Cancel or closing the window returns here without StoreTo, so the settings stay as they were.
  if (exec() != QDialog::Accepted) return false;
  StoreTo(settings);
  return true;
}

}  // namespace wb51
