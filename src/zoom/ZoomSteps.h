#pragma once
// The scales the view offers and the arithmetic around them, as plain functions.
#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

namespace zoom {

inline constexpr double MinScale = 1.0 / 32;
inline constexpr double MaxScale = 16;

// The steps of Zoom In and Zoom Out, smallest first: 1/32 ... 25 %, 33 %, 50 %, 67 %,
// 100 %, 150 %, 200 % ... 1600 %.
const std::vector<double>& Steps();
// The next step above (below) scale; a scale between two steps goes to the nearer
// one in that direction. The ends stay where they are.
double ZoomIn(double scale);
double ZoomOut(double scale);
// The largest scale that shows the whole picture in the viewport, never above actual
// size (a small picture stays sharp) and never below the smallest step.
double FitScale(QSize picture, QSize viewport);
// The widget size of a picture shown at scale: whole pixels, rounded up.
QSize ScaledSize(QSize picture, double scale);
// Where the scroll bars must stand so that the picture point under viewportPoint at
// oldScale stays under it at newScale. scroll: the scroll bars' values at oldScale.
QPointF ScrollKeepingPoint(QPointF scroll, QPointF viewportPoint, double oldScale, double newScale);
// The scale as the user reads it: "25%", "67%", "150%"; below 10 % one decimal ("3.1%").
QString ScaleText(double scale);

} // namespace zoom
