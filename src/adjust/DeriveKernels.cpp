#include "adjust/DeriveKernels.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12 warns about the deliberately undefined vectors inside its own AVX-512
// intrinsics (_mm512_undefined_epi32) wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define LUMACET_VBMI_KERNELS 1
#endif

namespace adjust {

namespace {

static_assert(sizeof(DeriveTables::ClampedToneAt[0]) / sizeof(uint32_t) == SaturatedHigh - SaturatedLow + 1);
// Three sums share a row.
static_assert(std::extent_v<decltype(PlacedToneBySum::OfSum)> == 3 * std::extent_v<decltype(PlacedToneBySum::Rows)>);


void CopyRow(const uint32_t* src, uint32_t* dst, int width)
{
    for (int x = 0; x < width; ++x)
        dst[x] = src[x] | 0xFF000000u;
}

// A pixel's three channels, read as the bytes they are on little-endian
// machines (blue, green, red, then the fourth): no shifts or masks.
struct Channels {
    uint32_t blue, green, red;
};
inline Channels ChannelsAt(const uint32_t* src, qsizetype x)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto* in = reinterpret_cast<const uint8_t*>(src + x);
    return {in[0], in[1], in[2]};
#else
    const uint32_t p = src[x];
    return {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
#endif
}

inline uint32_t Placed(const PlacedTone& tone, Channels c)
{
    return tone.Red[c.red] | tone.Green[c.green] | tone.Blue[c.blue];
}

void PlaceTone(const uint8_t* tone, PlacedTone& out)
{
    for (int c = 0; c < 256; ++c) {
        out.Blue[c] = tone[c];
        out.Green[c] = uint16_t(tone[c] << 8);
        out.Red[c] = 0xFF000000u | uint32_t(tone[c]) << 16;
    }
}

void ToneRow(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
#pragma GCC unroll 2
    for (qsizetype x = 0; x < width; ++x)
        dst[x] = Placed(t.PlacedToneOnly, ChannelsAt(src, x));
}

void FullRow(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
    const uint32_t* red = t.ClampedToneAt[2] - SaturatedLow;
    const uint32_t* green = t.ClampedToneAt[1] - SaturatedLow;
    const uint32_t* blue = t.ClampedToneAt[0] - SaturatedLow;
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The pixel's grey moves the tables once; each entry is already in its byte.
        const int grey = t.Grey[r + g + b];
        dst[x] = 0xFF000000u | (red + grey)[t.Chroma[r]] | (green + grey)[t.Chroma[g]] | (blue + grey)[t.Chroma[b]];
    }
}

// About twelve instructions a pixel on x86-64: the front end, not the
// arithmetic, sets the pace of a scalar loop here, so every step that a table
// can hold is in one (the row of the sum, each channel in its place, the
// fourth byte).
void FullRowBySum(const uint32_t* src, uint32_t* dst, int width, const PlacedToneBySum& bySum)
{
#pragma GCC unroll 2
    for (qsizetype x = 0; x < width; ++x) {
        const Channels c = ChannelsAt(src, x);
        dst[x] = Placed(*bySum.OfSum[c.blue + c.green + c.red], c);
    }
}

#ifdef LUMACET_VBMI_KERNELS

#define LUMACET_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// ToneTable[i] for every byte i of the vector: the low seven bits pick one of
// 128 entries from each half of the table, bit 7 picks the half.
struct VbmiTone {
    __m512i q0, q1, q2, q3;
};

LUMACET_VBMI VbmiTone LoadTone(const uint8_t* tone)
{
    return {_mm512_loadu_si512(tone), _mm512_loadu_si512(tone + 64), _mm512_loadu_si512(tone + 128),
            _mm512_loadu_si512(tone + 192)};
}

LUMACET_VBMI inline __m512i LookUpBytes(const VbmiTone& t, __m512i index)
{
    const __m512i low = _mm512_permutex2var_epi8(t.q0, index, t.q1);
    const __m512i high = _mm512_permutex2var_epi8(t.q2, index, t.q3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

LUMACET_VBMI void ToneRowVbmi(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
    const VbmiTone tone = LoadTone(t.Tone);
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // The fourth byte is looked up too and then overwritten with 0xFF.
        const __m512i p = _mm512_loadu_si512(src + x);
        _mm512_storeu_si512(dst + x, _mm512_or_si512(LookUpBytes(tone, p), opaque));
    }
    ToneRow(src + x, dst + x, width - x, t);
}

LUMACET_VBMI inline __m512i Chroma(__m512i c, __m512i one, __m512i factor)
{
    return _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_add_epi32(c, one), factor), 8);
}

LUMACET_VBMI inline __m512i ClampToByte(__m512i v, __m512i zero, __m512i max)
{
    return _mm512_min_epi32(_mm512_max_epi32(v, zero), max);
}

// The saturation step in 32-bit lanes, with ChromaTable and GreyTable computed
// by their defining formulas instead of looked up: ChromaTable[c] =
// ((c + 1) * F) >> 8, and m = s div 3 = (s * 0xAAAB) >> 17, exact for every
// s below 2^16. The clamped indices of the three channels are then packed into
// the bytes of one vector and looked up in ToneTable at once.
LUMACET_VBMI void FullRowVbmi(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
    const VbmiTone tone = LoadTone(t.Tone);
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i byteMask = _mm512_set1_epi32(0xFF);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i third = _mm512_set1_epi32(0xAAAB);
    const __m512i factor = _mm512_set1_epi32(t.SaturationFactor);
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i p = _mm512_loadu_si512(src + x);
        const __m512i b = _mm512_and_si512(p, byteMask);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi32(p, 8), byteMask);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), byteMask);
        const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(r, g), b);
        const __m512i mean = _mm512_srli_epi32(_mm512_mullo_epi32(sum, third), 17);
        const __m512i grey = _mm512_sub_epi32(mean, Chroma(mean, one, factor));
        const __m512i nb = ClampToByte(_mm512_add_epi32(grey, Chroma(b, one, factor)), zero, byteMask);
        const __m512i ng = ClampToByte(_mm512_add_epi32(grey, Chroma(g, one, factor)), zero, byteMask);
        const __m512i nr = ClampToByte(_mm512_add_epi32(grey, Chroma(r, one, factor)), zero, byteMask);
        const __m512i index =
            _mm512_or_si512(_mm512_or_si512(nb, _mm512_slli_epi32(ng, 8)), _mm512_slli_epi32(nr, 16));
        _mm512_storeu_si512(dst + x, _mm512_or_si512(LookUpBytes(tone, index), opaque));
    }
    FullRow(src + x, dst + x, width - x, t);
}

#define LUMACET_AVX2 __attribute__((target("avx2")))

// The tone steps' constants, one per 16-bit lane.
struct Avx2Tone {
    __m256i brightness, darkest, brightest, whole, fraction, rounding, offset, bias, one;
};

LUMACET_AVX2 Avx2Tone ToneConstantsAvx2(const ToneSteps& s)
{
    return {
        _mm256_set1_epi16(short(s.BrightnessFactor << 3)),
        _mm256_set1_epi16(s.Darkest),
        _mm256_set1_epi16(s.Brightest),
        _mm256_set1_epi16(s.Whole),
        _mm256_set1_epi16(short(s.Fraction)),
        _mm256_set1_epi16(s.Rounding),
        _mm256_set1_epi16(s.Offset),
        _mm256_set1_epi16(32),
        _mm256_set1_epi16(1),
    };
}

// ToneTable[clamp(i, 0, 255)] for sixteen channels i after saturation in
// 16-bit lanes, by the tone steps instead of a lookup: AVX2 shuffles look up
// sixteen bytes, and a 256-byte table took sixteen shuffles and fifteen blends,
// all on the one or two ports that shuffle. The result is clamped by the pack
// back to bytes.
LUMACET_AVX2 inline __m256i ToneAvx2(__m256i channel, const Avx2Tone& t)
{
    const __m256i scaled = _mm256_mulhi_epi16(_mm256_sub_epi16(_mm256_slli_epi16(channel, 5), t.bias), t.brightness);
    const __m256i k = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(scaled, t.one), t.darkest), t.brightest);
    const __m256i fraction = _mm256_mulhi_epu16(_mm256_slli_epi16(k, 8), t.fraction);
    const __m256i rounded = _mm256_srli_epi16(_mm256_add_epi16(fraction, t.rounding), 8);
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(k, t.whole), t.offset), rounded);
}

LUMACET_AVX2 void ToneRowAvx2(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
    const Avx2Tone tone = ToneConstantsAvx2(t.Steps);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // The fourth byte goes through the steps too and is then overwritten with 0xFF.
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i low = ToneAvx2(_mm256_unpacklo_epi8(p, _mm256_setzero_si256()), tone);
        const __m256i high = ToneAvx2(_mm256_unpackhi_epi8(p, _mm256_setzero_si256()), tone);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                            _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
    }
    ToneRow(src + x, dst + x, width - x, t);
}

// ChromaTable[c] for every 16-bit lane holding c + 1; factor holds F << 1.
LUMACET_AVX2 inline __m256i ChromaOfNext(__m256i next, __m256i factor)
{
    return _mm256_mulhi_epu16(_mm256_slli_epi16(next, 7), factor);
}

// The constants of the full pass.
struct Avx2Saturation {
    __m256i opaque, channelWeights, ones, third, meanOne, factor, zero, greyOfLow, greyOfHigh;
};

LUMACET_AVX2 Avx2Saturation SaturationAvx2(int saturationFactor)
{
    return {
        _mm256_set1_epi32(int(0xFF000000u)),
        _mm256_set1_epi32(0x00010101), // blue, green, red; not the fourth byte
        _mm256_set1_epi16(1),
        _mm256_set1_epi16(21846),
        _mm256_set1_epi32(1), // the low half of each pixel's lane: its mean
        _mm256_set1_epi16(short(saturationFactor << 1)),
        _mm256_setzero_si256(),
        // Each pixel's grey (the low half of its 32-bit lane) to the four 16-bit
        // channels of the pixels that unpacking the low and the high bytes gives.
        _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5),
        _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13,
                         12, 13, 12, 13),
    };
}

// The full pass of eight pixels in 16-bit lanes, without gathers (far slower
// on processors patched against gather data sampling). The channel sum of each
// pixel comes from two multiply-adds; then, exact for every sum up to 765 and
// every factor up to 512: m = (s * 21846) >> 16, and ChromaTable[c] =
// ((c + 1) * F) >> 8 as the high half of ((c + 1) << 7) * (F << 1). The tone
// steps clamp the signed results.
LUMACET_AVX2 inline void FullEightAvx2(const uint32_t* src, uint32_t* dst, const Avx2Tone& tone,
                                       const Avx2Saturation& k)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(p, k.channelWeights), k.ones);
    const __m256i mean = _mm256_mulhi_epu16(sum, k.third);
    const __m256i grey = _mm256_sub_epi16(mean, ChromaOfNext(_mm256_add_epi32(mean, k.meanOne), k.factor));
    const __m256i low = _mm256_unpacklo_epi8(p, k.zero), high = _mm256_unpackhi_epi8(p, k.zero);
    const __m256i newLow = _mm256_add_epi16(_mm256_shuffle_epi8(grey, k.greyOfLow),
                                            ChromaOfNext(_mm256_add_epi16(low, k.ones), k.factor));
    const __m256i newHigh = _mm256_add_epi16(_mm256_shuffle_epi8(grey, k.greyOfHigh),
                                             ChromaOfNext(_mm256_add_epi16(high, k.ones), k.factor));
    // The fourth byte goes through the steps too and is then overwritten with 0xFF.
    const __m256i toned = _mm256_packus_epi16(ToneAvx2(newLow, tone), ToneAvx2(newHigh, tone));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_or_si256(toned, k.opaque));
}

// The vector pass leaves the scalar pipes and most loads idle; the portable
// loop by channel sum uses just those. Four of its pixels after every eight of
// the vector pass: 14.3 against 18.7 ms on one core of this machine at 24
// megapixels (two: 16.2, eight: 16.3).
constexpr int ScalarAfterEight = 4;

LUMACET_AVX2 void FullRowAvx2(const uint32_t* src, uint32_t* dst, int width, const DeriveTables& t)
{
    const Avx2Tone tone = ToneConstantsAvx2(t.Steps);
    const Avx2Saturation k = SaturationAvx2(t.SaturationFactor);
    int x = 0;
    for (; x + 8 + ScalarAfterEight <= width; x += 8 + ScalarAfterEight) {
        FullEightAvx2(src + x, dst + x, tone, k);
        FullRowBySum(src + x + 8, dst + x + 8, ScalarAfterEight, *t.ToneBySum);
    }
    for (; x + 8 <= width; x += 8)
        FullEightAvx2(src + x, dst + x, tone, k);
    FullRow(src + x, dst + x, width - x, t);
}

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool CpuHasVbmi()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
           && __builtin_cpu_supports("avx512vbmi");
}

#endif

} // namespace

DeriveKind ChooseDeriveKind(int brightness, int contrast, int saturation)
{
    if (brightness == 0 && contrast == 0 && saturation == 0)
        return DeriveKind::Copy;
    return saturation == 0 ? DeriveKind::ToneOnly : DeriveKind::Full;
}

void BuildDeriveTables(DeriveKind kind, const AdjustTables& tables, DeriveTables& out)
{
    out.Kernel = ActiveKernel();
    if (out.Kernel == DeriveKernel::Avx2) {
        if (const std::optional<ToneSteps> steps = FitToneSteps(tables))
            out.Steps = *steps;
        else
            out.Kernel = DeriveKernel::Portable;
    }
    std::copy(tables.ChromaTable.begin(), tables.ChromaTable.end(), out.Chroma);
    std::copy(tables.GreyTable.begin(), tables.GreyTable.end(), out.Grey);
    std::copy(tables.ToneTable.begin(), tables.ToneTable.end(), out.Tone);
    for (int i = SaturatedLow; i <= SaturatedHigh; ++i)
        for (int c = 0; c < 3; ++c)
            out.ClampedToneAt[c][i - SaturatedLow] = uint32_t(tables.ToneTable[std::clamp(i, 0, 255)]) << (8 * c);
    out.SaturationFactor = tables.SaturationFactor;
    PlaceTone(tables.ToneTable.data(), out.PlacedToneOnly);
    out.ToneBySum.reset();
    if (kind == DeriveKind::Full && out.Kernel != DeriveKernel::Vbmi) {
        out.ToneBySum = std::make_unique_for_overwrite<PlacedToneBySum>();
        PlacedToneBySum& bySum = *out.ToneBySum;
        const uint32_t* tone = out.ClampedToneAt[0] - SaturatedLow; // blue's: not moved
        uint8_t row[256];
        for (size_t mean = 0; mean < std::size(bySum.Rows); ++mean) {
            const uint32_t* toned = tone + out.Grey[3 * mean];
            for (int c = 0; c < 256; ++c)
                row[c] = uint8_t(toned[out.Chroma[c]]);
            PlaceTone(row, bySum.Rows[mean]);
        }
        for (size_t sum = 0; sum < std::size(bySum.OfSum); ++sum)
            bySum.OfSum[sum] = &bySum.Rows[sum / 3];
    }
}

const char* KernelName(DeriveKernel kernel)
{
    switch (kernel) {
    case DeriveKernel::Avx2:
        return "Avx2";
    case DeriveKernel::Vbmi:
        return "Vbmi";
    case DeriveKernel::Portable:
        break;
    }
    return "Portable";
}

bool KernelAvailable(DeriveKernel kernel)
{
#ifdef LUMACET_VBMI_KERNELS
    static const bool avx2 = CpuHasAvx2();
    static const bool vbmi = CpuHasVbmi();
    return kernel == DeriveKernel::Portable || (kernel == DeriveKernel::Avx2 && avx2)
           || (kernel == DeriveKernel::Vbmi && vbmi);
#else
    return kernel == DeriveKernel::Portable;
#endif
}

namespace {

DeriveKernel BestKernel()
{
    for (DeriveKernel kernel : {DeriveKernel::Vbmi, DeriveKernel::Avx2})
        if (KernelAvailable(kernel))
            return kernel;
    return DeriveKernel::Portable;
}

std::atomic<DeriveKernel> activeKernel{BestKernel()};

} // namespace

DeriveKernel ActiveKernel()
{
    return activeKernel.load(std::memory_order_relaxed);
}

bool ForceKernel(DeriveKernel kernel)
{
    if (!KernelAvailable(kernel))
        return false;
    activeKernel.store(kernel, std::memory_order_relaxed);
    return true;
}

void RestoreBestKernel()
{
    activeKernel.store(BestKernel(), std::memory_order_relaxed);
}

namespace {

// Rows two ahead, where the rows are a window into a wider picture (the part
// in sight, a chunk): each begins far from the last one, where the processor's
// own prefetch does not look (1.0-1.4 ms against 0.7-0.8 for a 1280 x 800
// window of a 24-megapixel picture with the AVX2 kernel on this machine).
// Whole rows follow one another, and asking for them only costs (10-17 %).
constexpr int PrefetchRowsAhead = 2;

void PrefetchRow(const uchar* row, int width)
{
    for (qsizetype at = 0; at < 4 * qsizetype(width); at += 64)
        __builtin_prefetch(row + at);
}

} // namespace

void DeriveRows(DeriveKind kind, const DeriveTables& tables, const uchar* srcBits, qsizetype srcStride, uchar* dstBits,
                qsizetype dstStride, int width, int first, int end)
{
    [[maybe_unused]] const DeriveKernel kernel = tables.Kernel;
    const bool window = srcStride > 4 * qsizetype(width);
    for (int y = first; y < end; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(srcBits + y * srcStride);
        auto* dst = reinterpret_cast<uint32_t*>(dstBits + y * dstStride);
        if (window && y + PrefetchRowsAhead < end)
            PrefetchRow(srcBits + (y + PrefetchRowsAhead) * srcStride, width);
        switch (kind) {
        case DeriveKind::Copy:
            CopyRow(src, dst, width);
            break;
        case DeriveKind::ToneOnly:
#ifdef LUMACET_VBMI_KERNELS
            if (kernel == DeriveKernel::Vbmi) {
                ToneRowVbmi(src, dst, width, tables);
                break;
            }
            if (kernel == DeriveKernel::Avx2) {
                ToneRowAvx2(src, dst, width, tables);
                break;
            }
#endif
            ToneRow(src, dst, width, tables);
            break;
        case DeriveKind::Full:
#ifdef LUMACET_VBMI_KERNELS
            if (kernel == DeriveKernel::Vbmi) {
                FullRowVbmi(src, dst, width, tables);
                break;
            }
            if (kernel == DeriveKernel::Avx2) {
                FullRowAvx2(src, dst, width, tables);
                break;
            }
#endif
            FullRowBySum(src, dst, width, *tables.ToneBySum);
            break;
        }
    }
}

} // namespace adjust
