// Text output: fonts at 96 per inch through the stand-ins of the Windows faces, the
// three ways of drawing, and the supersampled outline that leaves untouched pixels
// exactly as they were.
#include "TestPictures.h"
#include "objects/ImageClasses.h"
#include "platform/FontFaces.h"
#include "render/TextPainting.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

QImage noisy(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return img;
}

int countNear(const QImage& img, const QRect& area, QRgb colour, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance
                 && std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return n;
}

// Pixels that lean clearly towards a pure colour: its full channels stand 60 above its empty ones.
int countLeaning(const QImage& img, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int channels[] = {qRed(p), qGreen(p), qBlue(p)}, wanted[] = {qRed(colour), qGreen(colour), qBlue(colour)};
            int high = 255, low = 0;
            for (int i = 0; i < 3; ++i)
                (wanted[i] ? high : low) = wanted[i] ? std::min(high, channels[i]) : std::max(low, channels[i]);
            n += high - low > 60;
        }
    return n;
}

bool installed(const char* family) { return QFontDatabase::families().contains(QLatin1String(family)); }

const TextFont Arial14Bold{QStringLiteral("Arial"), 14, 1};

} // namespace

TEST(FontFaces, WindowsNamesAreDrawnInTheirStandInsAtNinetySixPerInch)
{
    if (!installed("Liberation Sans") || !installed("Liberation Serif") || !installed("Liberation Mono"))
        GTEST_SKIP() << "needs fonts-liberation";
    const struct {
        const char* face;
        const char* drawnIn;
    } faces[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}, {"DejaVu Sans", "DejaVu Sans"}};
    const QStringList offered = OfferedFontFaces();
    for (const auto& f : faces) {
        EXPECT_TRUE(offered.contains(QLatin1String(f.face))) << f.face;
        EXPECT_EQ(QFontInfo(PictureFont({QLatin1String(f.face), 12, 0})).family(), QLatin1String(f.drawnIn)) << f.face;
    }
    EXPECT_FALSE(offered.contains(QStringLiteral("No Such Face Anywhere")));
    EXPECT_TRUE(MetricSubstitute(QStringLiteral("No Such Face Anywhere")).isEmpty());
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));

    // Points to pixels, halves away from zero: 14 pt is 18.67 px, 9 pt is 12, 10 pt 13.33.
    const struct {
        int points, pixels;
    } sizes[] = {{14, 19}, {9, 12}, {10, 13}, {28, 37}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& s : sizes)
        EXPECT_EQ(PointsToPixels(s.points), s.pixels) << s.points;
    // Huge sizes still measure sanely: metrics grow with the size and never wrap round.
    int lastHeight = 0;
    for (const int points : {1000, 9000, 14000, 24576, std::numeric_limits<int>::max()}) {
        const QFontMetrics metrics(PictureFont({QStringLiteral("Arial"), points, 0}));
        EXPECT_GT(metrics.ascent(), 0) << points;
        EXPECT_GE(metrics.height(), lastHeight) << points;
        lastHeight = metrics.height();
    }
    const QFont bold = PictureFont(Arial14Bold);
    EXPECT_EQ(bold.pixelSize(), 19);
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(bold.italic());
}

TEST(TextPainting, OutlinedTextChangesNothingOutsideItsGlyphsAndTheirOutline)
{
    // Where the glyphs can reach comes from the font's own measure of their ink, not
    // from the drawing: at twice the size, two pixels left, plus the pen and a pixel
    // of rounding on every side.
    const QImage before = noisy(160, 60, 7);
    const QPoint at(9, 11);
    const QString text = QStringLiteral("Wg8");
    QImage after = before;
    TextOutSupersampled(after, Arial14Bold, qRgb(255, 0, 0), qRgb(0, 0, 255), at, text);

    const QFontMetrics twice(PictureFont({Arial14Bold.face, 2 * Arial14Bold.points, Arial14Bold.style}));
    const QRect ink = twice.boundingRect(text).translated(2 * at.x() - 2, 2 * at.y() + twice.ascent());
    const QRect reach(QPoint(ink.left() / 2 - 2, ink.top() / 2 - 2), QPoint(ink.right() / 2 + 2, ink.bottom() / 2 + 2));
    const QRect area = SupersampledArea(Arial14Bold, at, text);
    EXPECT_EQ(area, QRect(at, QSize(MeasureText(Arial14Bold, text).width() + 10, MeasureText(Arial14Bold, text).height())));
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            ++changed;
            ASSERT_TRUE(reach.contains(x, y) && area.contains(x, y)) << "changed at " << x << ", " << y;
        }
    EXPECT_GT(changed, 150) << "the three glyphs are drawn";
}

TEST(TextPainting, OutlinedCapitalIIsItsRectangleFilledOutlinedAndNothingElse)
{
    // A capital I is a plain rectangle: every pixel wholly inside it is the fill,
    // every pixel wholly outside it and its outline keeps the picture's colour.
    const TextFont big{QStringLiteral("Arial"), 40, 1};
    const QPoint at(10, 5);
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    QImage img = testpics::filled(80, 80, white);
    TextOutSupersampled(img, big, red, qRgb(0, 0, 255), at, QStringLiteral("I"));

    const QFontMetrics twice(PictureFont({big.face, 2 * big.points, big.style}));
    const QRect stem = twice.tightBoundingRect(QStringLiteral("I")).translated(2 * at.x() - 2, 2 * at.y() + twice.ascent());
    int filled = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRect block(2 * x, 2 * y, 2, 2);
            if (stem.adjusted(2, 2, -2, -2).contains(block)) {
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFFu, red & 0xFFFFFFu) << "inside at " << x << ", " << y;
                ++filled;
            } else if (!stem.adjusted(-2, -2, 2, 2).intersects(block)) {
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFFu, white & 0xFFFFFFu) << "outside at " << x << ", " << y;
            }
        }
    EXPECT_GT(filled, 100);
}

TEST(TextPainting, OutlineStartsOnePixelLeftAndBlocksAreAveragedRoundingDown)
{
    // Black on white: the leftmost inked column of "I" drawn plain and outlined, and
    // the grey steps of the reduction, which are quarters rounded down.
    const TextFont font{QStringLiteral("Arial"), 14, 0};
    const QPoint at(20, 5);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const auto leftmostInk = [](const QImage& img) {
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                    return x;
        return -1;
    };
    QImage plain = testpics::filled(60, 40, white);
    TextOutPlain(plain, font, black, at, QStringLiteral("I"));
    QImage outlined = testpics::filled(60, 40, white);
    TextOutSupersampled(outlined, font, black, black, at, QStringLiteral("I"));
    ASSERT_GE(leftmostInk(plain), at.x());
    EXPECT_EQ(leftmostInk(outlined), leftmostInk(plain) - 1);

    std::set<int> greys;
    for (int y = 0; y < outlined.height(); ++y)
        for (int x = 0; x < outlined.width(); ++x)
            greys.insert(qRed(outlined.pixel(x, y)));
    EXPECT_TRUE(greys.count(127)) << "a block half ink, half white is 510 / 4 rounded down";
    for (const int g : greys)
        EXPECT_TRUE(g == 0 || g == 63 || g == 127 || g == 191 || g == 255) << g;
}

TEST(TextPainting, OutlinedTextCrossingThePictureEdgeIsDrawnAsOnALargerPicture)
{
    // A window repaints only what is exposed, the merge the whole picture: both must
    // give the pixels that the same text gives on a picture with room around it.
    const struct Case {
        const char* text;
        int points;
        QPoint at;
        QSize picture;
    } cases[] = {
        {"M", 10, {-1, 2}, {25, 19}},    {"M", 10, {-3, -5}, {25, 19}},  {"M", 10, {10, 9}, {25, 19}},
        {"Wg8", 14, {-7, 3}, {40, 30}},  {"Wg8", 14, {12, -9}, {40, 30}}, {"AVx", 20, {14, 12}, {36, 30}},
        {"Ok", 12, {-2, -2}, {30, 25}},  {"Ww", 28, {-15, -11}, {30, 20}},
    };
    const QRgb white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0), black = qRgb(0, 0, 0);
    constexpr int Room = 60;
    for (const Case& c : cases) {
        const TextFont font{QStringLiteral("Arial"), c.points, 0};
        const QString text = QString::fromLatin1(c.text);
        QImage edge = testpics::filled(c.picture.width(), c.picture.height(), white);
        TextOutSupersampled(edge, font, yellow, black, c.at, text);
        QImage roomy = testpics::filled(c.picture.width() + 2 * Room, c.picture.height() + 2 * Room, white);
        TextOutSupersampled(roomy, font, yellow, black, c.at + QPoint(Room, Room), text);
        const QImage expected = roomy.copy(QRect(QPoint(Room, Room), c.picture));
        int differ = 0;
        for (int y = 0; y < edge.height(); ++y)
            for (int x = 0; x < edge.width(); ++x)
                differ += edge.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << c.text << " at " << c.at.x() << ", " << c.at.y();
    }
    if (QFontInfo(PictureFont({QStringLiteral("Arial"), 10, 0})).family() == QStringLiteral("Liberation Sans")) {
        QImage img = testpics::filled(25, 19, white);
        TextOutSupersampled(img, {QStringLiteral("Arial"), 10, 0}, yellow, black, QPoint(-1, 2), QStringLiteral("M"));
        EXPECT_EQ(img.pixel(0, 14) & 0xFFFFFFu, 0xBFBFBFu) << "a quarter of the block is the outline";
    }
}

TEST(TextPainting, OutlinedGlyphsAreFilledOutlinedAndSmoothed)
{
    QImage img = testpics::filled(200, 90, qRgb(255, 255, 255));
    const TextFont big{QStringLiteral("Arial"), 40, 1};
    TextOutSupersampled(img, big, qRgb(255, 0, 0), qRgb(0, 0, 255), QPoint(10, 5), QStringLiteral("HO"));
    const QRect area = SupersampledArea(big, QPoint(10, 5), QStringLiteral("HO"));
    EXPECT_GT(countNear(img, area, qRgb(255, 0, 0), 2), 200) << "fill";
    EXPECT_GT(countNear(img, area, qRgb(191, 0, 64), 2) + countNear(img, area, qRgb(127, 0, 127), 2), 20)
        << "blends of fill and outline along the edges";
    // Averaging 2 x 2 leaves quarter steps between white and the outline.
    EXPECT_GT(countNear(img, area, qRgb(191, 191, 255), 2) + countNear(img, area, qRgb(127, 127, 255), 2), 20);
}

TEST(TextPainting, TextObjectsTakeTheirWayFromTheirColours)
{
    const QRgb picture = qRgb(100, 100, 100);
    const struct Case {
        const char* what;
        TColor color, background, outline;
        QRgb mustShow, mustNotShow;
    } cases[] = {
        {"plain", clYellow, clNone, clNone, qRgb(255, 255, 0), qRgb(0, 0, 255)},
        {"background", clYellow, clBlue, clNone, qRgb(0, 0, 255), qRgb(0, 255, 0)},
        {"outline", clYellow, clNone, clLime, qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {"both set: the outline wins", clYellow, clBlue, clLime, qRgb(0, 255, 0), qRgb(0, 0, 255)},
        // No text colour draws no glyph fill, whatever the value of "none" would look like.
        {"no colour, background", clNone, clBlue, clNone, qRgb(0, 0, 255), qRgb(255, 255, 255)},
        {"no colour, outline", clNone, clNone, clLime, qRgb(0, 255, 0), qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = testpics::filled(300, 80, picture);
        TImageText text(QStringLiteral("Lumacet"), QStringLiteral("Arial"), 14, c.color, c.background, c.outline, 1,
                        0, 0);
        DrawTextObject(img, text, QRectF(20.5, 10.5, 5, 5)); // halves to even: the text starts at (20, 10)
        const QSize extent = MeasureText(Arial14Bold, QStringLiteral("Lumacet"));
        EXPECT_EQ(text.FTextWidth, extent.width() + 7);
        EXPECT_EQ(text.FTextHeight, extent.height() + 2);
        const QRect box(QPoint(20, 10), extent);
        EXPECT_GT(countLeaning(img, box, c.mustShow), 8);
        EXPECT_EQ(countNear(img, img.rect(), c.mustNotShow, 40), 0);
        // Nothing left of or above the text's corner changes.
        EXPECT_EQ(countNear(img, QRect(0, 0, 20, 80), picture, 0), 20 * 80);
        EXPECT_EQ(countNear(img, QRect(0, 0, 300, 10), picture, 0), 300 * 10);
        if (c.background != clNone && c.outline == clNone) {
            EXPECT_EQ(countNear(img, box, picture, 0), 0) << "the whole cell is the background";
        }
    }
}

TEST(TextPainting, TextFarOutOnAWidePictureIsDrawnWhereItLies)
{
    // The buffer shows the part of a 60,000-pixel panorama from (39,980, 10): a text at
    // (40,000.5, 20) starts 20 pixels into it (halves to even).
    const QRgb picture = qRgb(100, 100, 100);
    QImage img = testpics::filled(200, 60, picture);
    TImageText text(QStringLiteral("Lumacet"), QStringLiteral("Arial"), 14, clYellow, clNone, clNone, 1, 0, 0);
    DrawTextObject(img, text, QRectF(40000.5, 20, 5, 5), QPoint(-39980, -10));
    const QRect box(QPoint(20, 10), MeasureText(Arial14Bold, QStringLiteral("Lumacet")));
    EXPECT_GT(countLeaning(img, box, qRgb(255, 255, 0)), 8);
    EXPECT_EQ(countNear(img, QRect(0, 0, 20, 60), picture, 0), 20 * 60) << "nothing left of the text's corner";
}

TEST(TextPainting, OutlinedTextAtTheLargestSizeIsFilled)
{
    // Sizes beyond any font are drawn at the largest pixel size, also at double size.
    // The 20 x 20 buffer is placed inside the left stem of a huge "M".
    const QString text = QStringLiteral("M");
    for (const int points : {9000, 1 << 30, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(points);
        const TextFont font{QStringLiteral("Arial"), points, 0};
        const QFontMetrics doubled(PictureFont({font.face, 2 * 9000, 0}));
        const QRect glyph = doubled.tightBoundingRect(text); // relative to the baseline
        const QPoint inStem(glyph.left() + glyph.width() / 30, doubled.ascent() + glyph.top() + glyph.height() / 2);
        // Buffer pixel (10, 10) is double-size pixel (20, 20); the path starts 2 to the left.
        const QPoint at((22 - inStem.x()) / 2, (20 - inStem.y()) / 2);
        QImage img = testpics::filled(20, 20, qRgb(255, 255, 255));
        TextOutSupersampled(img, font, qRgb(255, 0, 0), qRgb(0, 0, 255), at, text);
        EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
    }
}
