#include "zoom/ReducedPicture.h"

#include "adjust/DeriveKernels.h"
#include "adjust/ParallelBands.h"
#include "zoom/AreaAverage.h"
#include "zoom/ZoomSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LUMACET_AVX2_REDUCTION 1
#endif

namespace zoom {

namespace {

// first[i] .. first[i + 1]: the picture pixels that reduced pixel i covers; never empty.
std::vector<int> Spans(int pictureLength, int reducedLength, double scale)
{
    std::vector<int> first(size_t(reducedLength) + 1);
    for (int i = 0; i < reducedLength; ++i)
        first[size_t(i)] = std::min(pictureLength - 1, int(std::floor(i / scale + 1e-7)));
    first[size_t(reducedLength)] = pictureLength;
    for (int i = 1; i <= reducedLength; ++i)
        first[size_t(i)] = std::max(first[size_t(i)], first[size_t(i) - 1] + 1);
    return first;
}

} // namespace

namespace {

// Rows first: for each picture column, the sums of the rows one reduced row
// covers, each channel widened to 16 bits, the four of a column in one 64-bit
// word (blue lowest, as the bytes lie). A span holds at most 33 rows of 255
// (the scale is never below 1/32), well within 16 bits. Each run of columns is
// summed down the whole span in registers and stored once, so the sums are
// written once a reduced row. The span's rows are read side by side, which the
// processor does not foresee by itself: each row is fetched a little ahead (about
// twice as fast as without).
constexpr int FetchAhead = 1024; // bytes

// The averages of the reduced row before, still to be made from its column sums.
// They are made a few at a time while the rows of the next one are read, every
// TurnColumns columns: the reading mostly waits for memory, and the averaging
// fills that wait instead of following it.
constexpr int TurnColumns = 128;

struct Backlog {
    const uint64_t* sums = nullptr;
    const int* columns = nullptr;
    const AreaDivisor* divisors = nullptr;
    QRgb* out = nullptr;
    int rowSpan = 0, next = 0, end = 0, perTurn = 0;
    bool packed = false;

    void work(int count); // the next count of them, at most
    bool pending() const { return next < end; }
    void turn()
    {
        if (pending())
            work(perTurn);
    }
};

// Columns [x, width) of rows [y0, y1); bits is the first of those rows.
void SumRows(const uchar* bits, qsizetype stride, int x, int width, int y0, int y1, uint64_t* sums, Backlog& backlog)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= width; x += 8) {
        if (x % TurnColumns == 0)
            backlog.turn();
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        const uchar* p = bits + 4 * qsizetype(x);
        for (int y = y0; y < y1; ++y, p += stride) {
            __builtin_prefetch(p + FetchAhead);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            s0 = _mm_add_epi16(s0, _mm_unpacklo_epi8(a, zero));
            s1 = _mm_add_epi16(s1, _mm_unpackhi_epi8(a, zero));
            s2 = _mm_add_epi16(s2, _mm_unpacklo_epi8(b, zero));
            s3 = _mm_add_epi16(s3, _mm_unpackhi_epi8(b, zero));
        }
        auto* out = reinterpret_cast<__m128i*>(sums + x);
        _mm_storeu_si128(out, s0);
        _mm_storeu_si128(out + 1, s1);
        _mm_storeu_si128(out + 2, s2);
        _mm_storeu_si128(out + 3, s3);
    }
#endif
    for (; x < width; ++x) {
        uint64_t s = 0;
        const uchar* p = bits + 4 * qsizetype(x);
        for (int y = y0; y < y1; ++y, p += stride) {
            const uint32_t v = *reinterpret_cast<const uint32_t*>(p);
            s += uint64_t(v & 0xFF) | uint64_t((v >> 8) & 0xFF) << 16 | uint64_t((v >> 16) & 0xFF) << 32;
        }
        sums[x] = s;
    }
}

#ifdef LUMACET_AVX2_REDUCTION
// Sixteen columns at a time, each four bytes widened as they are loaded: about
// two thirds of the time of the loop above on this machine.
__attribute__((target("avx2"))) void SumRowsAvx2(const uchar* bits, qsizetype stride, int width, int y0, int y1,
                                                 uint64_t* sums, Backlog& backlog)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        if (x % TurnColumns == 0 && backlog.pending()) {
            _mm256_zeroupper(); // the averaging is in 128-bit instructions
            backlog.work(backlog.perTurn);
        }
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        const uchar* p = bits + 4 * qsizetype(x);
        for (int y = y0; y < y1; ++y, p += stride) {
            __builtin_prefetch(p + FetchAhead);
            s0 = _mm256_add_epi16(s0, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
            s1 = _mm256_add_epi16(s1, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))));
            s2 = _mm256_add_epi16(s2, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))));
            s3 = _mm256_add_epi16(s3, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))));
        }
        auto* out = reinterpret_cast<__m256i*>(sums + x);
        _mm256_storeu_si256(out, s0);
        _mm256_storeu_si256(out + 1, s1);
        _mm256_storeu_si256(out + 2, s2);
        _mm256_storeu_si256(out + 3, s3);
    }
    // The compiler leaves the vector registers' upper halves in use here, and
    // the averaging that follows, in 128-bit instructions, then ran at a third
    // of its speed.
    _mm256_zeroupper();
    SumRows(bits, stride, x, width, y0, y1, sums, backlog);
}
#endif

// The AVX2 loop wherever the derive's kernel has AVX2 (the kernel is chosen by
// the processor; tests force each, and so run each loop). A loop of AVX-512
// loads, a cache line of a row in two, came out about a tenth slower than it
// once the averaging was done between the reads.
void SumRows(const QImage& picture, int y0, int y1, uint64_t* sums, Backlog& backlog)
{
    const uchar* bits = picture.constScanLine(y0);
    const qsizetype stride = picture.bytesPerLine();
#ifdef LUMACET_AVX2_REDUCTION
    if (adjust::ActiveKernel() != adjust::DeriveKernel::Portable) {
        SumRowsAvx2(bits, stride, picture.width(), y0, y1, sums, backlog);
        return;
    }
#endif
    SumRows(bits, stride, 0, picture.width(), y0, y1, sums, backlog);
}

} // namespace

namespace {

QImage ThirtyTwoBit(const QImage& input)
{
    return input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32
               ? input
               : input.convertToFormat(QImage::Format_RGB32);
}

inline uint64_t SpanSum(const uint64_t* sums, int first, int end)
{
    uint64_t s = sums[first];
    for (int i = first + 1; i < end; ++i)
        s += sums[i];
    return s;
}

// Columns next: each reduced pixel adds the column sums it covers. While no
// reduced pixel covers more than 257 picture pixels, no channel's sum leaves
// its 16 bits and the four are added as one word; two reduced pixels are then
// divided at once, in single precision (AreaAverage.h). Reduced pixels [x, end).
template <bool Packed>
void AverageColumns(const uint64_t* sums, const int* columns, int x, int end, int rowSpan, const AreaDivisor* divisors,
                    QRgb* out)
{
#ifdef __SSE2__
    if constexpr (Packed) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
        for (; x + 2 <= end; x += 2) {
            const int x0 = columns[x], x1 = columns[x + 1], x2 = columns[x + 2];
            const AreaDivisor& d0 = divisors[(x1 - x0) * rowSpan];
            const AreaDivisor& d1 = divisors[(x2 - x1) * rowSpan];
            const __m128i v = _mm_set_epi64x(qint64(SpanSum(sums, x1, x2)), qint64(SpanSum(sums, x0, x1)));
            const __m128 f0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
            const __m128 f1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero));
            const __m128i q0 = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(f0, _mm_set1_ps(d0.bias)), _mm_set1_ps(d0.reciprocal)));
            const __m128i q1 = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(f1, _mm_set1_ps(d1.bias)), _mm_set1_ps(d1.reciprocal)));
            const __m128i q = _mm_or_si128(_mm_packus_epi16(_mm_packs_epi32(q0, q1), zero), opaque);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), q);
        }
    }
#endif
    for (; x < end; ++x) {
        const int x0 = columns[x], x1 = columns[x + 1];
        uint32_t r = 0, g = 0, b = 0;
        if constexpr (Packed) {
            const uint64_t s = SpanSum(sums, x0, x1);
            b = uint32_t(s & 0xFFFF);
            g = uint32_t((s >> 16) & 0xFFFF);
            r = uint32_t((s >> 32) & 0xFFFF);
        } else {
            for (int sx = x0; sx < x1; ++sx) {
                b += uint32_t(sums[sx] & 0xFFFF);
                g += uint32_t((sums[sx] >> 16) & 0xFFFF);
                r += uint32_t((sums[sx] >> 32) & 0xFFFF);
            }
        }
        const AreaDivisor& d = divisors[(x1 - x0) * rowSpan];
        out[x] = 0xFF000000u | RoundedAverage(r, d) << 16 | RoundedAverage(g, d) << 8 | RoundedAverage(b, d);
    }
}

void Backlog::work(int count)
{
    const int stop = std::min(end, next + count);
    if (packed)
        AverageColumns<true>(sums, columns, next, stop, rowSpan, divisors, out);
    else
        AverageColumns<false>(sums, columns, next, stop, rowSpan, divisors, out);
    next = stop;
}

} // namespace

namespace {

// A reduction made ready: the 32-bit source, the result to fill and the spans of
// source columns and rows each of its pixels averages.
struct Reduction {
    QImage picture, reduced;
    std::vector<int> columns, rows;
    std::vector<AreaDivisor> divisors; // by the number of picture pixels a reduced pixel covers
    bool packed = false;           // whether the column sums may be added as whole words
};

int LongestSpan(const std::vector<int>& first)
{
    int longest = 1;
    for (size_t i = 1; i < first.size(); ++i)
        longest = std::max(longest, first[i] - first[i - 1]);
    return longest;
}

// Rows [firstRow, endRow) of the reduced picture.
void Reduce(Reduction& r, int firstRow, int endRow)
{
    const int width = r.picture.width();
    // The column sums of the row being read and of the row before, whose
    // averages are made meanwhile.
    std::vector<uint64_t> sums(2 * size_t(width));
    uint64_t* reading = sums.data();
    Backlog backlog;
    backlog.columns = r.columns.data();
    backlog.divisors = r.divisors.data();
    backlog.packed = r.packed;
    const int turns = (width + TurnColumns - 1) / TurnColumns;
    backlog.perTurn = (r.reduced.width() + turns - 1) / turns;
    for (int y = firstRow; y < endRow; ++y) {
        const int y0 = r.rows[size_t(y)], y1 = r.rows[size_t(y) + 1];
        SumRows(r.picture, y0, y1, reading, backlog);
        backlog.work(backlog.end - backlog.next); // what the turns left
        backlog.sums = reading;
        backlog.out = reinterpret_cast<QRgb*>(r.reduced.scanLine(y));
        backlog.rowSpan = y1 - y0;
        backlog.next = 0;
        backlog.end = r.reduced.width();
        reading = reading == sums.data() ? sums.data() + width : sums.data();
    }
    backlog.work(backlog.end - backlog.next);
}

// None when there is nothing to reduce or no memory for the result.
std::optional<Reduction> Prepare(const QImage& input, double scale)
{
    if (input.isNull())
        return std::nullopt;
    Reduction r;
    r.picture = ThirtyTwoBit(input);
    // Below the smallest step a span could overflow the sums.
    scale = std::clamp(scale, MinScale, 1.0);
    const QSize size = ScaledSize(r.picture.size(), scale);
    r.reduced = QImage(size, QImage::Format_RGB32);
    if (r.reduced.isNull())
        return std::nullopt;
    r.columns = Spans(r.picture.width(), size.width(), scale);
    r.rows = Spans(r.picture.height(), size.height(), scale);
    const int most = LongestSpan(r.columns) * LongestSpan(r.rows);
    r.packed = most * 255 <= 0xFFFF;
    r.divisors.resize(size_t(most) + 1);
    for (int n = 1; n <= most; ++n)
        r.divisors[size_t(n)] = AreaDivisorFor(n);
    return r;
}

} // namespace

QImage ReducePicture(const QImage& input, double scale)
{
    std::optional<Reduction> r = Prepare(input, scale);
    if (!r)
        return QImage();
    adjust::ForEachBand(r->reduced.height(), int64_t(r->picture.width()) * r->picture.height(),
                        [&](int firstRow, int endRow) { Reduce(*r, firstRow, endRow); });
    return r->reduced;
}

QImage ReducePictureUnless(const QImage& input, double scale, const std::function<bool()>& stop)
{
    std::optional<Reduction> r = Prepare(input, scale);
    if (!r)
        return QImage();
    const int height = r->reduced.height();
    for (int y = 0; y < height; y += 4) {
        if (stop())
            return QImage();
        Reduce(*r, y, std::min(height, y + 4));
    }
    return r->reduced;
}

} // namespace zoom
