// The reduced copy drawn below actual size: each pixel the rounded average of the
// picture pixels it covers, whatever the size, the scale or the number of cores.
#include "adjust/DeriveKernels.h"
#include "zoom/AreaAverage.h"
#include "zoom/ReducedPicture.h"
#include "zoom/ZoomSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

QImage Noise(int width, int height, uint32_t seed)
{
    QImage p(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed | 0xFF000000u;
        }
    }
    return p;
}

// Written out plainly: column x covers floor(x / scale) up to floor((x + 1) / scale),
// at least one pixel, the last reaching the edge; halves round up.
QImage PlainAverage(const QImage& picture, double scale)
{
    const QSize size = zoom::ScaledSize(picture.size(), scale);
    const auto first = [scale](int i, int length) { return std::min(length - 1, int(std::floor(i / scale + 1e-7))); };
    QImage out(size, QImage::Format_RGB32);
    int y0 = 0;
    for (int y = 0; y < size.height(); ++y) {
        const int y1 = y + 1 == size.height() ? picture.height() : std::max(y0 + 1, first(y + 1, picture.height()));
        int x0 = 0;
        for (int x = 0; x < size.width(); ++x) {
            const int x1 = x + 1 == size.width() ? picture.width() : std::max(x0 + 1, first(x + 1, picture.width()));
            long r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const QRgb p = picture.pixel(sx, sy);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            const long n = long(x1 - x0) * (y1 - y0);
            out.setPixel(x, y, qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
            x0 = x1;
        }
        y0 = y1;
    }
    return out;
}

// The columns are summed by an AVX2 loop where the derive's kernel has AVX2 and
// by a portable one otherwise: every test of the pixels runs with each kernel the
// processor has, forced.
class ReducedPictureLoops : public testing::TestWithParam<adjust::DeriveKernel> {
protected:
    void SetUp() override
    {
        if (!adjust::ForceKernel(GetParam()))
            GTEST_SKIP() << adjust::KernelName(GetParam()) << " is not available on this processor";
    }
    void TearDown() override { adjust::RestoreBestKernel(); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, ReducedPictureLoops, testing::ValuesIn(adjust::AllDeriveKernels),
                         [](const testing::TestParamInfo<adjust::DeriveKernel>& info) {
                             return std::string(adjust::KernelName(info.param));
                         });

TEST_P(ReducedPictureLoops, EveryPixelIsTheRoundedAverageOfWhatItCovers)
{
    const struct {
        int width, height;
        double scale;
    } cases[] = {
        {37, 23, 0.5},   {101, 67, 1.0 / 3}, {640, 400, 0.2},    {333, 211, 2.0 / 3}, {1030, 70, 1.0 / 32},
        {257, 129, 0.25}, {1500, 900, 0.1},  {1203, 1001, 0.15}, // above a megapixel: rows over the cores
        {6001, 31, 0.175}, {1283, 45, 1.0 / 16}, {1283, 45, 1.0 / 17}, // spans of two lengths; the widest that add as words, and beyond
        {9, 7, 0.5},     {3, 40, 0.34},     // narrower than a run of columns
        {1500, 90, 0.25}, // a run of 16 columns, one of 8 and single ones
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        const QImage picture = Noise(c.width, c.height, seed++);
        const QImage reduced = zoom::ReducePicture(picture, c.scale);
        const std::string at = std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.scale);
        ASSERT_EQ(reduced.size(), zoom::ScaledSize(picture.size(), c.scale)) << at;
        EXPECT_EQ(reduced, PlainAverage(picture, c.scale)) << at;
        EXPECT_EQ(zoom::ReducePictureUnless(picture, c.scale, [] { return false; }), reduced) << at;
    }
}

// The largest sums: white over the widest spans that add as words (16 x 16), just
// beyond them (17 x 17) and at the smallest scale, where a carry between the
// channels would show.
TEST_P(ReducedPictureLoops, WhiteStaysWhiteAndBlackStaysBlackOverTheWidestSpans)
{
    for (const QRgb colour : {0xFFFFFFFFu, 0xFF000000u, 0xFFFF00FFu, 0xFF00FF00u})
        for (const double scale : {1.0 / 16, 1.0 / 17, 1.0 / 32}) {
            QImage picture(1283, 70, QImage::Format_RGB32);
            picture.fill(colour);
            QImage expected(zoom::ScaledSize(picture.size(), scale), QImage::Format_RGB32);
            expected.fill(colour);
            EXPECT_EQ(zoom::ReducePicture(picture, scale), expected) << std::hex << colour << " at " << scale;
        }
}

// Both ways of dividing without a division, against the division itself, for
// every pixel count a reduced pixel can cover (up to 33 x 33 at the smallest
// scale, a little beyond) and every sum of channel values it can have.
TEST(ReducedPicture, TheAverageWithoutADivisionIsTheRoundedQuotientForEverySum)
{
    for (uint32_t n = 1; n <= 1100; ++n) {
        const zoom::AreaDivisor d = zoom::AreaDivisorFor(int(n));
        uint32_t wrong = 0, wrongSingle = 0, firstWrong = 0;
        for (uint32_t sum = 0; sum <= 255 * n; ++sum) {
            const uint32_t expected = (sum + n / 2) / n;
            const bool bad = zoom::RoundedAverage(sum, d) != expected;
            const bool badSingle = zoom::RoundedAverageSingle(sum, d) != expected;
            if ((bad || badSingle) && wrong + wrongSingle == 0)
                firstWrong = sum;
            wrong += bad;
            wrongSingle += badSingle;
        }
        ASSERT_EQ(wrong, 0u) << "n = " << n << ", first wrong sum " << firstWrong;
        ASSERT_EQ(wrongSingle, 0u) << "single precision, n = " << n << ", first wrong sum " << firstWrong;
    }
}

TEST(ReducedPicture, AReductionAskedToStopGivesNothing)
{
    const QImage picture = Noise(300, 200, 9);
    int asked = 0;
    EXPECT_TRUE(zoom::ReducePictureUnless(picture, 0.25, [&asked] { return ++asked > 3; }).isNull());
    EXPECT_EQ(asked, 4);
}

} // namespace
