#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window's frame goes to be whole within the available area: moved in on each axis just
// enough; a frame larger than the area keeps its top or left edge on the area.
QPoint placedWithin(const QRect &frame, const QRect &available);

// Keeps the window whole on its screen's available area each time it is shown (a higher scale or
// a small screen would put part of it off the screen, and a window manager does not move a
// window that asks for its place). A window that fits stays exactly where it was put.
void keepOnScreen(QWidget *window);
