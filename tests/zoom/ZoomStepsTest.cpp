#include "zoom/ReducedPicture.h"
#include "zoom/ZoomSteps.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zoom;

TEST(ZoomStepsTest, StepsGoUpAndDownThroughTheKnownScales)
{
    struct Case {
        double from, in, out;
    } cases[] = {
        {1.0, 1.5, 2.0 / 3},       // from actual size
        {0.25, 1.0 / 3, 1.0 / 6},  // 25 % to 33 % and 17 %
        {2.0 / 3, 1.0, 0.5},       // 67 %: a third written as a division is still the step
        {0.2, 0.25, 1.0 / 6},      // a fit scale between steps goes to the nearer step that way
        {1.0 / 32, 1.0 / 24, 1.0 / 32}, // the smallest step stays on Zoom Out
        {16.0, 16.0, 12.0},        // the largest stays on Zoom In
        {3.0, 4.0, 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomIn(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(ZoomOut(c.from), c.out) << c.from;
    }
    // Zooming in from the smallest step reaches the largest through every step, in order.
    double s = MinScale;
    for (size_t i = 1; i < Steps().size(); ++i) {
        s = ZoomIn(s);
        EXPECT_DOUBLE_EQ(s, Steps()[i]);
    }
}

TEST(ZoomStepsTest, FitShowsTheWholePictureNeverEnlarging)
{
    struct Case {
        QSize picture, viewport;
        double scale;
    } cases[] = {
        {{6000, 4000}, {1200, 900}, 0.2},         // wider than the window: the width decides
        {{1000, 4000}, {1200, 800}, 0.2},         // taller: the height decides
        {{300, 200}, {1200, 800}, 1.0},           // smaller: actual size
        {{64000, 100}, {1000, 800}, 1.0 / 32},    // never below the smallest step
        {{0, 0}, {1000, 800}, 1.0},               // no picture
    };
    for (const Case& c : cases) {
        const double s = FitScale(c.picture, c.viewport);
        EXPECT_DOUBLE_EQ(s, c.scale) << c.picture.width() << "x" << c.picture.height();
        if (c.scale > MinScale && !c.picture.isEmpty()) {
            const QSize shown = ScaledSize(c.picture, s);
            EXPECT_LE(shown.width(), c.viewport.width());
            EXPECT_LE(shown.height(), c.viewport.height());
        }
    }
}

TEST(ZoomStepsTest, ScaledSizeRoundsUpButNotPastWholeNumbers)
{
    struct Case {
        QSize picture;
        double scale;
        QSize shown;
    } cases[] = {
        {{300, 301}, 1.0 / 3, {100, 101}},
        {{7, 5}, 1.5, {11, 8}},
        {{6000, 4000}, 1.0 / 32, {188, 125}},
        {{1, 1}, 1.0 / 32, {1, 1}},
        {{10, 10}, 16, {160, 160}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledSize(c.picture, c.scale), c.shown) << c.scale;
}

TEST(ZoomStepsTest, ZoomAroundAPointKeepsThatPictureSpot)
{
    struct Case {
        QPointF scroll, mouse;
        double from, to;
    } cases[] = {{{0, 0}, {100, 50}, 1, 2}, {{400, 300}, {17, 211}, 0.25, 1.0 / 3}, {{1234, 77}, {640, 400}, 4, 1.5}};
    for (const Case& c : cases) {
        const QPointF picturePoint = (c.scroll + c.mouse) / c.from;
        const QPointF scroll = ScrollKeepingPoint(c.scroll, c.mouse, c.from, c.to);
        const QPointF after = (scroll + c.mouse) / c.to;
        EXPECT_NEAR(after.x(), picturePoint.x(), 1e-9);
        EXPECT_NEAR(after.y(), picturePoint.y(), 1e-9);
    }
}

TEST(ZoomStepsTest, ScaleTextIsWhatUsersRead)
{
    const std::pair<double, const char*> cases[] = {{1.0, "100%"}, {1.0 / 3, "33%"}, {2.0 / 3, "67%"}, {1.5, "150%"},
                                                    {16, "1600%"}, {1.0 / 32, "3.1%"}, {1.0 / 12, "8.3%"}, {0.1, "10%"}};
    for (const auto& [scale, text] : cases)
        EXPECT_EQ(ScaleText(scale), QString::fromLatin1(text)) << scale;
}

TEST(ReducedPictureTest, EachPixelAveragesThePicturePixelsItCovers)
{
    // 5 x 3 picture; at 1/2 the reduced picture is 3 x 2, the last column and row
    // covering what is left of the picture.
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(10 * x + y, 200 - 30 * y, (x * y * 7) % 256));
    const QImage reduced = ReducePicture(picture, 0.5);
    ASSERT_EQ(reduced.size(), QSize(3, 2));
    const int xs[] = {0, 2, 4, 5}, ys[] = {0, 2, 3};
    for (int ry = 0; ry < 2; ++ry)
        for (int rx = 0; rx < 3; ++rx) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int y = ys[ry]; y < ys[ry + 1]; ++y)
                for (int x = xs[rx]; x < xs[rx + 1]; ++x, ++n) {
                    const QRgb p = picture.pixel(x, y);
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
                }
            const QRgb got = reduced.pixel(rx, ry);
            const auto avg = [n](int s) { return int(std::lround(double(s) / n)); };
            EXPECT_NEAR(qRed(got), avg(sum[0]), 1) << rx << "," << ry;
            EXPECT_NEAR(qGreen(got), avg(sum[1]), 1) << rx << "," << ry;
            EXPECT_NEAR(qBlue(got), avg(sum[2]), 1) << rx << "," << ry;
        }
}

TEST(ReducedPictureTest, UniformPictureStaysUniformAtAScaleBetweenSteps)
{
    // A uniform picture stays uniform at a scale that is no step (spans of 5 and 6
    // pixels), and the banded reduction covers every row.
    const QImage picture = testpics::filled(1500, 1000, qRgb(31, 164, 250));
    const QImage reduced = ReducePicture(picture, 0.177);
    ASSERT_EQ(reduced.size(), ScaledSize(picture.size(), 0.177));
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            ASSERT_EQ(reduced.pixel(x, y), qRgb(31, 164, 250)) << x << "," << y;
}
