#include "adjust/ToneSteps.h"

#include <algorithm>
#include <cmath>

namespace adjust {

namespace {

// The brightness step without its clamp: floor((channel - 1) * factor / 256) + 1.
int Brightness(int factor, int channel)
{
    return ((((channel << 5) - 32) * (factor << 3)) >> 16) + 1;
}

// The contrast step without its clamp, on k = 0 to 255 (at most 255 * 63 +
// 255 plus the offset: 16 bits hold every value).
int ContrastBySteps(const ToneSteps& s, int k)
{
    const uint32_t fraction = (uint32_t(k << 8) * s.Fraction) >> 16; // at most 65280
    return k * s.Whole + s.Offset + int((fraction + uint32_t(s.Rounding)) >> 8);
}

// Rounding for this fraction, whole part and offset: every entry of the
// table bounds floor((fraction part + Rounding) / 256) from both sides (from
// one side only where the table is clamped at 0 or 255), so the roundings
// that fit form one range; the lowest is taken.
std::optional<int16_t> FitRounding(const AdjustTables& tables, ToneSteps s)
{
    int low = 0, high = 255;
    for (int k = 0; k < 256; ++k) {
        const int fraction = int((uint32_t(k << 8) * s.Fraction) >> 16);
        const int rest = tables.ContrastTable[size_t(k)] - k * s.Whole - s.Offset; // wanted floor((fraction + r) / 256)
        if (tables.ContrastTable[size_t(k)] > 0)
            low = std::max(low, 256 * rest - fraction);
        if (tables.ContrastTable[size_t(k)] < 255)
            high = std::min(high, 256 * (rest + 1) - 1 - fraction);
        if (low > high)
            return std::nullopt;
    }
    return int16_t(low);
}

} // namespace

int ToneBySteps(const ToneSteps& s, int channel)
{
    const int k = std::clamp(Brightness(s.BrightnessFactor, channel), int(s.Darkest), int(s.Brightest));
    return std::clamp(ContrastBySteps(s, k), 0, 255);
}

std::optional<ToneSteps> FitToneSteps(const AdjustTables& tables)
{
    const double factor = tables.ContrastFactor;
    // At contrast -100 the factor is a hair below 0 (cos of a little more than
    // pi / 2), and every entry is 170.
    if (!(factor > -1 && factor < 64) || tables.BrightnessFactor < 0 || tables.BrightnessFactor > 512)
        return std::nullopt;
    ToneSteps s{};
    s.BrightnessFactor = int16_t(tables.BrightnessFactor);
    s.Darkest = int16_t(std::clamp(Brightness(s.BrightnessFactor, 0), 0, 255));
    s.Brightest = int16_t(std::clamp(Brightness(s.BrightnessFactor, 255), 0, 255));
    // The table rounds (k - 170) * factor + 170, that is k * factor plus this.
    const double shift = 170.5 - 170.0 * factor;
    const int whole = int(std::floor(factor));
    const long nominal = std::lround((factor - whole) * 65536.0);
    // The nearest fractions first; the fit moves the nominal one by at most 3
    // for any slider value.
    for (int distance = 0; distance <= 32; ++distance)
        for (int sign : {1, -1}) {
            if (distance == 0 && sign < 0)
                continue;
            const long fraction = nominal + sign * distance;
            s.Whole = int16_t(whole + (fraction >= 65536 ? 1 : 0) - (fraction < 0 ? 1 : 0));
            s.Fraction = uint16_t(fraction & 0xFFFF);
            if (s.Whole < 0)
                continue;
            for (int offset = int(std::floor(shift)) - 1; offset <= int(std::floor(shift)) + 1; ++offset) {
                s.Offset = int16_t(offset);
                const std::optional<int16_t> rounding = FitRounding(tables, s);
                if (!rounding)
                    continue;
                s.Rounding = *rounding;
                bool exact = true;
                for (int i = SaturatedLow; i <= SaturatedHigh && exact; ++i)
                    exact = ToneBySteps(s, i) == tables.ToneTable[size_t(std::clamp(i, 0, 255))];
                if (exact)
                    return s;
            }
        }
    return std::nullopt;
}

} // namespace adjust
