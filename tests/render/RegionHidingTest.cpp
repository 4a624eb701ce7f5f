// Hiding regions: pixelation in blocks of the picture's grid, each the average of
// its whole block; a blur that flattens fine detail; nothing outside the region
// touched.
#include "TestPictures.h"
#include "adjust/DeriveKernels.h"
#include "render/RegionHiding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The rounded average of one channel over a block of the original, clipped to the picture.
int blockAverage(const QImage& original, QRect block, int channel)
{
    block &= original.rect();
    long long sum = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            sum += (original.pixel(x, y) >> (8 * channel)) & 0xFF;
    const long long n = 1LL * block.width() * block.height();
    return int((sum + n / 2) / n);
}

int floorTo(int v, int step, int origin) { return origin + int(std::floor(double(v - origin) / step)) * step; }

::testing::AssertionResult untouchedOutside(const QImage& before, const QImage& after, const QRect& region)
{
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!region.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                return ::testing::AssertionFailure() << "changed outside at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RegionHiding, EachPixelatedBlockIsTheAverageOfItsWholeGridBlock)
{
    const QImage original = testpics::gradient(150, 110);
    const struct {
        int block;
        QRect region;
        QPoint origin;
    } cases[] = {
        {8, QRect(16, 24, 40, 32), {0, 0}},    // on the grid
        {16, QRect(5, 7, 61, 50), {0, 0}},     // across it
        {33, QRect(100, 80, 80, 80), {0, 0}},  // beyond the picture's corner
        {64, QRect(-20, -10, 90, 60), {0, 0}}, // beyond its start
        {16, QRect(5, 7, 61, 50), {3, -5}},    // another grid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " at " << c.region.x() << "," << c.region.y());
        QImage picture = original;
        PixelateRegion(picture, c.region, c.block, c.origin);
        EXPECT_TRUE(untouchedOutside(original, picture, c.region));
        const QRect area = c.region & picture.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRect block(floorTo(x, c.block, c.origin.x()), floorTo(y, c.block, c.origin.y()), c.block, c.block);
                for (int channel = 0; channel < 3; ++channel)
                    ASSERT_EQ(int((picture.pixel(x, y) >> (8 * channel)) & 0xFF), blockAverage(original, block, channel))
                        << x << "," << y << " channel " << channel;
            }
    }
}

TEST(RegionHiding, AMovedRegionShowsTheSameBlocksWhereItStillCovers)
{
    const QImage original = testpics::gradient(120, 90);
    for (const int block : {8, 16}) {
        QImage here = original, moved = original;
        const QRect region(10, 10, 60, 50);
        PixelateRegion(here, region, block);
        PixelateRegion(moved, region.translated(1, 1), block);
        const QRect both = region & region.translated(1, 1);
        for (int y = both.top(); y <= both.bottom(); ++y)
            for (int x = both.left(); x <= both.right(); ++x)
                ASSERT_EQ(here.pixel(x, y), moved.pixel(x, y)) << block << ": " << x << "," << y;
    }
}

TEST(RegionHiding, ABlurFlattensFineDetailAndKeepsFlatAreasAndTheRest)
{
    // Black and white pixels in a checkerboard: the finest detail a picture has.
    QImage checker(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
    for (const int radius : {4, 16, 64}) {
        SCOPED_TRACE(radius);
        const QRect region(30, 20, 90, 70);
        QImage picture = checker;
        BlurRegion(picture, region, radius);
        EXPECT_TRUE(untouchedOutside(checker, picture, region));
        // Each box pass of width w leaves at most 1/w of the alternation, and rounding a level.
        const int w = 2 * std::max(1, radius / 3) + 1;
        const int bound = 255 / (w * w * w) + 3;
        int low = 255, high = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                low = std::min(low, qRed(picture.pixel(x, y)));
                high = std::max(high, qRed(picture.pixel(x, y)));
            }
        EXPECT_LE(high - low, bound) << "from 255";
        EXPECT_NEAR((high + low) / 2, 128, 3);

        // A flat picture stays flat, also where the region meets the picture's edge.
        QImage flat = testpics::filled(80, 60, 0xFF3080C0);
        BlurRegion(flat, QRect(-10, -10, 50, 40), radius);
        EXPECT_TRUE(testpics::samePixels(flat, testpics::filled(80, 60, 0xFF3080C0)));
    }
}

TEST(RegionHiding, NothingHappensOutsideThePictureOrWithoutStrength)
{
    const QImage original = testpics::gradient(40, 30);
    QImage picture = original;
    PixelateRegion(picture, QRect(50, 50, 10, 10), 8);
    BlurRegion(picture, QRect(-30, -30, 10, 10), 8);
    PixelateRegion(picture, QRect(0, 0, 40, 30), 1);
    BlurRegion(picture, QRect(0, 0, 40, 30), 0);
    EXPECT_TRUE(testpics::samePixels(picture, original));
}

TEST(RegionHiding, AZoomedPictureIsPixelatedInTheBlocksOfThePicturesGrid)
{
    // Enlarged n times (each picture pixel n x n screen pixels, the picture's origin
    // anywhere), the screen's blocks are the picture's blocks enlarged.
    const QImage original = testpics::gradient(90, 70);
    for (const int n : {2, 4}) {
        for (const QPoint origin : {QPoint(0, 0), QPoint(-37, -11)}) {
            SCOPED_TRACE(testing::Message() << n << " times, origin " << origin.x() << "," << origin.y());
            const QRect region(13, 9, 50, 41);
            QImage picture = original;
            PixelateRegion(picture, region, 16);
            const QPoint at = origin + QPoint(37, 11); // where the picture's (0, 0) lies on the screen
            QImage screen(original.width() * n + 60, original.height() * n + 40, QImage::Format_RGB32);
            screen.fill(0xFF000000);
            for (int y = 0; y < original.height() * n; ++y)
                for (int x = 0; x < original.width() * n; ++x)
                    if (screen.rect().contains(at + QPoint(x, y)))
                        screen.setPixel(at + QPoint(x, y), original.pixel(x / n, y / n));
            const QImage bare = screen;
            PixelateRegion(screen, QRect(at + region.topLeft() * n, region.size() * n), 16.0 * n, QPointF(at));
            for (int y = 0; y < original.height() * n; ++y)
                for (int x = 0; x < original.width() * n; ++x) {
                    const QPoint s = at + QPoint(x, y);
                    if (!screen.rect().contains(s))
                        continue;
                    ASSERT_EQ(screen.pixel(s), picture.pixel(x / n, y / n)) << x << "," << y;
                }
            EXPECT_FALSE(testpics::samePixels(screen, bare));
        }
    }
}

TEST(RegionHiding, EveryProcessorsLoopsGiveTheSamePixels)
{
    // The vector loops (AVX2 where the derive's kernel has it, else SSE2) and their
    // byte-by-byte tails, on a picture of odd size with regions at its edges.
    QImage original(123, 97, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            original.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    const auto hideAll = [&] {
        std::vector<QImage> out;
        for (const QRect region : {QRect(5, 3, 61, 47), QRect(-9, 40, 80, 70), QRect(100, -4, 40, 30)}) {
            for (const int block : {8, 16})
                out.push_back(original), PixelateRegion(out.back(), region, block, QPoint(3, -2));
            out.push_back(original), PixelateRegion(out.back(), region, 3.2, QPointF(0.4, -1.7));
            for (const int radius : {3, 6, 9, 12, 16, 64}) // one kernel, box passes of each width
                out.push_back(original), BlurRegion(out.back(), region, radius);
        }
        return out;
    };
    struct Restore {
        ~Restore() { adjust::RestoreBestKernel(); }
    } restore;
    std::vector<QImage> first;
    for (const adjust::DeriveKernel kernel : adjust::AllDeriveKernels) {
        if (!adjust::ForceKernel(kernel))
            continue;
        SCOPED_TRACE(adjust::KernelName(kernel));
        const std::vector<QImage> hidden = hideAll();
        if (first.empty()) {
            first = hidden;
            continue;
        }
        for (size_t i = 0; i < hidden.size(); ++i)
            EXPECT_TRUE(testpics::samePixels(hidden[i], first[i])) << "case " << i;
    }
    ASSERT_FALSE(first.empty());
}
