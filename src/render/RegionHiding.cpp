#include "render/RegionHiding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Floor division for grid positions left of or above the origin.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

} // namespace

void PixelateRegion(QImage& picture, const QRect& region, int block, QPoint gridOrigin)
{
    const QRect area = region & picture.rect();
    if (block < 2 || area.isEmpty() || !drawable(picture))
        return;
    const int firstX = gridOrigin.x() + floorDiv(area.left() - gridOrigin.x(), block) * block;
    const int firstY = gridOrigin.y() + floorDiv(area.top() - gridOrigin.y(), block) * block;
    for (int by = firstY; by <= area.bottom(); by += block) {
        for (int bx = firstX; bx <= area.right(); bx += block) {
            const QRect cell = QRect(bx, by, block, block) & picture.rect();
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const uint8_t* p = picture.constScanLine(y) + qsizetype(cell.left()) * 4;
                for (int x = 0; x < cell.width(); ++x, p += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
            }
            const uint64_t n = uint64_t(cell.width()) * uint64_t(cell.height());
            uint8_t average[4];
            for (int c = 0; c < 4; ++c)
                average[c] = uint8_t((sum[c] + n / 2) / n);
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
