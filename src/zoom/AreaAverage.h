#pragma once
// The rounded average of a reduced pixel, (sum + n / 2) / n for the sum of a
// channel over the n picture pixels it covers, without a division.
#include <cstdint>

namespace zoom {

// With the multiplier ceil(2^42 / n) the quotient is exact for every sum below
// 2^19 (a reduced pixel covers at most 33 x 33 pixels of 255): the multiplier's
// excess, below n, adds less than 1 / n to it. In single precision,
// (sum + n / 2 + 1/2) times the rounded 1 / n stays within 2^-15 of the true
// value, whose fraction lies between 1 / (2n) and 1 - 1 / (2n), so truncated it
// is exact too for every n below 2^14; the reduction divides four channels at
// once that way.
struct AreaDivisor {
    uint64_t multiplier = 0;
    uint32_t half = 0;
    float reciprocal = 0, bias = 0;
};

inline AreaDivisor AreaDivisorFor(int n)
{
    return {((uint64_t(1) << 42) + uint64_t(n) - 1) / uint64_t(n), uint32_t(n / 2), 1.0f / float(n),
            float(n / 2) + 0.5f};
}

inline uint32_t RoundedAverage(uint32_t sum, const AreaDivisor& d)
{
    return uint32_t(((sum + d.half) * d.multiplier) >> 42);
}

inline uint32_t RoundedAverageSingle(uint32_t sum, const AreaDivisor& d)
{
    return uint32_t((float(sum) + d.bias) * d.reciprocal);
}

} // namespace zoom
