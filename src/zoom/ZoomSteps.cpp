/*
 * Stepped zoom on a fixed table of scales, and the fit scale, widget size, scroll position and
 * label text derived from a scale.
 */
#include "zoom/ZoomSteps.h"

#include <algorithm>
#include <cmath>

namespace zoom {

namespace {
// Two scales closer than this are the same step (fit scales come from divisions).
constexpr double Tolerance = 1e-9;
} // namespace

const std::vector<double>& Steps()
{
    static const std::vector<double> steps{1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
                                           1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,      1.5,     2.0,     3.0,
                                           4.0,      6.0,      8.0,      12.0,     16.0};
    return steps;
}

double ZoomIn(double scale)
{
    // The relative tolerance keeps a scale a hair above a step from counting as below it:
    // 0.5000000001 goes to 2/3, not to 0.5. Scales of 16 or more stay at 16.
    for (double step : Steps())
        if (step > scale * (1 + Tolerance))
            return step;
    return Steps().back();
}

double ZoomOut(double scale)
{
    const auto& steps = Steps();
    // This mirrors ZoomIn from the top of the table; anything at or below 1/32 gives 1/32.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < scale * (1 - Tolerance))
            return *it;
    return steps.front();
}

double FitScale(QSize picture, QSize viewport)
{
    if (picture.isEmpty() || viewport.isEmpty())
        return 1.0;
    // Example: a 4000 x 3000 picture in a 1000 x 600 viewport gives min(0.25, 0.2) = 0.2.
    const double s = std::min(double(viewport.width()) / picture.width(), double(viewport.height()) / picture.height());
    return std::clamp(s, MinScale, 1.0);
}

QSize ScaledSize(QSize picture, double scale)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    // A hair below a whole number is that number: 300 * (1/3) must give 100, not 101.
    const auto side = [scale](int n) { return int(std::ceil(n * scale - 1e-7)); };
    // The minimum of one pixel keeps tiny scales visible: 10 pixels at 1/32 give ceil(0.3125) = 1.
    return QSize(std::max(1, side(picture.width())), std::max(1, side(picture.height())));
}

QPointF ScrollKeepingPoint(QPointF scroll, QPointF viewportPoint, double oldScale, double newScale)
{
    // Example: old scale 1, scroll (100, 50), point (200, 150) give picture point (300, 200); at
    // scale 2 that lands at (600, 400), so the scroll becomes (400, 250).
    const QPointF picturePoint = (scroll + viewportPoint) / oldScale;
    return picturePoint * newScale - viewportPoint;
}

QString ScaleText(double scale)
{
    const double percent = scale * 100;
    // The cut at 9.95 keeps "10.0%" from appearing: 1/32 shows "3.1%", while 0.0997 shows "10%".
    if (percent < 10 - 0.05)
        return QString::number(percent, 'f', 1) + QLatin1Char('%');
    return QString::number(std::lround(percent)) + QLatin1Char('%');
}

} // namespace zoom
