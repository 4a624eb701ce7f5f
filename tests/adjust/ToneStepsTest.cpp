#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveKernels.h"
#include "adjust/ToneSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using adjust::SaturatedHigh;
using adjust::SaturatedLow;

// The steps replace ToneTable for every channel after saturation, clamp
// included, at every brightness and contrast a slider can give.
TEST(ToneSteps, GiveToneTableAtEverySliderPair)
{
    for (int brightness = -100; brightness <= 100; ++brightness)
        for (int contrast = -100; contrast <= 100; ++contrast) {
            const AdjustTables tables = BuildAdjustTables(brightness, contrast, 0);
            const auto steps = adjust::FitToneSteps(tables);
            ASSERT_TRUE(steps) << "brightness " << brightness << ", contrast " << contrast;
            for (int i = SaturatedLow; i <= SaturatedHigh; ++i)
                ASSERT_EQ(adjust::ToneBySteps(*steps, i), tables.ToneTable[size_t(std::clamp(i, 0, 255))])
                    << "brightness " << brightness << ", contrast " << contrast << ", channel " << i;
        }
}

// Tables that no steps give: a contrast table that falls somewhere, or a factor
// that does not belong to it.
TEST(ToneSteps, NoFitForTablesNoStepsGive)
{
    AdjustTables falling = BuildAdjustTables(0, 30, 0);
    std::swap(falling.ContrastTable[100], falling.ContrastTable[101]);
    std::swap(falling.ToneTable[100], falling.ToneTable[101]);
    EXPECT_FALSE(adjust::FitToneSteps(falling));

    AdjustTables otherFactor = BuildAdjustTables(0, 30, 0);
    otherFactor.ContrastFactor = BuildAdjustTables(0, 60, 0).ContrastFactor;
    EXPECT_FALSE(adjust::FitToneSteps(otherFactor));
}

// Where no steps fit, the AVX2 kernel hands its rows to the portable one,
// which looks the tables up as they are.
TEST(ToneSteps, WithoutAFitTheRowsAreDerivedByTheTables)
{
    if (!adjust::ForceKernel(adjust::DeriveKernel::Avx2))
        GTEST_SKIP() << "AVX2 is not available on this processor";
    AdjustTables tables = BuildAdjustTables(20, 30, 40);
    std::swap(tables.ToneTable[100], tables.ToneTable[101]);
    std::vector<uint32_t> row(256 * 3);
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = 0xFF000000u | uint32_t(x % 256) << 16 | uint32_t(x * 7 % 256) << 8 | uint32_t(x / 3 % 256);
    for (const adjust::DeriveKind kind : {adjust::DeriveKind::ToneOnly, adjust::DeriveKind::Full}) {
        auto derived = std::make_unique<adjust::DeriveTables>();
        adjust::BuildDeriveTables(kind, tables, *derived);
        EXPECT_EQ(derived->Kernel, adjust::DeriveKernel::Portable);
        std::vector<uint32_t> out(row.size());
        adjust::DeriveRows(kind, *derived, reinterpret_cast<const uchar*>(row.data()), 0,
                           reinterpret_cast<uchar*>(out.data()), 0, int(row.size()), 0, 1);
        for (size_t x = 0; x < row.size(); ++x) {
            const int b = row[x] & 0xFF, g = row[x] >> 8 & 0xFF, r = row[x] >> 16 & 0xFF;
            const int grey = kind == adjust::DeriveKind::Full ? tables.GreyTable[size_t(b + g + r)] : 0;
            auto tone = [&](int c) {
                const int saturated = kind == adjust::DeriveKind::Full ? grey + tables.ChromaTable[size_t(c)] : c;
                return uint32_t(tables.ToneTable[size_t(std::clamp(saturated, 0, 255))]);
            };
            ASSERT_EQ(out[x], 0xFF000000u | tone(r) << 16 | tone(g) << 8 | tone(b)) << "pixel " << x;
        }
    }
    adjust::RestoreBestKernel();
}

} // namespace
