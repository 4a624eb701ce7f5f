#include "zoom/ReducedPicture.h"

#include "adjust/ParallelBands.h"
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

QImage ThirtyTwoBit(const QImage& input)
{
    return input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32
               ? input
               : input.convertToFormat(QImage::Format_RGB32);
}

// Rows [firstRow, endRow) of reduced, from a 32-bit picture.
void Reduce(const QImage& picture, QImage& reduced, const std::vector<int>& columns, const std::vector<int>& rows,
            int firstRow, int endRow)
{
    const int width = picture.width();
    const QSize size = reduced.size();
    // Rows first, two channels to a 32-bit word (red and blue, alpha and green):
    // a straight loop over whole rows that the compiler vectorises. A span holds at
    // most 33 rows of 255, which fits the 16 bits each channel has.
    std::vector<uint32_t> redBlue(static_cast<size_t>(width)), alphaGreen(static_cast<size_t>(width));
    for (int y = firstRow; y < endRow; ++y) {
        std::fill(redBlue.begin(), redBlue.end(), 0u);
        std::fill(alphaGreen.begin(), alphaGreen.end(), 0u);
        const int y0 = rows[size_t(y)], y1 = rows[size_t(y) + 1];
        for (int sy = y0; sy < y1; ++sy) {
            const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(sy));
            uint32_t* rb = redBlue.data();
            uint32_t* ag = alphaGreen.data();
            int x = 0;
#ifdef __SSE2__
            const __m128i mask = _mm_set1_epi32(0x00FF00FF);
            for (; x + 4 <= width; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                auto* rbx = reinterpret_cast<__m128i*>(rb + x);
                auto* agx = reinterpret_cast<__m128i*>(ag + x);
                _mm_storeu_si128(rbx, _mm_add_epi32(_mm_loadu_si128(rbx), _mm_and_si128(p, mask)));
                _mm_storeu_si128(agx, _mm_add_epi32(_mm_loadu_si128(agx), _mm_and_si128(_mm_srli_epi32(p, 8), mask)));
            }
#endif
            for (; x < width; ++x) {
                rb[x] += src[x] & 0x00FF00FFu;
                ag[x] += (src[x] >> 8) & 0x00FF00FFu;
            }
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            uint32_t r = 0, g = 0, b = 0;
            const int x0 = columns[size_t(x)], x1 = columns[size_t(x) + 1];
            for (int sx = x0; sx < x1; ++sx) {
                r += redBlue[size_t(sx)] >> 16;
                b += redBlue[size_t(sx)] & 0xFFFFu;
                g += alphaGreen[size_t(sx)] & 0xFFFFu;
            }
            const uint32_t n = uint32_t(x1 - x0) * uint32_t(y1 - y0);
            out[x] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
        }
    }
}

} // namespace

namespace {

// A reduction made ready: the 32-bit source, the result to fill and the spans of
// source columns and rows each of its pixels averages.
struct Reduction {
    QImage picture, reduced;
    std::vector<int> columns, rows;
};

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
    return r;
}

} // namespace

QImage ReducePicture(const QImage& input, double scale)
{
    std::optional<Reduction> r = Prepare(input, scale);
    if (!r)
        return QImage();
    adjust::ForEachBand(r->reduced.height(), int64_t(r->picture.width()) * r->picture.height(),
                        [&](int firstRow, int endRow) { Reduce(r->picture, r->reduced, r->columns, r->rows, firstRow, endRow); });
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
        Reduce(r->picture, r->reduced, r->columns, r->rows, y, std::min(height, y + 4));
    }
    return r->reduced;
}

} // namespace zoom
