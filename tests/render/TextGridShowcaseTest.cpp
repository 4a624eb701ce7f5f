// Texts in several faces, sizes, styles and ways, and grids of 2, 6 and 9 cells with
// every heading combination, on one picture; each is probed where its colours must
// show. The picture is one flat grey, so a colour found was drawn there. With LUMACET_SHOWCASE=/path/to/picture.png the picture is also saved for a
// person to look at.
#include "TestPictures.h"
#include "objects/ImageClasses.h"
#include "render/GridGeometry.h"
#include "render/GridPainting.h"
#include "render/TextPainting.h"

#include <gtest/gtest.h>

namespace {

bool shows(const QImage& img, const QRect& area, QRgb colour, int tolerance)
{
    const QRect inside = area & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance
                && std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

TEST(TextGridShowcase, EveryTextAndGridShowsItsColours)
{
    QImage picture = testpics::filled(1500, 1400, qRgb(90, 90, 90));
    // Texts: rows of faces, columns of ways; sizes and styles vary along the rows.
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"};
    const struct {
        int size, style;
    } looks[] = {{10, 0}, {14, 1}, {20, 2}, {28, 1 | 4}, {36, 8}};
    for (int f = 0; f < 4; ++f)
        for (int way = 0; way < 3; ++way)
            for (int l = 0; l < 5; ++l) {
                const auto& look = looks[l];
                TImageText text(QStringLiteral("Text %1").arg(look.size), QLatin1String(faces[f]), look.size, clYellow,
                                way == 1 ? clNavy : clNone, way == 2 ? clBlack : clNone, std::uint8_t(look.style), 0, 0);
                const QPoint at(10 + way * 490 + (l % 3) * 160, 10 + f * 110 + (l / 3) * 50);
                DrawTextObject(picture, text, QRectF(at, QSizeF(1, 1)));
                const QRect box(at, QSize(int(text.FTextWidth) - 7, int(text.FTextHeight) - 2));
                EXPECT_TRUE(shows(picture, box, qRgb(255, 255, 0), way == 2 ? 8 : 60))
                    << faces[f] << " " << look.size << " way " << way;
                if (way == 1) {
                    EXPECT_TRUE(shows(picture, box, qRgb(0, 0, 128), 0)) << "background";
                }
            }

    // Grids: a row per heading combination pair, 2 x 2, 6 x 6 and 9 x 9 side by side.
    const int dims[] = {2, 6, 9};
    for (int rows = 0; rows < 3; ++rows)
        for (int columns = 0; columns < 3; ++columns)
            for (int d = 0; d < 3; ++d) {
                const int cell = (rows * 3 + columns);
                const QRectF r(QPointF(10 + (cell % 3) * 500 + d * 160, 460 + (cell / 3) * 310), QSizeF(150, 290));
                TImageGrid grid(dims[d], clWhite, 2, std::uint8_t(rows), std::uint8_t(columns), clRed);
                DrawGridObject(picture, grid, r);
                const GridLayout g = LayoutGrid(r, dims[d], rows, columns);
                const int size = HeadingFontSizeFor(g.columnWidth, g.rowHeight);
                for (const auto* labels : {&g.rowLabels, &g.columnLabels})
                    for (const GridLabel& label : *labels)
                        EXPECT_TRUE(shows(picture, SupersampledArea({QStringLiteral("Arial"), size, 1}, label.at, label.text),
                                          qRgb(255, 0, 0), 70))
                            << "label " << label.text.toStdString() << " of " << dims[d] << " rows " << rows << " columns "
                            << columns;
                EXPECT_TRUE(shows(picture, QRect(g.left + 2, g.rowLines.back(), 10, 1), qRgb(255, 255, 255), 0));
            }

    const QByteArray out = qgetenv("LUMACET_SHOWCASE");
    if (!out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));
}
