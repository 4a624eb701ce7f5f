#include "render/HiddenRegionPainting.h"

#include "platform/LayerPaint.h"
#include "render/RegionHiding.h"

#include <algorithm>
#include <cmath>

namespace {
int nearestPixel(double v) { return int(std::floor(v + 0.5)); }

// The picture pixels a region at location covers: its edges rounded to whole pixels.
QRect HiddenRegionPixels(const QRectF& location)
{
    const QRectF r = location.normalized();
    return QRect(QPoint(nearestPixel(r.left()), nearestPixel(r.top())),
                 QPoint(nearestPixel(r.right()) - 1, nearestPixel(r.bottom()) - 1));
}
} // namespace

QRectF HiddenRegionNeeds(const TImageHiddenRegion& region, const QRectF& location, const QRectF& area, double scale)
{
    const QRectF shown = area & QRectF(HiddenRegionPixels(location));
    if (shown.isEmpty())
        return area;
    if (region.FStyle == hsPixelate) {
        // Whole blocks of the picture's grid, and a pixel for rounding onto the screen.
        const double b = region.FBlockSize;
        return QRectF(QPointF(std::floor(shown.left() / b) * b - 1, std::floor(shown.top() / b) * b - 1),
                      QPointF(std::ceil(shown.right() / b) * b + 1, std::ceil(shown.bottom() / b) * b + 1));
    }
    // On screen the radius is rounded to whole screen pixels (at least three passes of
    // one): a screen pixel more, and two picture pixels for rounding the area.
    const double screenPixel = scale > 0 ? 1 / scale : 0.0;
    const double reach = std::max(double(region.FBlurRadius), 3 * screenPixel) + screenPixel + 2;
    return shown.adjusted(-reach, -reach, reach, reach);
}

void DrawHiddenRegion(QImage& buffer, const TImageHiddenRegion& region, const QRectF& location, QPoint offset,
                      QSize pictureSize)
{
    if (buffer.isNull() || buffer.depth() != 32 || pictureSize.isEmpty())
        return;
    const QTransform& view = LayerPaintTransform();
    const double scale = view.m11();
    // Picture point (0, 0) in the buffer; edges land where the grid's lines land.
    const QPointF origin = view.map(QPointF(offset));
    const auto toBuffer = [&](QPointF p) {
        return QPoint(nearestPixel(origin.x() + p.x() * scale), nearestPixel(origin.y() + p.y() * scale));
    };
    const auto bufferRect = [&](QPoint topLeft, QPoint bottomRightExclusive) {
        return QRect(toBuffer(topLeft), toBuffer(bottomRightExclusive) - QPoint(1, 1));
    };
    const QRect picture = bufferRect(QPoint(0, 0), QPoint(pictureSize.width(), pictureSize.height())) & buffer.rect();
    const QRect pixels = HiddenRegionPixels(location);
    const QRect shown = bufferRect(pixels.topLeft(), pixels.bottomRight() + QPoint(1, 1)) & picture;
    if (shown.isEmpty())
        return;
    // The picture's part of the buffer on its own, so that neither pass reads the
    // background beyond the picture's edge.
    QImage part(buffer.bits() + qsizetype(picture.top()) * buffer.bytesPerLine() + qsizetype(picture.left()) * 4,
                picture.width(), picture.height(), buffer.bytesPerLine(), buffer.format());
    const QRect inPart = shown.translated(-picture.topLeft());
    if (region.FStyle == hsPixelate)
        PixelateRegion(part, inPart, region.FBlockSize * scale, origin - QPointF(picture.topLeft()));
    else
        BlurRegion(part, inPart, std::max(1, nearestPixel(region.FBlurRadius * scale)));
}
