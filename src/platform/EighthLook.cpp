/*
 * Turns the DC planes from DcScan into an RGB picture at an eighth of the size, and runs that scan
 * on a file. EighthFromPlanes takes one grey plane directly, or converts three planes from YCbCr
 * with libjpeg's integer tables. EighthLook opens the file, scans it with two threads, and keeps
 * the middle row split only when a picture was made.
 */
#include "platform/EighthLook.h"

#include "platform/JpegCodes.h"
#include "platform/PictureMemory.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <new>


namespace {

// libjpeg's YCbCr to RGB: 16 bits of fraction, rounded as it rounds.
struct ColourTables {
    // Indexed by the sample 0..255, centred on 128. The two green tables stay at 16 bits of
    // fraction so that they can be added and shifted once when a pixel is made. Only cbToG carries
    // the half that rounds that sum.
    std::array<int, 256> crToR{}, cbToB{}, crToG{}, cbToG{};
    ColourTables()
    {
        constexpr int Bits = 16;
        constexpr long Half = 1L << (Bits - 1);
        const auto fix = [](double x) { return long(x * (1L << Bits) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const long x = i - 128;
            // For i = 255, x = 127: fix(1.402) = 91881, and (91881 * 127 + 32768) >> 16 = 178,
            // which is 1.402 * 127 rounded.
            crToR[size_t(i)] = int((fix(1.40200) * x + Half) >> Bits);
            cbToB[size_t(i)] = int((fix(1.77200) * x + Half) >> Bits);
            crToG[size_t(i)] = int(-fix(0.71414) * x);
            cbToG[size_t(i)] = int(-fix(0.34414) * x + Half);
        }
    }
};

inline int Clamp(int v) { return std::clamp(v, 0, 255); }

} // namespace

QImage EighthFromPlanes(const dcscan::Planes& planes)
{
    // Rounds up so that a partial block still gets a pixel. For example, 1001 pixels wide gives
    // 126.
    const int width = (planes.width + 7) / 8, height = (planes.height + 7) / 8;
    QImage look;
    // A failed allocation arrives as std::bad_alloc and gives a null image instead of an
    // exception.
    try {
        look = NewPicture(width, height, QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const dcscan::Plane& luma = planes.planes[0];
    if (planes.planes.size() == 1) {
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(look.scanLine(y));
            // The row stride is blocksWide, which counts padding blocks and may exceed width; only
            // the first width samples of a row are read.
            const uint8_t* in = luma.samples.data() + size_t(y) * size_t(luma.blocksWide);
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(in[x], in[x], in[x]);
        }
        return look;
    }
    static const ColourTables tables;
    const dcscan::Plane& cb = planes.planes[1];
    const dcscan::Plane& cr = planes.planes[2];
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(look.scanLine(y));
        const uint8_t* ys = luma.samples.data() + size_t(y) * size_t(luma.blocksWide);
        // Each chroma sample covers luma.h by luma.v luma blocks. For example, with 2 x 2 luma,
        // pixel (5, 3) reads chroma column 2 of row 1.
        const size_t chromaRow = size_t(y / luma.v) * size_t(cb.blocksWide);
        const uint8_t* cbs = cb.samples.data() + chromaRow;
        const uint8_t* crs = cr.samples.data() + chromaRow;
        for (int x = 0; x < width; ++x) {
            const int l = ys[x], b = cbs[x / luma.h], r = crs[x / luma.h];
            out[x] = qRgb(Clamp(l + tables.crToR[size_t(r)]),
                          Clamp(l + ((tables.cbToG[size_t(b)] + tables.crToG[size_t(r)]) >> 16)),
                          Clamp(l + tables.cbToB[size_t(b)]));
        }
    }
    return look;
}

Eighth EighthLook(const QString& path, const std::atomic<bool>* stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The stamp is taken from the same open handle that is scanned. Its size bounds the source,
    // and it travels with the split.
    const PictureIO::FileStamp stamp = PictureIO::StampOf(file.handle());
    try {
        const std::optional<dcscan::Planes> planes =
            dcscan::Scan(jpegcodes::FileSource(file.handle(), stamp.size), dcscan::Walk::TwoThreads, stop);
        if (!planes)
            return {};
        Eighth eighth{EighthFromPlanes(*planes), std::nullopt};
        // A split is offered only when the scan found a middle row and the picture was actually
        // made.
        if (planes->middleRow && !eighth.look.isNull())
            eighth.split = PictureIO::RowSplit{*planes->middleRow, stamp};
        return eighth;
    } catch (const std::exception&) {
        return {}; // no memory or no thread for it: the whole load still comes
    }
}
