#include "render/PaintExtents.h"

#include "objects/ImageClasses.h"
#include "render/ArrowGeometry.h"
#include "render/GridGeometry.h"
#include "render/GridPainting.h"
#include "render/Rounding.h"
#include "render/TextPainting.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QRectF unite(const QRectF& a, const QRectF& b)
{
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// The pixels whose corners the vertices name, the pixel of the outline at the far
// side included.
QRectF vertexBounds(const QRectF& rect, const std::vector<QPoint>& vertices)
{
    QRectF r = rect.normalized();
    for (const QPoint& v : vertices)
        r = unite(r, QRectF(v.x(), v.y(), 1, 1));
    return r;
}

// A band wider than half the shape turns its inner contour inside out, beyond the
// layer by up to the band's width.
QRectF shapeBounds(const QRectF& rect, int width)
{
    const QRectF r = rect.normalized();
    const double w = std::max(0, width);
    return unite(r, QRectF(QPointF(r.left() + w, r.top() + w), QPointF(r.right() - w, r.bottom() - w)).normalized())
        .adjusted(0, 0, 1, 1);
}

// Glyphs may stand out of their cell (italic overhangs, accents, marks stacked on a
// letter): the ink's own bounds count, and half a line more for the double-size path.
QRectF textBounds(const TextFont& font, QPoint at, const QString& text)
{
    const QFontMetrics metrics(PictureFont(font));
    const QRect cell = SupersampledArea(font, at, text).adjusted(-2, 0, 0, 0);
    const QRect ink = metrics.boundingRect(text).translated(at.x() - 1, at.y() + metrics.ascent());
    const double slack = std::max(2, metrics.height() / 2);
    return unite(QRectF(cell), QRectF(ink)).adjusted(-slack, -slack, slack, slack);
}

} // namespace

QRectF ObjectPaintExtent(const TImageObject& object, const QRectF& rect)
{
    const double L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    switch (object.FKind) {
    case okArrow: {
        const auto& a = static_cast<const TImageArrow&>(object);
        return vertexBounds(rect, ArrowVertices(a.FDirection, L, T, R, B, a.FWidth, a.FHeadSize));
    }
    case okLine: {
        const auto& l = static_cast<const TImageLine&>(object);
        return vertexBounds(rect, LineVertices(l.FDirection, L, T, R, B, l.FWidth));
    }
    case okBox:
    case okCircle:
        return shapeBounds(rect, static_cast<const TImageShape&>(object).FWidth);
    case okText: {
        const auto& t = static_cast<const TImageText&>(object);
        const QPoint at(nearestCoordinate(float(L)), nearestCoordinate(float(T)));
        return unite(rect.normalized(), textBounds({t.FFontName, t.FSize, t.FStyle}, at, t.FText));
    }
    case okGrid: {
        const auto& g = static_cast<const TImageGrid&>(object);
        const GridLayout layout = LayoutGrid(rect, g.FDimensions, g.FHeadingStyleRows, g.FHeadingStyleColumns);
        // Square caps reach half the pen's width past the ends of every line.
        const double pen = std::max(1, g.FLineWidth);
        QRectF r = unite(rect.normalized(), QRectF(QPointF(layout.left, layout.top), QPointF(layout.right, layout.bottom)))
                       .adjusted(-pen, -pen, pen + 1, pen + 1);
        if (layout.headings) {
            const TextFont font = GridHeadingFont(layout.columnWidth, layout.rowHeight);
            for (const auto* labels : {&layout.rowLabels, &layout.columnLabels})
                for (const GridLabel& label : *labels)
                    r = unite(r, textBounds(font, label.at, label.text));
        }
        return r;
    }
    case okBitmap:
    case okHiddenRegion: // draws only within its rectangle
        break;
    }
    return rect.normalized();
}
