#include "zoom/ReducedPicture.h"

#include "adjust/ParallelBands.h"
#include "zoom/ZoomSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

QImage ReducePicture(const QImage& input, double scale)
{
    if (input.isNull())
        return QImage();
    const QImage picture = input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32
                               ? input
                               : input.convertToFormat(QImage::Format_RGB32);
    const QSize size = ScaledSize(picture.size(), std::min(scale, 1.0));
    QImage reduced(size, QImage::Format_RGB32);
    if (reduced.isNull())
        return reduced;
    const std::vector<int> columns = Spans(picture.width(), size.width(), scale);
    const std::vector<int> rows = Spans(picture.height(), size.height(), scale);

    adjust::ForEachBand(size.height(), int64_t(picture.width()) * picture.height(), [&](int firstRow, int endRow) {
        // Sums of one reduced row, three channels a column; 33 x 33 pixels of 255 fit easily.
        std::vector<uint32_t> sums(size_t(size.width()) * 3);
        for (int y = firstRow; y < endRow; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            const int y0 = rows[size_t(y)], y1 = rows[size_t(y) + 1];
            for (int sy = y0; sy < y1; ++sy) {
                const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
                uint32_t* sum = sums.data();
                for (int x = 0; x < size.width(); ++x, sum += 3) {
                    uint32_t r = 0, g = 0, b = 0;
                    for (int sx = columns[size_t(x)], end = columns[size_t(x) + 1]; sx < end; ++sx) {
                        const QRgb p = src[sx];
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                    }
                    sum[0] += r;
                    sum[1] += g;
                    sum[2] += b;
                }
            }
            auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
            const uint32_t* sum = sums.data();
            for (int x = 0; x < size.width(); ++x, sum += 3) {
                const uint32_t n = uint32_t(columns[size_t(x) + 1] - columns[size_t(x)]) * uint32_t(y1 - y0);
                out[x] = qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
            }
        }
    });
    return reduced;
}

} // namespace zoom
