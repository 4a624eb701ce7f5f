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

TEST(TextPainting, OutlinedTextChangesOnlyWhatItsPathTouches)
{
    const QImage before = noisy(160, 60, 7);
    const QPoint at(9, 11);
    const QString text = QStringLiteral("Wg8");
    QImage after = before;
    TextOutSupersampled(after, Arial14Bold, qRgb(255, 0, 0), qRgb(0, 0, 255), at, text);

    // Every pixel the path reaches shows up white on black.
    QImage mask(before.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    TextOutSupersampled(mask, Arial14Bold, qRgb(255, 255, 255), qRgb(255, 255, 255), at, text);

    const QRect area = SupersampledArea(Arial14Bold, at, text);
    const QSize extent = MeasureText(Arial14Bold, text);
    EXPECT_EQ(area, QRect(at, QSize(extent.width() + 10, extent.height())));
    int touched = 0, changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const bool reached = (mask.pixel(x, y) & 0xFFFFFF) != 0;
            touched += reached;
            changed += before.pixel(x, y) != after.pixel(x, y);
            if (!reached)
                ASSERT_EQ(before.pixel(x, y), after.pixel(x, y)) << "untouched pixel changed at " << x << ", " << y;
            else
                ASSERT_TRUE(area.contains(x, y)) << "path outside its area at " << x << ", " << y;
        }
    EXPECT_GT(touched, 100);
    EXPECT_GT(changed, touched / 2);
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
