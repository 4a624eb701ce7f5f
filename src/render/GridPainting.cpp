#include "render/GridPainting.h"

#include "objects/ImageClasses.h"
#include "platform/LayerPaint.h"
#include "platform/VclColor.h"
#include "render/GridGeometry.h"
#include "render/TextPainting.h"

#include <QPainter>

#include <vector>

namespace {

const QString HeadingFace = QStringLiteral("Arial");
constexpr int HeadingStyle = 1; // bold

// Extent of "M" in the heading font by size in points; painting runs on one thread.
// Installed fonts may change while the program runs, and with them the extents.
QSize headingM(int points)
{
    static std::vector<QSize> extents;
    static quint64 measuredIn = FontGeneration();
    if (measuredIn != FontGeneration()) {
        extents.clear();
        measuredIn = FontGeneration();
    }
    if (points >= int(extents.size()))
        extents.resize(size_t(points) + 1);
    QSize& known = extents[size_t(points)];
    if (known.isEmpty())
        known = MeasureText({HeadingFace, points, HeadingStyle}, QStringLiteral("M"));
    return known;
}

} // namespace

int HeadingFontSizeFor(float columnWidth, float rowHeight)
{
    return GridHeadingFontSize(columnWidth, rowHeight, headingM);
}

TextFont GridHeadingFont(float columnWidth, float rowHeight)
{
    return {HeadingFace, HeadingFontSizeFor(columnWidth, rowHeight), HeadingStyle};
}

void DrawGridObject(QImage& buffer, const TImageGrid& grid, const QRectF& rect, QPoint offset)
{
    const GridLayout g = LayoutGrid(rect, grid.FDimensions, grid.FHeadingStyleRows, grid.FHeadingStyleColumns);
    if (grid.FLineColor != clNone) {
        QPainter painter(&buffer);
        painter.setTransform(LayerPaintTransform());
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(QColor::fromRgb(colorToARGB(grid.FLineColor)), qMax(1, grid.FLineWidth));
        pen.setCapStyle(Qt::SquareCap); // the corners where lines meet stay closed
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.translate(offset);
        for (int y : g.rowLines)
            painter.drawLine(g.left, y, g.right, y);
        for (int x : g.columnLines)
            painter.drawLine(x, g.top, x, g.bottom);
    }
    if (!g.headings)
        return;
    const TextFont font = GridHeadingFont(g.columnWidth, g.rowHeight);
    // No heading colour draws no fill, as for lines and text: the labels keep their
    // black outline only.
    const bool filled = grid.FHeadingColor != clNone;
    const QRgb fill = filled ? colorToARGB(grid.FHeadingColor) : 0, outline = qRgb(0, 0, 0);
    for (const auto* labels : {&g.rowLabels, &g.columnLabels})
        for (const GridLabel& label : *labels)
            TextOutSupersampled(buffer, font, fill, outline, label.at + offset, label.text, filled);
}
