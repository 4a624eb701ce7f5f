// Where grid lines and heading labels go, how large the headings are, and how a
// grid without colours draws.
#include "render/GridGeometry.h"
#include "render/GridPainting.h"
#include "objects/ImageClasses.h"
#include "render/TextPainting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> steps(int from, int to, int step)
{
    std::vector<int> v;
    for (int i = from; i <= to; i += step)
        v.push_back(i);
    return v;
}

std::vector<QPoint> positions(const std::vector<GridLabel>& labels)
{
    std::vector<QPoint> v;
    for (const GridLabel& l : labels)
        v.push_back(l.at);
    return v;
}

QString texts(const std::vector<GridLabel>& labels)
{
    QString s;
    for (const GridLabel& l : labels)
        s += l.text;
    return s;
}

} // namespace

TEST(GridGeometry, LinesAndLabelsOfTheSixBySixExamples)
{
    const QRectF square(0, 0, 600, 600);
    const struct Case {
        const char* what;
        int rows, columns;
        std::vector<int> rowLines, columnLines;
        QPoint origin;
        QString rowLabels, columnLabels;
        std::vector<QPoint> rowAt, columnAt;
    } cases[] = {
        {"letters down, numbers across", 1, 2, steps(100, 600, 100), steps(100, 600, 100), {40, 22}, "ABCDE", "12345",
         {{40, 122}, {40, 222}, {40, 322}, {40, 422}, {40, 522}},
         {{140, 22}, {240, 22}, {340, 22}, {440, 22}, {540, 22}}},
        {"no headings", 0, 0, steps(0, 600, 100), steps(0, 600, 100), {}, "", "", {}, {}},
        {"numbers down only", 2, 0, steps(0, 600, 100), steps(100, 600, 100), {40, 22}, "123456", "",
         {{40, 22}, {40, 122}, {40, 222}, {40, 322}, {40, 422}, {40, 522}}, {}},
        {"any other style counts as numbers", 7, 0, steps(0, 600, 100), steps(100, 600, 100), {40, 22}, "123456", "",
         {{40, 22}, {40, 122}, {40, 222}, {40, 322}, {40, 422}, {40, 522}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GridLayout g = LayoutGrid(square, 6, c.rows, c.columns);
        EXPECT_FLOAT_EQ(g.rowHeight, 100);
        EXPECT_FLOAT_EQ(g.columnWidth, 100);
        EXPECT_EQ(g.rowLines, c.rowLines);
        EXPECT_EQ(g.columnLines, c.columnLines);
        EXPECT_EQ(g.headings, c.rows != 0 || c.columns != 0);
        if (g.headings) {
            EXPECT_EQ(g.headingOrigin, c.origin);
        }
        EXPECT_EQ(texts(g.rowLabels), c.rowLabels);
        EXPECT_EQ(texts(g.columnLabels), c.columnLabels);
        EXPECT_EQ(positions(g.rowLabels), c.rowAt);
        EXPECT_EQ(positions(g.columnLabels), c.columnAt);
    }
}

TEST(GridGeometry, LabelSequencesAndUnequalCells)
{
    // Nine columns lettered A to I; with both headings each runs one short.
    EXPECT_EQ(texts(LayoutGrid(QRectF(0, 0, 900, 900), 9, 0, 1).columnLabels), QStringLiteral("ABCDEFGHI"));
    const GridLayout both = LayoutGrid(QRectF(0, 0, 900, 900), 9, 2, 1);
    EXPECT_EQ(texts(both.rowLabels), QStringLiteral("12345678"));
    EXPECT_EQ(texts(both.columnLabels), QStringLiteral("ABCDEFGH"));

    // A wide layer away from the origin: rows and columns apart, halves to even.
    // c = 101.25, h = 12.5; x(i) = 10.5 + 101.25 i, y(i) = 3 + 12.5 i.
    const GridLayout wide = LayoutGrid(QRectF(10.5, 3, 405, 50), 4, 1, 1);
    EXPECT_FLOAT_EQ(wide.columnWidth, 101.25f);
    EXPECT_FLOAT_EQ(wide.rowHeight, 12.5f);
    EXPECT_EQ(wide.columnLines, (std::vector<int>{112, 213, 314, 416}));
    EXPECT_EQ(wide.rowLines, (std::vector<int>{16, 28, 40, 53}));
    EXPECT_EQ(wide.left, 10);
    EXPECT_EQ(wide.right, 416);
    EXPECT_EQ(wide.headingOrigin, QPoint(51, 6)); // 101.25 / 2.5 + 10.5 = 51; 12.5 / 4.5 + 3 = 5.78
    EXPECT_EQ(positions(wide.rowLabels), (std::vector<QPoint>{{51, 18}, {51, 31}, {51, 44}}));
    EXPECT_EQ(positions(wide.columnLabels), (std::vector<QPoint>{{152, 6}, {254, 6}, {355, 6}}));

    EXPECT_TRUE(LayoutGrid(QRectF(0, 0, 100, 100), 0, 1, 1).rowLines.empty()) << "no rows, nothing drawn";

    // A damaged settings file can ask for any number of rows: the largest grid
    // offered is drawn instead of billions of lines.
    const GridLayout huge = LayoutGrid(QRectF(0, 0, 900, 900), 2'000'000'000, 1, 1);
    EXPECT_EQ(huge.rowLines.size(), 9u);
    EXPECT_EQ(texts(huge.rowLabels), QStringLiteral("ABCDEFGH"));
}

TEST(GridGeometry, WidePicturesKeepTheirFarLinesAndLabels)
{
    // A panorama 60,000 pixels wide and a grid on its right half: lines and labels past
    // 32,767 pixels stay where they belong.
    const GridLayout g = LayoutGrid(QRectF(30000, 0, 30000, 3000), 3, 2, 1);
    EXPECT_EQ(g.columnLines, (std::vector<int>{40000, 50000, 60000}));
    EXPECT_EQ(g.left, 30000);
    EXPECT_EQ(g.right, 60000);
    EXPECT_EQ(g.headingOrigin, QPoint(34000, 222));
    EXPECT_EQ(positions(g.columnLabels), (std::vector<QPoint>{{44000, 222}, {54000, 222}}));
    EXPECT_EQ(positions(g.rowLabels), (std::vector<QPoint>{{34000, 1222}, {34000, 2222}}));
}

TEST(GridGeometry, HeadingSizeIsHalfTheFirstSizeWhereMNoLongerFits)
{
    // A made-up font whose M is s wide and 2 s high at size s.
    const auto measure = [](int s) { return QSize(s, 2 * s); };
    const struct {
        float c, h;
        int size;
    } cases[] = {
        {100, 1000, 50}, // width 101 > 100 at size 101
        {1000, 100, 25}, // height 102 > 100 at size 51
        {1.5f, 1.5f, 1}, // the loop ends at size 2 at the earliest
        {0, 0, 1},
        {7, 100, 4},     // 8 > 7: half of 8
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridHeadingFontSize(c.c, c.h, measure), c.size) << c.c << " x " << c.h;
}

TEST(GridGeometry, RememberedHeadingSizesEqualAFreshSearch)
{
    const auto fresh = [](int s) { return MeasureText({QStringLiteral("Arial"), s, 1}, QStringLiteral("M")); };
    const struct {
        float c, h;
    } cells[] = {{100, 100}, {666.67f, 444.44f}, {30, 200}, {200, 12}, {1, 1}, {66.5f, 66.5f}, {100, 100}};
    for (const auto& cell : cells) {
        const int expected = GridHeadingFontSize(cell.c, cell.h, fresh);
        EXPECT_EQ(HeadingFontSizeFor(cell.c, cell.h), expected) << cell.c << " x " << cell.h;
        EXPECT_EQ(HeadingFontSizeFor(cell.c, cell.h), expected) << "asked again";
    }
    EXPECT_EQ(HeadingFontSizeFor(1, 1), 1) << "tiny cells";
}

TEST(GridPainting, NoHeadingColourLeavesTheLabelsUnfilledLikeNoLineColourDrawsNoLines)
{
    // On mid grey, a fill of any colour but grey shows up brighter somewhere; the
    // black outline shows up darker.
    const QRgb grey = qRgb(128, 128, 128);
    const auto count = [](const QImage& img, auto&& test) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += test(img.pixel(x, y));
        return n;
    };
    const auto brighter = [](QRgb p) { return qRed(p) > 128 || qGreen(p) > 128 || qBlue(p) > 128; };
    const auto darker = [](QRgb p) { return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128; };
    for (const TColor heading : {clNone, clWhite}) {
        SCOPED_TRACE(heading == clNone ? "no heading colour" : "white headings");
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(grey);
        const TImageGrid grid(3, clNone, 2, 1, 2, heading);
        DrawGridObject(img, grid, QRectF(0, 0, 300, 300));
        EXPECT_GT(count(img, darker), 40) << "the labels' outline";
        if (heading == clNone)
            EXPECT_EQ(count(img, brighter), 0);
        else
            EXPECT_GT(count(img, brighter), 40);
    }
}
