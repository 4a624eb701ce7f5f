#pragma once
#include "adjust/ColorAdjustment.h"

#include <cstdint>
#include <optional>

// ToneTable (brightness, then contrast) as a few integer steps on 16-bit
// lanes, for vector units whose byte shuffles are too few to look a 256-byte
// table up quickly. For a channel i after saturation, before its clamp to 0
// to 255 (-257 to 767):
//
//   k = clamp(((((i << 5) - 32) * (BrightnessFactor << 3)) >> 16) + 1, Darkest, Brightest)
//   v = k * Whole + Offset + ((((k << 8) * Fraction) >> 16) + Rounding) >> 8
//   tone = clamp(v, 0, 255)
//
// The first line is brightness exactly as its table makes it: floor((i - 1) *
// factor / 256) + 1, clamped to its values at 0 and 255, which also clamps i
// (the step only ever grows with i). The second is contrast, a multiplication
// by a real factor and a rounding: Whole + Fraction / 65536 is the factor in
// 16.16 fixed point, and Offset and Rounding move the point where it rounds.
// Those four are fitted to ContrastTable so that every entry comes out exact,
// and the steps are checked against ToneTable for every i: nothing is
// approximate.
namespace adjust {

struct ToneSteps {
    int16_t BrightnessFactor; // 0 to 512
    int16_t Darkest, Brightest; // brightness at 0 and at 255
    int16_t Whole;            // 0 to 63
    uint16_t Fraction;
    int16_t Rounding; // 0 to 255
    int16_t Offset;
};

// The steps that give every entry of tables.ToneTable, or nothing where no fit
// near the contrast factor does (for slider values -100 to 100 one always does).
std::optional<ToneSteps> FitToneSteps(const AdjustTables& tables);

// Every value a channel after saturation (GreyTable[s] + ChromaTable[c]) can
// take: GreyTable >= m - 2(m + 1) >= -257, GreyTable <= 255 and ChromaTable <= 512.
inline constexpr int SaturatedLow = -257, SaturatedHigh = 767;

// The steps on one channel, SaturatedLow to SaturatedHigh, as the vector lanes compute them.
int ToneBySteps(const ToneSteps& steps, int channel);

} // namespace adjust
