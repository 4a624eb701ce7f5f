// The photo metadata reader, over any bytes. The orientation read is 1 to 8, or
// 0 for "as stored". Written into a small JPEG from our encoder, the metadata
// takes no more than the room it asked for, lands as whole segments between the
// encoder's header (its density the one read) and the rest of the file, and
// leaves a JPEG that loads undamaged at its size and stands upright; a profile
// written is an RGB one.
#include "FuzzCheck.h"

#include "platform/LumacetError.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureIO.h"

#include <cstddef>
#include <cstdint>

namespace {

QImage smallPicture()
{
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 15, (x + y) * 6));
    return picture;
}

int byteAt(const QByteArray& b, qsizetype i) { return static_cast<unsigned char>(b[i]); }

// Where the encoder's own header ends: after the start of image and the JFIF segment.
qsizetype afterHeader(const QByteArray& jpeg)
{
    return 4 + ((qsizetype(byteAt(jpeg, 4)) << 8) | byteAt(jpeg, 5));
}

qsizetype segmentLength(const QByteArray& jpeg, qsizetype at)
{
    return (qsizetype(byteAt(jpeg, at + 2)) << 8) | byteAt(jpeg, at + 3);
}

// Whether bytes [from, to) are whole segments, each within its 16-bit length.
bool wholeSegments(const QByteArray& jpeg, qsizetype from, qsizetype to)
{
    qsizetype at = from;
    while (at < to) {
        if (at + 4 > to || byteAt(jpeg, at) != 0xFF || byteAt(jpeg, at + 1) == 0xDA)
            return false;
        const qsizetype length = segmentLength(jpeg, at);
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return at == to;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QImage picture = smallPicture();
    static const QByteArray plain = PictureIO::encodeJpeg(picture);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const PhotoMetadata meta = PhotoMetadata::read(bytes);
    FUZZ_CHECK(meta.orientation() >= 0 && meta.orientation() <= 8, "the orientation is 1 to 8, or 0 for none");

    const QByteArray written = meta.writeInto(plain, picture);
    const qsizetype header = afterHeader(plain);
    const qsizetype added = written.size() - plain.size();
    FUZZ_CHECK(added >= 0 && added <= meta.room(), "the metadata takes no more than the room asked for");
    // The encoder's header stays whole but for the JFIF density, which is the one read.
    constexpr qsizetype DensityAt = 13, DensityEnd = 18;
    const PhotoMetadata::Density density = meta.density().value_or(PhotoMetadata::Density{});
    const QByteArray densityBytes = QByteArray(1, char(density.units)) + char(density.x >> 8) + char(density.x)
        + char(density.y >> 8) + char(density.y);
    FUZZ_CHECK(written.left(DensityAt) == plain.left(DensityAt)
                   && written.mid(DensityAt, DensityEnd - DensityAt) == densityBytes
                   && written.mid(DensityEnd, header - DensityEnd) == plain.mid(DensityEnd, header - DensityEnd)
                   && written.endsWith(plain.mid(header)),
               "the metadata goes in after the encoder's header, which stays whole but for the density read");
    FUZZ_CHECK(wholeSegments(written, header, header + added), "the metadata is whole segments");
    try {
        const PictureIO::Loaded loaded = PictureIO::decodeJpeg(written, QStringLiteral("written.jpg"));
        FUZZ_CHECK(loaded.picture.size() == picture.size() && !loaded.damaged, "the JPEG written loads whole");
    } catch (const LumacetError&) {
        FUZZ_CHECK(false, "the JPEG written loads");
    }
    for (qsizetype at = header; at < header + added; at += 2 + segmentLength(written, at)) {
        const bool profileHeader = byteAt(written, at + 1) == 0xE2
            && written.mid(at + 4, 12) == QByteArray("ICC_PROFILE", 12) && byteAt(written, at + 16) == 1;
        FUZZ_CHECK(!profileHeader || written.mid(at + 18 + 16, 4) == "RGB ", "a colour profile written is an RGB one");
    }
    const int upright = PhotoMetadata::read(written).orientation();
    FUZZ_CHECK(upright == 0 || upright == 1, "the JPEG written stands as stored");
    return 0;
}
