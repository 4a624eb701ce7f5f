#pragma once
#include "adjust/ColorAdjustment.h"
#include "adjust/ToneSteps.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>

// The per-row kernels of DeriveAdjustedPicture: 32-bit pixels 0xAARRGGBB in,
// opaque 32-bit pixels out, each channel exactly as ApplyColorAdjustment would
// make it. Where the processor has AVX-512 VBMI, sixteen pixels go through
// one pass of vector instructions (the 256-byte ToneTable fits in four
// registers); with AVX2, eight pixels at a time in 16-bit lanes, ToneTable
// computed by its tone steps (the full pass mixes in pixels of the portable
// loop); elsewhere a portable one-pixel loop, whose full
// pass looks each channel up once in a table by channel sum and channel value.
namespace adjust {

// The row kernels there are. Portable runs everywhere; Avx2 and Vbmi need the
// processor's instructions, and the best one the processor has is chosen once.
enum class DeriveKernel { Portable, Avx2, Vbmi };

enum class DeriveKind {
    Copy,     // all three values 0: both tables are the identity
    ToneOnly, // saturation 0: the saturation step gives back each channel
    Full,
};

// Final channels by channel value, each already in its place in the pixel, so
// that a pixel is the OR of three loads: blue as a byte, green as 16 bits, red
// as 32 bits with the opaque fourth byte.
struct PlacedTone {
    uint8_t Blue[256];
    uint16_t Green[256];
    uint32_t Red[256];
};

// For the full pass of the portable and AVX2 kernels: the placed final channels
// for every channel sum. GreyTable depends on the sum s only through s div 3, so three
// sums share one of the 256 rows.
struct PlacedToneBySum {
    PlacedTone Rows[256];
    const PlacedTone* OfSum[768];
};

struct DeriveTables {
    int32_t Chroma[256];
    int32_t Grey[768];
    uint8_t Tone[256];
    // ToneTable[clamp(i, 0, 255)] for i = SaturatedLow to SaturatedHigh, so the
    // loop needs no clamp; moved to the byte of blue (0), green (1) and red (2).
    uint32_t ClampedToneAt[3][1025];
    int SaturationFactor;
    // The kernel the rows are derived with: the active one when the tables were
    // built (the portable one should no tone steps fit, which no slider value gives).
    DeriveKernel Kernel = DeriveKernel::Portable;
    // ToneTable as steps, for the AVX2 kernel.
    ToneSteps Steps{};
    // ToneTable placed, for the tone-only pass of the portable kernel and the
    // last pixels of a row in the others.
    PlacedTone PlacedToneOnly;
    // For the full pass of the portable and AVX2 kernels (450 KB, made in
    // 0.05-0.06 ms: it pays back long before the part in sight is derived).
    std::unique_ptr<PlacedToneBySum> ToneBySum;
};

DeriveKind ChooseDeriveKind(int brightness, int contrast, int saturation);
// Tables for a derivation of this kind with the active kernel.
void BuildDeriveTables(DeriveKind kind, const AdjustTables& tables, DeriveTables& out);

// Rows [first, end) of width pixels, with the tables' kernel; the tables are
// unused for Copy.
void DeriveRows(DeriveKind kind, const DeriveTables& tables, const uchar* srcBits, qsizetype srcStride, uchar* dstBits,
                qsizetype dstStride, int width, int first, int end);

inline constexpr DeriveKernel AllDeriveKernels[] = {DeriveKernel::Portable, DeriveKernel::Avx2, DeriveKernel::Vbmi};
const char* KernelName(DeriveKernel kernel);
bool KernelAvailable(DeriveKernel kernel);
DeriveKernel ActiveKernel();

// For tests and benchmarks: runs every derivation with the given kernel (false,
// and nothing changes, when the processor lacks it); RestoreBestKernel goes back
// to the best one. Not meant to be switched while a derivation runs.
bool ForceKernel(DeriveKernel kernel);
void RestoreBestKernel();

} // namespace adjust
