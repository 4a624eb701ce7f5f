// The preview below actual size: the working picture reduced once, derived per
// report, and how far that may stand from the whole derive reduced.
#include "TestPictures.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/ReducedPreview.h"
#include "zoom/ReducedPicture.h"
#include "zoom/ZoomSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Smooth light and colour with a little grain, as a photograph has.
QImage PhotoLike(int width, int height)
{
    QImage p(width, height, QImage::Format_RGB32);
    uint32_t noise = 7;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 30); // 0 to 3 levels of grain
            row[x] = qRgb(20 + x * 200 / width + n, 40 + y * 180 / height + n, 60 + (x + y) * 120 / (width + height) + n);
        }
    }
    return p;
}

QImage Derived(const QImage& picture, int b, int c, int s)
{
    QImage out;
    DeriveAdjustedPicture(picture, out, b, c, s);
    return out;
}

// The picture pixels reduced pixel i covers, as ReducePicture takes them.
std::vector<int> Spans(int length, int reducedLength, double scale)
{
    std::vector<int> first(size_t(reducedLength) + 1);
    for (int i = 0; i < reducedLength; ++i)
        first[size_t(i)] = std::min(length - 1, int(std::floor(i / scale + 1e-7)));
    first[size_t(reducedLength)] = length;
    for (int i = 1; i <= reducedLength; ++i)
        first[size_t(i)] = std::max(first[size_t(i)], first[size_t(i) - 1] + 1);
    return first;
}

struct Comparison {
    int largest = 0;     // the largest difference in any channel
    int beyondBound = 0; // reduced pixels whose difference exceeds the bound for their spread
    int flatDiffering = 0; // reduced pixels of one colour throughout that differ at all
};

// Preview against the whole derive reduced, pixel by pixel, each checked against
// the bound for the spread of the picture pixels it covers.
Comparison Compare(const QImage& work, double scale, int b, int c, int s)
{
    adjust::ReducedPreview preview;
    const QImage shown = preview.derived(work, scale, b, c, s);
    const QImage exact = zoom::ReducePicture(Derived(work, b, c, s), scale);
    EXPECT_EQ(shown.size(), exact.size());
    const std::vector<int> columns = Spans(work.width(), exact.width(), scale);
    const std::vector<int> rows = Spans(work.height(), exact.height(), scale);
    std::vector<int> bounds(256, -1);
    Comparison result;
    for (int y = 0; y < exact.height(); ++y)
        for (int x = 0; x < exact.width(); ++x) {
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            for (int sy = rows[size_t(y)]; sy < rows[size_t(y) + 1]; ++sy)
                for (int sx = columns[size_t(x)]; sx < columns[size_t(x) + 1]; ++sx) {
                    const QRgb p = work.pixel(sx, sy);
                    const int channel[3] = {qRed(p), qGreen(p), qBlue(p)};
                    for (int i = 0; i < 3; ++i) {
                        low[i] = std::min(low[i], channel[i]);
                        high[i] = std::max(high[i], channel[i]);
                    }
                }
            const int spread = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
            if (bounds[size_t(spread)] < 0)
                bounds[size_t(spread)] = adjust::PreviewDifferenceBound(spread, b, c, s);
            const QRgb a = shown.pixel(x, y), e = exact.pixel(x, y);
            const int difference = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                             std::abs(qBlue(a) - qBlue(e))});
            result.largest = std::max(result.largest, difference);
            result.beyondBound += difference > bounds[size_t(spread)];
            result.flatDiffering += spread == 0 && difference != 0;
        }
    return result;
}

struct Sliders {
    int brightness, contrast, saturation;
};
const Sliders SliderTable[] = {{0, 0, 0},     {30, 20, 40},   {-60, 0, 0},  {0, 70, 0},   {0, 0, 100},
                               {0, 0, -100},  {100, 100, 100}, {-100, -100, -100}, {45, -30, 60}, {-20, 100, -50}};

TEST(ReducedPreview, StaysWithinTheStatedBoundOfTheWholeDeriveReduced)
{
    // A photograph, fine detail of high contrast, and hard-edged flat areas; at
    // Fit of a large picture and at a zoom step.
    QImage blocks(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            blocks.setPixel(x, y, (x / 37 + y / 23) % 2 ? qRgb(250, 30, 90) : qRgb(20, 200, 120));
    const struct {
        const char* name;
        QImage picture;
        double scale;
    } pictures[] = {{"photograph", PhotoLike(640, 400), 0.2},
                    {"photograph at 1/3", PhotoLike(480, 300), 1.0 / 3},
                    {"fine detail", testpics::gradient(320, 240), 0.25},
                    {"flat blocks", blocks, 0.125}};
    for (const auto& p : pictures)
        for (const Sliders& v : SliderTable) {
            const Comparison c = Compare(p.picture, p.scale, v.brightness, v.contrast, v.saturation);
            const std::string at = std::string(p.name) + " with " + std::to_string(v.brightness) + ", "
                                   + std::to_string(v.contrast) + ", " + std::to_string(v.saturation);
            EXPECT_EQ(c.beyondBound, 0) << at << " (largest difference " << c.largest << ")";
            EXPECT_EQ(c.flatDiffering, 0) << at << ": an area of one colour is shown exactly";
        }
}

TEST(ReducedPreview, DiffersFromTheWholeDeriveByAFewLevelsOnAPhotograph)
{
    // With the sliders within half their travel, as photographs are corrected;
    // at the ends the curves bend hard and the bound grows (tested above).
    const QImage photo = PhotoLike(900, 600);
    for (const Sliders& v : {Sliders{30, 20, 40}, Sliders{-50, 50, -50}, Sliders{50, -50, 50}, Sliders{0, 50, 0}}) {
        const Comparison c = Compare(photo, 0.125, v.brightness, v.contrast, v.saturation);
        EXPECT_LE(c.largest, 3) << v.brightness << ", " << v.contrast << ", " << v.saturation;
        EXPECT_EQ(c.beyondBound, 0);
    }
}

TEST(ReducedPreview, TheBoundGrowsWithTheSpreadAndTheCurvesSlope)
{
    // No spread at the identity: the preview is the reduced picture itself.
    EXPECT_LE(adjust::PreviewDifferenceBound(0, 0, 0, 0), 3);
    EXPECT_LE(adjust::PreviewDifferenceBound(4, 0, 0, 0), adjust::PreviewDifferenceBound(40, 0, 0, 0));
    EXPECT_LT(adjust::PreviewDifferenceBound(4, 0, 20, 0), adjust::PreviewDifferenceBound(4, 0, 100, 0));
    EXPECT_LE(adjust::PreviewDifferenceBound(255, 100, 100, 100), 255);
}

TEST(ReducedPreview, TheReducedWorkingPictureIsMadeOncePerPictureAndScale)
{
    adjust::ReducedPreview preview;
    const QImage work = PhotoLike(400, 300);
    const qint64 first = preview.reducedWorking(work, 0.25).cacheKey();
    const QImage report1 = preview.derived(work, 0.25, 10, 0, 0);
    const QImage report2 = preview.derived(work, 0.25, 20, 0, 0);
    EXPECT_EQ(preview.lastReducedWorking().cacheKey(), first) << "reports reuse it";
    EXPECT_EQ(report2, Derived(zoom::ReducePicture(work, 0.25), 20, 0, 0));

    const QImage copy = work.copy(); // same pixels, another picture: made anew
    preview.derived(copy, 0.25, 20, 0, 0);
    EXPECT_NE(preview.lastReducedWorking().cacheKey(), first);
    const qint64 second = preview.lastReducedWorking().cacheKey();
    EXPECT_EQ(preview.derived(copy, 0.5, 20, 0, 0).size(), zoom::ScaledSize(work.size(), 0.5));
    EXPECT_NE(preview.lastReducedWorking().cacheKey(), second) << "another scale";
}

TEST(ReducedPreview, ABufferGivenBackIsReusedAndOneStillShownIsNot)
{
    adjust::ReducedPreview preview;
    const QImage work = PhotoLike(400, 300);
    QImage shown = preview.derived(work, 0.25, 10, 0, 0);
    const uchar* buffer = shown.constBits();
    preview.giveBack(std::move(shown));
    QImage next = preview.derived(work, 0.25, 20, 0, 0);
    EXPECT_EQ(next.constBits(), buffer);
    EXPECT_EQ(next, Derived(zoom::ReducePicture(work, 0.25), 20, 0, 0));

    const QImage stillShown = next; // held elsewhere: never written over
    preview.giveBack(std::move(next));
    const QImage after = preview.derived(work, 0.25, 30, 0, 0);
    EXPECT_NE(after.constBits(), stillShown.constBits());
    EXPECT_EQ(stillShown, Derived(zoom::ReducePicture(work, 0.25), 20, 0, 0));
}

} // namespace
