#include "render/RegionHiding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

bool drawable(const QImage& picture)
{
    return picture.depth() == 32 && !picture.isNull();
}

// One pass of a box of half-width h over n pixels of 4 bytes, stride apart, the
// ends repeated beyond them; out may not be in.
void boxPass(const uint8_t* in, uint8_t* out, int n, qsizetype stride, int h)
{
    const int w = 2 * h + 1;
    const auto at = [&](int i) { return in + qsizetype(std::clamp(i, 0, n - 1)) * stride; };
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = -h; k <= h; ++k)
            sum += at(k)[c];
        for (int i = 0; i < n; ++i) {
            out[qsizetype(i) * stride + c] = uint8_t((sum + w / 2) / w);
            sum += at(i + h + 1)[c] - at(i - h)[c];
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
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        for (size_t c = 0; c + 1 < columns.size(); ++c) {
            const QRect cell(QPoint(columns[c], rows[r]), QPoint(columns[c + 1] - 1, rows[r + 1] - 1));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const uint8_t* p = picture.constScanLine(y) + qsizetype(cell.left()) * 4;
                for (int x = 0; x < cell.width(); ++x, p += 4)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += p[k];
            }
            const uint64_t n = uint64_t(cell.width()) * uint64_t(cell.height());
            uint8_t average[4];
            for (int k = 0; k < 4; ++k)
                average[k] = uint8_t((sum[k] + n / 2) / n);
            const QRect shown = cell & area;
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                uint8_t* p = picture.scanLine(y) + qsizetype(shown.left()) * 4;
                for (int x = 0; x < shown.width(); ++x, p += 4)
                    std::copy(average, average + 4, p);
            }
        }
    }
}

void BlurRegion(QImage& picture, const QRect& region, int radius)
{
    const QRect area = region & picture.rect();
    if (radius < 1 || area.isEmpty() || !drawable(picture))
        return;
    const int h = std::max(1, radius / 3);
    // Three passes need three half-widths of the picture around the region.
    const int reach = 3 * h;
    const QRect work = area.adjusted(-reach, -reach, reach, reach) & picture.rect();
    const int width = work.width(), height = work.height();
    const qsizetype row = qsizetype(width) * 4;
    std::vector<uint8_t> a(size_t(row) * size_t(height)), b(a.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.constScanLine(work.top() + y) + qsizetype(work.left()) * 4, row, a.data() + y * row);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxPass(a.data() + y * row, b.data() + y * row, width, 4, h);
        std::swap(a, b);
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (int x = 0; x < width; ++x)
            boxPass(a.data() + qsizetype(x) * 4, b.data() + qsizetype(x) * 4, height, row, h);
        std::swap(a, b);
    }
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::copy_n(a.data() + (y - work.top()) * row + qsizetype(area.left() - work.left()) * 4,
                    qsizetype(area.width()) * 4, picture.scanLine(y) + qsizetype(area.left()) * 4);
}
