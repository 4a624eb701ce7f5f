#include "render/RegionHiding.h"

#include "adjust/DeriveKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

namespace {

bool drawable(const QImage& picture)
{
    return picture.depth() == 32 && !picture.isNull();
}

// Box sums are at most 255 x 43 (the widest box): 16 bits hold them, and
// (sum + w / 2) * ceil(65536 / w) >> 16 gives their rounded mean (to within a
// fifth of a level, never beyond 255, a flat area as it was) without a division,
// so the loops below run many bytes at a time.
struct BoxMean {
    explicit BoxMean(int h) : half(uint16_t(h)), factor(uint16_t((65536 + 2 * h) / (2 * h + 1))) {}
    uint8_t operator()(uint16_t sum) const
    {
        const uint16_t n = uint16_t(sum + half);
        return uint8_t((uint32_t(n) * uint32_t(factor)) >> 16);
    }
    uint16_t half, factor;
};

#if defined(__x86_64__)
// Eight bytes widened to 16-bit lanes (SSE2, which every x86-64 has) and their
// means packed back to bytes; processors with AVX2 take sixteen at once.
inline __m128i widen8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline void storeMeans8(uint8_t* p, __m128i sums, const BoxMean& mean)
{
    const __m128i means =
        _mm_mulhi_epu16(_mm_add_epi16(sums, _mm_set1_epi16(short(mean.half))), _mm_set1_epi16(short(mean.factor)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(means, means));
}

#define LUMACET_REGION_AVX2 __attribute__((target("avx2")))
LUMACET_REGION_AVX2 inline __m256i widen16(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
LUMACET_REGION_AVX2 inline void storeMeans16(uint8_t* p, __m256i sums, const BoxMean& mean)
{
    const __m256i means = _mm256_mulhi_epu16(_mm256_add_epi16(sums, _mm256_set1_epi16(short(mean.half))),
                                             _mm256_set1_epi16(short(mean.factor)));
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(means), _mm256_extracti128_si256(means, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
}

// The AVX2 loops wherever the derive's kernel has AVX2 (chosen by the processor;
// tests force each kernel, and so run each loop).
bool HasAvx2() { return adjust::ActiveKernel() != adjust::DeriveKernel::Portable; }

// The first byte from begin that the scalar tail must do: the vector part of a
// narrow box pass.
template <int H>
LUMACET_REGION_AVX2 int narrowSums16(const uint8_t* in, uint8_t* out, int b, int end, const BoxMean& mean)
{
    for (; b + 16 <= end; b += 16) {
        __m256i sum = widen16(in + b);
        for (int k = 1; k <= H; ++k)
            sum = _mm256_add_epi16(sum, _mm256_add_epi16(widen16(in + b - 4 * k), widen16(in + b + 4 * k)));
        storeMeans16(out + b, sum, mean);
    }
    return b;
}

template <int H>
int narrowSums8(const uint8_t* in, uint8_t* out, int b, int end, const BoxMean& mean)
{
    for (; b + 8 <= end; b += 8) {
        __m128i sum = widen8(in + b);
        for (int k = 1; k <= H; ++k)
            sum = _mm_add_epi16(sum, _mm_add_epi16(widen8(in + b - 4 * k), widen8(in + b + 4 * k)));
        storeMeans8(out + b, sum, mean);
    }
    return b;
}

// One row of a column pass: means out, the sums slid down a row. Returns where the
// scalar tail starts.
LUMACET_REGION_AVX2 qsizetype slideRow16(uint16_t* s, uint8_t* o, const uint8_t* enter, const uint8_t* leave,
                                         qsizetype length, const BoxMean& mean)
{
    qsizetype b = 0;
    for (; b + 16 <= length; b += 16) {
        auto* lanes = reinterpret_cast<__m256i*>(s + b);
        const __m256i sum = _mm256_loadu_si256(lanes);
        storeMeans16(o + b, sum, mean);
        _mm256_storeu_si256(lanes, _mm256_sub_epi16(_mm256_add_epi16(sum, widen16(enter + b)), widen16(leave + b)));
    }
    return b;
}

qsizetype slideRow8(uint16_t* s, uint8_t* o, const uint8_t* enter, const uint8_t* leave, qsizetype length,
                    const BoxMean& mean)
{
    qsizetype b = 0;
    for (; b + 8 <= length; b += 8) {
        auto* lanes = reinterpret_cast<__m128i*>(s + b);
        const __m128i sum = _mm_loadu_si128(lanes);
        storeMeans8(o + b, sum, mean);
        _mm_storeu_si128(lanes, _mm_sub_epi16(_mm_add_epi16(sum, widen8(enter + b)), widen8(leave + b)));
    }
    return b;
}

// sums[b] += row[b] for the first bytes of a row; returns where the scalar tail starts.
LUMACET_REGION_AVX2 size_t addRow16(uint32_t* sums, const uint8_t* row, size_t length)
{
    size_t b = 0;
    for (; b + 8 <= length; b += 8) {
        auto* lanes = reinterpret_cast<__m256i*>(sums + b);
        const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b)));
        _mm256_storeu_si256(lanes, _mm256_add_epi32(_mm256_loadu_si256(lanes), bytes));
    }
    return b;
}

size_t addRow8(uint32_t* sums, const uint8_t* row, size_t length)
{
    size_t b = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; b + 8 <= length; b += 8) {
        const __m128i words = widen8(row + b);
        auto* low = reinterpret_cast<__m128i*>(sums + b);
        auto* high = reinterpret_cast<__m128i*>(sums + b + 4);
        _mm_storeu_si128(low, _mm_add_epi32(_mm_loadu_si128(low), _mm_unpacklo_epi16(words, zero)));
        _mm_storeu_si128(high, _mm_add_epi32(_mm_loadu_si128(high), _mm_unpackhi_epi16(words, zero)));
    }
    return b;
}
#endif

template <int H>
void narrowSums(const uint8_t* in, uint8_t* out, int begin, int end, BoxMean mean)
{
    int b = begin;
#if defined(__x86_64__)
    b = HasAvx2() ? narrowSums16<H>(in, out, b, end, mean) : narrowSums8<H>(in, out, b, end, mean);
#endif
    for (; b < end; ++b) {
        uint16_t sum = 0;
        for (int k = -H; k <= H; ++k)
            sum = uint16_t(sum + in[b + 4 * k]);
        out[b] = mean(sum);
    }
}

// One pass of a box of half-width h along a row of n pixels of 4 bytes; in holds h
// pixels more on either side (the row's ends repeated), out may not be in.
void rowPass(const uint8_t* in, uint8_t* out, int n, int h, BoxMean mean)
{
    const int end = n * 4;
    if (h <= 4) {
        // Narrow boxes (narrower ones run as one kernel, BlurNarrow): every byte
        // summed straight, many bytes at a time.
        if (h == 3)
            narrowSums<3>(in, out, 0, end, mean);
        else
            narrowSums<4>(in, out, 0, end, mean);
        return;
    }
    uint16_t sum[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int k = -h; k <= h; ++k)
            sum[c] = uint16_t(sum[c] + in[k * 4 + c]);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) {
            out[i * 4 + c] = mean(sum[c]);
            sum[c] = uint16_t(sum[c] + in[(i + h + 1) * 4 + c] - in[(i - h) * 4 + c]);
        }
}

// Repeats a row's first and last pixels h times beyond its ends (the row starts at row).
void repeatEnds(uint8_t* row, int n, int h)
{
    for (int k = 1; k <= h; ++k) {
        std::memcpy(row - 4 * k, row, 4);
        std::memcpy(row + 4 * (n - 1 + k), row + 4 * (n - 1), 4);
    }
}

// One pass of a box of half-width h down rows of length bytes (in rows stride
// apart), the first and last rows repeated beyond them: a sum per byte slides down,
// so each row costs a few operations a byte. Row y's means go to out(y) (none: the
// row is not wanted).
template <class Out>
void columnPass(const uint8_t* in, qsizetype stride, int rows, qsizetype length, int h, BoxMean mean,
                std::vector<uint16_t>& sums, Out out)
{
    if (sums.size() < size_t(length))
        sums.resize(size_t(length));
    std::fill_n(sums.begin(), length, uint16_t(0));
    uint16_t* s = sums.data();
    const auto row = [&](int y) { return in + qsizetype(std::clamp(y, 0, rows - 1)) * stride; };
    for (int k = -h; k <= h; ++k) {
        const uint8_t* r = row(k);
        for (qsizetype b = 0; b < length; ++b)
            s[b] = uint16_t(s[b] + r[b]);
    }
    for (int y = 0; y < rows; ++y) {
        const uint8_t* enter = row(y + h + 1);
        const uint8_t* leave = row(y - h);
        uint8_t* o = out(y);
        if (!o) {
            for (qsizetype b = 0; b < length; ++b)
                s[b] = uint16_t(s[b] + enter[b] - leave[b]);
            continue;
        }
        qsizetype b = 0;
#if defined(__x86_64__)
        b = HasAvx2() ? slideRow16(s, o, enter, leave, length, mean) : slideRow8(s, o, enter, leave, length, mean);
#endif
        for (; b < length; ++b) {
            o[b] = mean(s[b]);
            s[b] = uint16_t(s[b] + enter[b] - leave[b]);
        }
    }
}

// The grid lines (whole pixels, ascending, no two equal) that bound the blocks
// meeting first..last, clipped to 0..size: block k spans [line k, line k+1).
std::vector<int> gridLines(int first, int last, double origin, double block, int size)
{
    const auto line = [&](double k) { return int(std::clamp(std::floor(origin + k * block + 0.5), -1.0, double(size) + 1)); };
    double k = std::floor((first - origin) / block);
    // Rounding may put the line computed for first's block just beyond first.
    while (line(k) > first)
        k -= 1;
    std::vector<int> lines{std::max(0, line(k))};
    while (lines.back() <= last) {
        k += 1;
        const int next = std::min(size, line(k));
        if (next > lines.back())
            lines.push_back(next);
        else if (next >= size)
            break;
    }
    return lines;
}

// Three box passes of half-width 1 or 2 are one kernel of 7 or 13 taps (weights
// up to 125 in all): applied at once across and then down, the narrow blur of the
// screen at small scales reads and writes each byte twice instead of six times.
struct ThreeBoxes {
    explicit ThreeBoxes(int h) : reach(3 * h)
    {
        const int w = 2 * h + 1;
        int taps[13] = {1};
        int count = 1;
        for (int pass = 0; pass < 3; ++pass) {
            int next[13] = {};
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < w; ++k)
                    next[i + k] += taps[i];
            count += w - 1;
            std::copy(next, next + count, taps);
        }
        for (int k = 0; k <= reach; ++k)
            weight[k] = uint16_t(taps[reach + k]); // weight[k]: k pixels from the centre
        const int total = w * w * w;
        half = uint16_t(total / 2);
        factor = uint16_t((65536 + total - 1) / total);
    }
    uint8_t mean(uint32_t sum) const { return uint8_t((uint32_t(uint16_t(sum + half)) * factor) >> 16); }
    int reach;
    uint16_t weight[7] = {};
    uint16_t half, factor;
};

#if defined(__x86_64__)
LUMACET_REGION_AVX2 qsizetype kernelBytes16(const uint8_t* in, qsizetype step, uint8_t* out, qsizetype length,
                                            const ThreeBoxes& k)
{
    qsizetype b = 0;
    if (k.reach == 3) {
        // Half-width 1, the screen's at Fit: 7c + 6p1 + 3p2 + p3 (pd the pair d pixels
        // off) by additions and a shift, which run several to a cycle.
        for (; b + 16 <= length; b += 16) {
            const __m256i c = widen16(in + b);
            const __m256i p1 = _mm256_add_epi16(widen16(in + b - step), widen16(in + b + step));
            const __m256i p2 = _mm256_add_epi16(widen16(in + b - 2 * step), widen16(in + b + 2 * step));
            const __m256i p3 = _mm256_add_epi16(widen16(in + b - 3 * step), widen16(in + b + 3 * step));
            const __m256i t = _mm256_add_epi16(p2, _mm256_add_epi16(p1, p1));            // p2 + 2 p1
            const __m256i three = _mm256_add_epi16(t, _mm256_add_epi16(t, t));          // 3 p2 + 6 p1
            const __m256i seven = _mm256_sub_epi16(_mm256_slli_epi16(c, 3), c);          // 7 c
            const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(three, seven), p3);
            const __m256i means = _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_set1_epi16(short(k.half))),
                                                     _mm256_set1_epi16(short(k.factor)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b),
                             _mm_packus_epi16(_mm256_castsi256_si128(means), _mm256_extracti128_si256(means, 1)));
        }
        return b;
    }
    for (; b + 16 <= length; b += 16) {
        __m256i sum = _mm256_mullo_epi16(widen16(in + b), _mm256_set1_epi16(short(k.weight[0])));
        for (int d = 1; d <= k.reach; ++d) {
            const __m256i pair = _mm256_add_epi16(widen16(in + b - d * step), widen16(in + b + d * step));
            sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(pair, _mm256_set1_epi16(short(k.weight[d]))));
        }
        const __m256i means = _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_set1_epi16(short(k.half))),
                                                 _mm256_set1_epi16(short(k.factor)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b),
                         _mm_packus_epi16(_mm256_castsi256_si128(means), _mm256_extracti128_si256(means, 1)));
    }
    return b;
}

qsizetype kernelBytes8(const uint8_t* in, qsizetype step, uint8_t* out, qsizetype length, const ThreeBoxes& k)
{
    qsizetype b = 0;
    for (; b + 8 <= length; b += 8) {
        __m128i sum = _mm_mullo_epi16(widen8(in + b), _mm_set1_epi16(short(k.weight[0])));
        for (int d = 1; d <= k.reach; ++d) {
            const __m128i pair = _mm_add_epi16(widen8(in + b - d * step), widen8(in + b + d * step));
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(pair, _mm_set1_epi16(short(k.weight[d]))));
        }
        const __m128i means =
            _mm_mulhi_epu16(_mm_add_epi16(sum, _mm_set1_epi16(short(k.half))), _mm_set1_epi16(short(k.factor)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(means, means));
    }
    return b;
}
#endif

// out[b] for b in [0, length): the kernel over the bytes step apart around in[b].
// in must hold reach steps beyond either end.
void kernelBytes(const uint8_t* in, qsizetype step, uint8_t* out, qsizetype length, const ThreeBoxes& k)
{
    qsizetype b = 0;
#if defined(__x86_64__)
    b = HasAvx2() ? kernelBytes16(in, step, out, length, k) : kernelBytes8(in, step, out, length, k);
#endif
    for (; b < length; ++b) {
        uint32_t sum = uint32_t(in[b]) * k.weight[0];
        for (int d = 1; d <= k.reach; ++d)
            sum += (uint32_t(in[b - d * step]) + in[b + d * step]) * k.weight[d];
        out[b] = k.mean(sum);
    }
}

// The narrow blur: across each row of work into the region's columns, then down
// them into the picture. Rows beyond the picture repeat its edge rows.
void BlurNarrow(QImage& picture, const QRect& area, const QRect& work, int h)
{
    const ThreeBoxes kernel(h);
    const int reach = kernel.reach, width = work.width();
    const qsizetype row = qsizetype(width) * 4, columns = qsizetype(area.width()) * 4;
    // The rows the pass down reads: the region's and reach more on either side, those
    // beyond the picture copies of its edge rows.
    const int top = area.top() - reach, rows = area.height() + 2 * reach;
    thread_local std::vector<uint8_t> padded, across;
    const size_t paddedBytes = size_t(row) + size_t(8 * reach);
    if (padded.size() < paddedBytes)
        padded.resize(paddedBytes);
    if (across.size() < size_t(columns) * size_t(rows))
        across.resize(size_t(columns) * size_t(rows));
    const auto acrossRow = [&](int y) { return across.data() + qsizetype(y - top) * columns; };
    uint8_t* line = padded.data() + 4 * reach;
    const qsizetype areaStart = qsizetype(area.left() - work.left()) * 4;
    for (int y = work.top(); y <= work.bottom(); ++y) {
        std::memcpy(line, picture.constScanLine(y) + qsizetype(work.left()) * 4, size_t(row));
        repeatEnds(line, width, reach);
        kernelBytes(line + areaStart, 4, acrossRow(y), columns, kernel);
    }
    for (int y = top; y < work.top(); ++y)
        std::memcpy(acrossRow(y), acrossRow(work.top()), size_t(columns));
    for (int y = work.bottom() + 1; y < top + rows; ++y)
        std::memcpy(acrossRow(y), acrossRow(work.bottom()), size_t(columns));
    // Down, into the picture's rows of the region.
    uint8_t* const pixels = picture.bits(); // once: each scanLine() would ask whether to detach
    const qsizetype stride = picture.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y)
        kernelBytes(acrossRow(y), columns, pixels + qsizetype(y) * stride + qsizetype(area.left()) * 4, columns, kernel);
}

} // namespace

void PixelateRegion(QImage& picture, const QRect& region, int block, QPoint gridOrigin)
{
    if (block >= 2)
        PixelateRegion(picture, region, double(block), QPointF(gridOrigin));
}

void PixelateRegion(QImage& picture, const QRect& region, double block, QPointF gridOrigin)
{
    const QRect area = region & picture.rect();
    if (!(block >= 1) || !std::isfinite(block) || !std::isfinite(gridOrigin.x() + gridOrigin.y()) || area.isEmpty()
        || !drawable(picture))
        return;
    const std::vector<int> columns = gridLines(area.left(), area.right(), gridOrigin.x(), block, picture.width());
    const std::vector<int> rows = gridLines(area.top(), area.bottom(), gridOrigin.y(), block, picture.height());
    // Block row by block row: the rows are summed down per byte (many bytes at a
    // time), then each block's sums across, then the averages written row by row.
    const int x0 = columns.front(), width = columns.back() - x0;
    std::vector<uint32_t> sums(size_t(width) * 4);
    std::vector<uint32_t> averages(static_cast<size_t>(width)); // a block row's pixels, each its block's average
    uint8_t* const pixels = picture.bits(); // once: each scanLine() would ask whether to detach
    const qsizetype stride = picture.bytesPerLine();
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = rows[r]; y < rows[r + 1]; ++y) {
            const uint8_t* p = pixels + qsizetype(y) * stride + qsizetype(x0) * 4;
            size_t b = 0;
#if defined(__x86_64__)
            b = HasAvx2() ? addRow16(sums.data(), p, sums.size()) : addRow8(sums.data(), p, sums.size());
#endif
            for (; b < sums.size(); ++b)
                sums[b] += p[b];
        }
        const uint64_t height = uint64_t(rows[r + 1] - rows[r]);
        for (size_t c = 0; c + 1 < columns.size(); ++c) {
            const int from = columns[c] - x0, to = columns[c + 1] - x0;
            const uint64_t n = uint64_t(to - from) * height;
            // One division a block instead of four: the rounded mean (sum + n / 2) / n
            // has a fraction of 0 or at least 1 / n, so a millionth more truncates to it
            // for every block of up to a million pixels.
            const double inverse = 1.0 / double(n);
            uint32_t sum[4] = {0, 0, 0, 0};
#if defined(__x86_64__)
            __m128i lanes = _mm_setzero_si128();
            for (int x = from; x < to; ++x)
                lanes = _mm_add_epi32(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.data() + size_t(x) * 4)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), lanes);
#else
            for (int x = from; x < to; ++x)
                for (int k = 0; k < 4; ++k)
                    sum[k] += sums[size_t(x) * 4 + size_t(k)];
#endif
            uint8_t average[4];
            for (int k = 0; k < 4; ++k)
                average[k] = n <= 1'000'000 ? uint8_t(double(sum[k] + n / 2) * inverse + 1e-7)
                                            : uint8_t((uint64_t(sum[k]) + n / 2) / n);
            uint32_t pixel;
            std::memcpy(&pixel, average, 4);
            std::fill_n(averages.data() + from, to - from, pixel);
        }
        const int top = std::max(rows[r], area.top()), bottom = std::min(rows[r + 1] - 1, area.bottom());
        for (int y = top; y <= bottom; ++y)
            std::memcpy(pixels + qsizetype(y) * stride + qsizetype(area.left()) * 4, averages.data() + (area.left() - x0),
                        size_t(area.width()) * 4);
    }
}

void BlurRegion(QImage& picture, const QRect& region, int radius)
{
    const QRect area = region & picture.rect();
    if (radius < 1 || area.isEmpty() || !drawable(picture))
        return;
    const int h = std::clamp(radius / 3, 1, 21); // 21: the widest box whose sums 16 bits hold
    const BoxMean mean(h);
    // Three passes need three half-widths of the picture around the region: across
    // for the passes along the rows, down for those along the columns, which then
    // need only the region's own columns.
    const int reach = 3 * h;
    const QRect work = area.adjusted(-reach, -reach, reach, reach) & picture.rect();
    if (h <= 2) {
        BlurNarrow(picture, area, work, h);
        return;
    }
    const int width = work.width(), height = work.height();
    const qsizetype row = qsizetype(width) * 4, columns = qsizetype(area.width()) * 4;
    const qsizetype areaStart = qsizetype(area.left() - work.left()) * 4;
    // Kept from call to call: a region is hidden again on every repaint while it is
    // dragged, and fresh pages for these would cost more than the blur itself.
    thread_local std::vector<uint8_t> across, down, rowOne, rowTwo;
    thread_local std::vector<uint16_t> sums;
    const auto atLeast = [](std::vector<uint8_t>& v, size_t n) {
        if (v.size() < n)
            v.resize(n);
        return v.data();
    };
    uint8_t* a = atLeast(across, size_t(row) * size_t(height));
    uint8_t* d = atLeast(down, size_t(columns) * size_t(height));
    // The passes along the rows read h pixels beyond either end: each row buffer has
    // room for them (one more, so a running sum may read past its last step).
    const size_t padded = size_t(row) + size_t(8 * (h + 1));
    uint8_t* t0 = atLeast(rowOne, 2 * padded) + 4 * (h + 1);
    uint8_t* t1 = t0 + padded;
    uint8_t* t2 = atLeast(rowTwo, padded) + 4 * (h + 1);
    // The three passes along each row one after the other, while the row is at hand.
    for (int y = 0; y < height; ++y) {
        std::memcpy(t0, picture.constScanLine(work.top() + y) + qsizetype(work.left()) * 4, size_t(row));
        repeatEnds(t0, width, h + 1);
        rowPass(t0, t1, width, h, mean);
        repeatEnds(t1, width, h + 1);
        rowPass(t1, t2, width, h, mean);
        repeatEnds(t2, width, h + 1);
        rowPass(t2, a + y * row, width, h, mean);
    }
    // Down the region's columns: across -> down -> across (now rows of the region's
    // width) -> the picture's rows of the region.
    columnPass(a + areaStart, row, height, columns, h, mean, sums, [&](int y) { return d + y * columns; });
    columnPass(d, columns, height, columns, h, mean, sums, [&](int y) { return a + y * columns; });
    columnPass(a, columns, height, columns, h, mean, sums, [&](int y) -> uint8_t* {
        const int pictureY = work.top() + y;
        return pictureY >= area.top() && pictureY <= area.bottom()
            ? picture.scanLine(pictureY) + qsizetype(area.left()) * 4
            : nullptr;
    });
}
