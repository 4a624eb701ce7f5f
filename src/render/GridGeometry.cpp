#include "render/GridGeometry.h"

#include "render/Rounding.h"

#include <algorithm>
#include <limits>

namespace {

// i x step + origin with the step in single precision; the sum is taken wider, as the
// floating-point unit does, before it is rounded.
int linePosition(int i, float step, float origin)
{
    return nearestCoordinate(double(i) * double(step) + double(origin));
}

void addLabels(std::vector<GridLabel>& labels, int style, int first, int n, const std::function<QPoint(int)>& at)
{
    char16_t label = style == 1 ? u'A' : u'1';
    for (int i = first; i < n; ++i, ++label)
        labels.push_back({at(i), QString(QChar(label))});
}

} // namespace

GridLayout LayoutGrid(const QRectF& rect, int n, int rowHeadingStyle, int columnHeadingStyle)
{
    GridLayout g;
    if (n <= 0)
        return g;
    // The settings file is not checked on reading: a damaged count would draw billions
    // of lines, so anything above the largest grid offered is drawn as that grid.
    n = std::min(n, MaxGridDimensions);
    const float L = float(rect.left()), T = float(rect.top()), R = float(rect.right()), B = float(rect.bottom());
    g.rowHeight = (B - T) / float(n);
    g.columnWidth = (R - L) / float(n);
    g.left = nearestCoordinate(L);
    g.top = nearestCoordinate(T);
    g.right = nearestCoordinate(R);
    g.bottom = nearestCoordinate(B);
    const int r0 = columnHeadingStyle != 0 ? 1 : 0;
    const int c0 = rowHeadingStyle != 0 ? 1 : 0;
    for (int i = r0; i <= n; ++i)
        g.rowLines.push_back(linePosition(i, g.rowHeight, T));
    for (int i = c0; i <= n; ++i)
        g.columnLines.push_back(linePosition(i, g.columnWidth, L));

    g.headings = rowHeadingStyle != 0 || columnHeadingStyle != 0;
    if (!g.headings)
        return g;
    // A label sits 40 % of a column into its cell and 2/9 of a row down.
    const float x0 = float(nearestCoordinate(double(g.columnWidth) / 2.5 + double(L)));
    const float y0 = float(nearestCoordinate(double(g.rowHeight) / 4.5 + double(T)));
    g.headingOrigin = QPoint(int(x0), int(y0));
    if (rowHeadingStyle != 0)
        addLabels(g.rowLabels, rowHeadingStyle, r0, n,
                  [&](int i) { return QPoint(int(x0), linePosition(i, g.rowHeight, y0)); });
    if (columnHeadingStyle != 0)
        addLabels(g.columnLabels, columnHeadingStyle, c0, n,
                  [&](int i) { return QPoint(linePosition(i, g.columnWidth, x0), int(y0)); });
    return g;
}

int GridHeadingFontSize(float columnWidth, float rowHeight, const std::function<QSize(int points)>& measureM)
{
    // Sizes far beyond any picture end the search even if a font never grows.
    constexpr int LastSize = 32767;
    int size = 1;
    for (;;) {
        ++size;
        const QSize m = measureM(size);
        if (float(m.width()) > columnWidth || float(m.height()) > rowHeight || size >= LastSize)
            break;
    }
    return size / 2;
}
