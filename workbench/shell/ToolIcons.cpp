/*
 * Paints the frame's action icons with QPainter at run time. A static table maps each known action
 * name to a lambda that draws on a 16 by 16 logical canvas. Most lambdas use shared helpers for
 * pages, folders, triangles, arrows, text rules and window outlines. ToolIcon looks the name up
 * and renders the lambda twice, at device pixel ratios 1 and 2, into one QIcon.
 */
#include "shell/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>
#include <map>

namespace wb51 {

namespace {

using TDraw = std::function<void(QPainter&)>;

// These colours are shared by the painters below, so changing one recolours every icon that uses
// it.
const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 250);
const QColor Go(30, 150, 40);
const QColor Stop(200, 30, 30);
const QColor Blue(30, 80, 190);
const QColor FolderIcon(230, 180, 60);

// Half-unit coordinates such as 3.5 centre one-unit pen lines on pixels, so the outline stays
// sharp at scale 1 despite antialiasing. The two lines after the polygon draw the folded corner
// inside the cut-off top right.
void Page(QPainter& p) {
  p.setPen(QPen(Ink, 1));
  p.setBrush(Paper);
  QPolygonF page({{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}});
  p.drawPolygon(page);
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
  p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

// The darker tab spans y 3.5 to 6.5 and is drawn first. The body starts at 5.5 and covers its
// lower part, so only the top of the tab shows.
void Folder(QPainter& p) {
  p.setPen(QPen(Ink, 1));
  p.setBrush(FolderIcon.darker(115));
  p.drawRect(QRectF(1.5, 3.5, 6, 3));
  p.setBrush(FolderIcon);
  p.drawRect(QRectF(1.5, 5.5, 13, 8));
}

// Points right: top-left, middle of the right edge, bottom-left. The outline is the fill colour
// darkened.
void Triangle(QPainter& p, QRectF r, const QColor& c) {
  p.setPen(QPen(c.darker(140), 1));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()}));
}

// The head lines start from the reversed line (to towards from), so both start at the tip. For the
// arrow from (8,1) to (8,8.5), l has angle 90. The heads then lie at 125 and 55 degrees, four
// units each, opening upward from the tip.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  p.setPen(QPen(c, 1.6));
  p.drawLine(from, to);
  QLineF l(to, from);
  QLineF a = l;
  a.setLength(4);
  a.setAngle(l.angle() + 35);
  QLineF b = l;
  b.setLength(4);
  b.setAngle(l.angle() - 35);
  p.drawLine(a);
  p.drawLine(b);
}

// Rules are 3 units apart, starting at top: Lines(p, 4, 2) draws at y 2.5, 5.5, 8.5 and 11.5, from
// x 2 to 14.
void Lines(QPainter& p, int count, double top) {
  p.setPen(QPen(Ink.lighter(180), 1));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(2, top + 3 * i + 0.5), QPointF(14, top + 3 * i + 0.5));
}

// Each rectangle gets a 2-unit blue title bar along its top. Later rectangles paint over earlier
// ones, so list order is stacking order.
void Windows(QPainter& p, const QList<QRectF>& rects) {
  for (const QRectF& r : rects) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setBrush(Blue);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 2));
  }
}

// Built on first call as a function-local static. Keys are compared exactly, so a name must match
// the action's object name letter for letter, case included.
const std::map<QString, TDraw>& Painters() {
  static const std::map<QString, TDraw> painters = {
      {"AFileNew",
       [](QPainter& p) {
         Page(p);
         p.setPen(QPen(Go, 1.6));
         p.drawLine(QPointF(6, 9), QPointF(11, 9));
         p.drawLine(QPointF(8.5, 6.5), QPointF(8.5, 11.5));
       }},
      {"AFileOpen", [](QPainter& p) { Folder(p); }},
      {"AProjectOpen",
       [](QPainter& p) {
         Folder(p);
         p.setPen(QPen(Blue, 1.4));
         p.setFont(QFont(QStringLiteral("Sans"), 6, QFont::Bold));
         p.drawText(QRectF(1.5, 5.5, 13, 8), Qt::AlignCenter, QStringLiteral("P"));
       }},
      {"ACompileLinkLoad",
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1));
         p.setBrush(QColor(180, 180, 190));
         p.drawRect(QRectF(2.5, 9.5, 11, 5));
         p.setBrush(Ink);
         for (int i = 0; i < 4; ++i) p.drawRect(QRectF(3.5 + 3 * i, 14.5, 1, 1));
         Arrow(p, QPointF(8, 1), QPointF(8, 8.5), Go);
       }},
      {"ACompileLoadModule",
       [](QPainter& p) {
         Page(p);
         Arrow(p, QPointF(8.5, 4), QPointF(8.5, 12.5), Blue);
       }},
      {"ADebugRun", [](QPainter& p) { Triangle(p, QRectF(4, 2, 9, 12), Go); }},
      {"ADebugStep",
       [](QPainter& p) {
         Lines(p, 4, 2);
         Arrow(p, QPointF(3, 5), QPointF(10, 5), Blue);
         Arrow(p, QPointF(10, 5), QPointF(10, 11.5), Blue);
       }},
      {"ADebugStepOver",
       [](QPainter& p) {
         Lines(p, 2, 11);
         p.setPen(QPen(Blue, 1.6));
         p.setBrush(Qt::NoBrush);
         QPainterPath path(QPointF(3, 10));
         path.cubicTo(QPointF(3, 1), QPointF(13, 1), QPointF(13, 8));
         p.drawPath(path);
         Arrow(p, QPointF(13, 6), QPointF(13, 10), Blue);
       }},
      {"ADebugSetClearBreakPoint",
       [](QPainter& p) {
         p.setPen(QPen(Stop.darker(140), 1));
         p.setBrush(Stop);
         p.drawEllipse(QRectF(3, 3, 10, 10));
       }},
      {"ADebugRunToCursor",
       [](QPainter& p) {
         Triangle(p, QRectF(2, 3, 7, 10), Go);
         p.setPen(QPen(Ink, 1.4));
         p.drawLine(QPointF(12, 2), QPointF(12, 14));
         p.drawLine(QPointF(10, 2), QPointF(14, 2));
         p.drawLine(QPointF(10, 14), QPointF(14, 14));
       }},
      {"ADebugResetRun",
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1.6));
         p.drawLine(QPointF(3, 3), QPointF(3, 13));
         Triangle(p, QRectF(6, 3, 8, 10), Go);
       }},
      {"ADebugStop",
       [](QPainter& p) {
         p.setPen(QPen(Stop.darker(140), 1));
         p.setBrush(Stop);
         p.drawRect(QRectF(3.5, 3.5, 9, 9));
       }},
      {"ADebugReset",
       [](QPainter& p) {
         p.setPen(QPen(Blue, 1.8));
         p.setBrush(Qt::NoBrush);
         // Angles are in sixteenths of a degree. The arc starts at 100 degrees and sweeps 290 to
         // end at 30. This leaves a gap between 30 and 100 degrees at the upper right.
         p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 290 * 16);
         Arrow(p, QPointF(4, 2), QPointF(7.5, 3.2), Blue);
       }},
      {"AOptionReConnect",
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1));
         p.setBrush(QColor(170, 170, 180));
         p.drawRect(QRectF(1.5, 5.5, 5, 5));
         p.drawRect(QRectF(9.5, 5.5, 5, 5));
         p.setPen(QPen(Ink, 1.4));
         p.drawLine(QPointF(6.5, 7), QPointF(9.5, 7));
         p.drawLine(QPointF(6.5, 9), QPointF(9.5, 9));
         p.drawLine(QPointF(0, 8), QPointF(1.5, 8));
         p.drawLine(QPointF(14.5, 8), QPointF(16, 8));
       }},
      {"AWindowCascad",
       [](QPainter& p) {
         Windows(p, {QRectF(1.5, 1.5, 9, 7), QRectF(3.5, 4.5, 9, 7), QRectF(5.5, 7.5, 9, 7)});
       }},
      {"AWindowTitleH",
       [](QPainter& p) {
         Windows(p, {QRectF(1.5, 1.5, 13, 6), QRectF(1.5, 8.5, 13, 6)});
       }},
      {"AWindowTitleV",
       [](QPainter& p) {
         Windows(p, {QRectF(1.5, 1.5, 6, 13), QRectF(8.5, 1.5, 6, 13)});
       }},
      {"AFileExit",
       [](QPainter& p) {
         p.setPen(QPen(Ink, 1));
         p.setBrush(QColor(150, 100, 60));
         p.drawRect(QRectF(2.5, 1.5, 7, 13));
         Arrow(p, QPointF(7, 8), QPointF(15, 8), Stop);
       }},
  };
  return painters;
}

}  // namespace

QIcon ToolIcon(const QString& actionName) {
  const auto& painters = Painters();
  auto it = painters.find(actionName);
  // An unknown name gives a default-constructed, null QIcon.
  if (it == painters.end()) return {};
  QIcon icon;
  // Setting the device pixel ratio keeps painter coordinates in the 16-unit logical space, so the
  // same lambda fills the 32 by 32 pixmap at scale 2. The fill clears the pixmap's uninitialised
  // contents.
  for (int scale : {1, 2}) {
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    it->second(painter);
    // Painting must finish before the pixmap is copied into the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace wb51
