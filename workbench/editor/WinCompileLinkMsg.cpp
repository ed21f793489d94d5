/*
 * A Qt list window that shows build output. Each added line becomes a list item showing
 * MessageDisplayText, while the line as written is kept in the item's data under LineRole. Every
 * line also goes through ClassifyMessage, which sets its colour and weight, and through Counter,
 * whose counts are put into the caption after each change. GoToSource reads the stored line back
 * and, through MessageTarget, turns it into one of the three signals for the frame, or into
 * nothing.
 */
#include "editor/WinCompileLinkMsg.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace wb51 {

namespace {

// The item data role that holds the raw build line as bytes; MessageLines and GoToSource read it
// back.
constexpr int LineRole = Qt::UserRole;

// Errors, problems and a failed link are red, warnings brown and a clean link green. The summary
// is red or green according to summaryHasErrors. Plain lines get an invalid colour, which AddLine
// does not apply.
QColor KindColor(TMessageKind kind, bool summaryHasErrors) {
  switch (kind) {
    case TMessageKind::Error:
    case TMessageKind::Problem:
    case TMessageKind::LinkerFailed:
      return QColor(0xC0, 0x00, 0x00);
    case TMessageKind::Warning:
      return QColor(0xA0, 0x60, 0x00);
    case TMessageKind::LinkerClean:
      return QColor(0x00, 0x80, 0x00);
    case TMessageKind::Summary:
      return summaryHasErrors ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x80, 0x00);
    case TMessageKind::Plain:
      break;
  }
  return {};
}

}  // namespace

TWinCompileLinkMsg::TWinCompileLinkMsg(IChildHost& host) : TMdiChild(host, TViewKind::CLMsg) {
  setObjectName(QStringLiteral("WinCompileLinkMsg"));
  // The caption starts as the window's design name until the build sets one.
  BuildCaption = QString::fromUtf8(DesignCaption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Lines = new QListWidget(this);
  Lines->setObjectName(QStringLiteral("LBMessage"));
  Lines->setAccessibleName(QString::fromUtf8(DesignCaption));
  Lines->setSelectionMode(QAbstractItemView::SingleSelection);
  Lines->setContextMenuPolicy(Qt::CustomContextMenu);
  Lines->setUniformItemSizes(true);
  layout->addWidget(Lines);
  setFocusProxy(Lines);

  AEditToSource = new QAction(QStringLiteral("切换到源文件(&G)"), this);
  AEditToSource->setObjectName(QStringLiteral("AEditToSource"));
  connect(AEditToSource, &QAction::triggered, this, &TWinCompileLinkMsg::GoToSource);
  AEditClear = new QAction(QStringLiteral("清除(&C)"), this);
  AEditClear->setObjectName(QStringLiteral("AEditClear"));
  connect(AEditClear, &QAction::triggered, this, &TWinCompileLinkMsg::Clear);

  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuCLMsgEdit"));
  MenuEdit->addActions({AEditToSource, AEditClear});
  MenuPopup = new QMenu(this);
  MenuPopup->setObjectName(QStringLiteral("PopupCLMsg"));
  MenuPopup->addActions({AEditToSource, AEditClear});
  MenuPopup->addSeparator();

  // Making the clicked item current selects it, since selection is single, so GoToSource works
  // from the selection just as the menu command does.
  connect(Lines, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    Lines->setCurrentItem(item);
    GoToSource();
  });
  connect(Lines, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { MenuPopup->popup(Lines->viewport()->mapToGlobal(at)); });
  UpdateCaption();
}

// Only the first non-null action is added; later calls are ignored, so the pop-up never lists the
// command twice.
void TWinCompileLinkMsg::SetCloseAction(QAction* close) {
  if (CloseAction || !close) return;
  CloseAction = close;
  MenuPopup->addAction(close);
}

QList<TMenuGroup> TWinCompileLinkMsg::MergeMenus() const { return {{MenuGroupEdit, MenuEdit}}; }

void TWinCompileLinkMsg::Clear() {
  Lines->clear();
  Counter.Clear();
  UpdateCaption();
}

void TWinCompileLinkMsg::SetCaption(const QString& caption) {
  BuildCaption = caption;
  UpdateCaption();
}

void TWinCompileLinkMsg::AddLine(const std::string& line) {
  auto* item = new QListWidgetItem(QString::fromStdString(MessageDisplayText(line)), Lines);
  item->setData(LineRole, QByteArray::fromStdString(line));
  const TMessageKind kind = ClassifyMessage(line);
  // The line is counted before its colour is chosen, so a summary line is judged by the errors of
  // every line up to and including it.
  Counter.Add(line);
  const QColor color = KindColor(kind, Counter.Counts().Errors > 0);
  if (color.isValid()) item->setForeground(color);
  // The summary line and the linker's result lines are set bold.
  if (kind == TMessageKind::Summary || kind == TMessageKind::LinkerClean || kind == TMessageKind::LinkerFailed) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
  UpdateCaption();
}

std::vector<std::string> TWinCompileLinkMsg::MessageLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < Lines->count(); ++i) lines.push_back(Lines->item(i)->data(LineRole).toByteArray().toStdString());
  return lines;
}

void TWinCompileLinkMsg::UpdateCaption() {
  const std::string caption = BuildCaption.toStdString();
  // With nothing counted, the caption is the build's name alone; otherwise CaptionWithCounts adds
  // the counts.
  setWindowTitle(QString::fromStdString(Counter.Empty() ? caption : CaptionWithCounts(caption, Counter.Counts())));
}

void TWinCompileLinkMsg::GoToSource() {
  const QList<QListWidgetItem*> selected = Lines->selectedItems();
  if (selected.isEmpty()) return;
  const TMessageTarget target = MessageTarget(selected.first()->data(LineRole).toByteArray().toStdString());
  // A line whose line part failed to convert only reports the error. A line with neither a file
  // nor the linker's mark does nothing.
  if (!target.LineError.empty()) {
    emit LineNumberInvalid(QString::fromStdString(target.LineError));
    return;
  }
  if (!target.File.empty())
    emit SourceRequested(QString::fromStdString(target.File), target.Line.has_value(), target.Line.value_or(0));
  else if (target.IsLinkerLine)
    emit MapFileRequested();
}

}  // namespace wb51
