// The gallery's picture loader, from bytes: PNG, BMP and JPEG by their content.
// A picture that loads has the size its header states, is RGB32 or ARGB32 and
// stays within the pixel limit; anything else is a LumacetError naming the file.
// (The JPEG target checks JPEG headers against libjpeg's own reading.) A thumbnail
// stored in the file's EXIF block, when one is shown, fits its cell.
#include "FuzzCheck.h"

#include "gallery/PictureLoader.h"
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The JPEG limits scaled down as in the JPEG target, so that inputs run in milliseconds.
PictureIO::Limits fuzzLimits()
{
    PictureIO::Limits limits;
    limits.maxPixels = 4'000'000;
    limits.maxBytes = limits.maxPixels * PictureIO::MaxDecodeBytes / PictureIO::MaxPixels;
    limits.maxWarnings = 1000;
    return limits;
}

quint32 bigEndian(const uint8_t* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
quint32 littleEndian(const uint8_t* p) { return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]; }

// The size a PNG's or BMP's header states, read apart from the decoders.
std::optional<QSize> headerSize(const uint8_t* data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 16)));
    switch (FormatFromContent(head)) {
    case PictureFormat::Png: // signature, then IHDR: length, name, width, height
        if (size < 24)
            return std::nullopt;
        return QSize(int(bigEndian(data + 16)), int(bigEndian(data + 20)));
    case PictureFormat::Bmp: { // file header, then the info header's size
        if (size < 26)
            return std::nullopt;
        if (littleEndian(data + 14) == 12) // OS/2 core header: 16-bit sizes
            return QSize(data[18] | data[19] << 8, data[20] | data[21] << 8);
        const auto height = qint32(littleEndian(data + 22)); // negative: rows stored top down
        return QSize(int(littleEndian(data + 18)), height < 0 ? -qint64(height) : height);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const PictureIO::Limits limits = fuzzLimits();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzzed.picture");
    for (const int side : {8, 100}) {
        const QImage stored = EmbeddedThumbnail(bytes, side);
        FUZZ_CHECK(stored.isNull() || (stored.width() <= side && stored.height() <= side),
                   "a stored thumbnail is fitted to its cell");
    }
    QImage picture;
    try {
        picture = DecodeGalleryPicture(bytes, name, limits);
    } catch (const LumacetError& e) {
        FUZZ_CHECK(e.message().contains(name), "a refusal names the file");
        return 0;
    }
    FUZZ_CHECK(!picture.isNull(), "a picture that loads is not empty");
    FUZZ_CHECK(picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32,
               "the picture is RGB32 or ARGB32");
    const bool png = FormatFromContent(bytes.left(16)) == PictureFormat::Png;
    FUZZ_CHECK(qint64(picture.width()) * picture.height() <= (png ? PictureIO::MaxPixels : limits.maxPixels),
               "the picture is within the pixel limit");
    if (const std::optional<QSize> stated = headerSize(data, size))
        FUZZ_CHECK(picture.size() == *stated, "the picture has its header's size");
    return 0;
}
