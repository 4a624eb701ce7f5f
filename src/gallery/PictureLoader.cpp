#include "gallery/PictureLoader.h"

#include "platform/JpegSegments.h"
#include "platform/LumacetError.h"
#include "platform/MetadataBlocks.h"
#include "platform/PictureIO.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The sizes a BMP's info header can have. Qt's reader takes any other size for
// the old 12-byte header and reads a picture of a size the file never stated.
bool KnownBmpHeaderSize(const QByteArray& data)
{
    if (data.size() < 18)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + 14;
    const quint32 size = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    for (const quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (size == known)
            return true;
    return false;
}

quint32 LittleEndian(const uchar* p, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Whether the rows of an uncompressed BMP reach beyond the end of the file. Qt's
// reader leaves such rows as they were in memory, so the picture would change
// from one run to the next.
bool BmpRowsCutShort(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 headerSize = LittleEndian(p + 14, 4);
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = 0;
    if (headerSize == 12) {
        if (data.size() < 26)
            return true;
        width = LittleEndian(p + 18, 2);
        height = LittleEndian(p + 20, 2);
        bits = LittleEndian(p + 24, 2);
    } else {
        if (data.size() < 34)
            return true;
        width = qint32(LittleEndian(p + 18, 4));
        height = qint32(LittleEndian(p + 22, 4));
        bits = LittleEndian(p + 28, 2);
        compression = LittleEndian(p + 30, 4);
    }
    constexpr quint32 Rgb = 0, BitFields = 3, AlphaBitFields = 6;
    if (compression != Rgb && compression != BitFields && compression != AlphaBitFields)
        return false; // run-length data has no fixed size; the reader checks it as it goes
    const qint64 offset = LittleEndian(p + 10, 4);
    if (offset > data.size())
        return true;
    const qint64 stride = (std::abs(width) * bits + 31) / 32 * 4;
    // rows * stride > what follows the offset, without a product that could overflow
    return stride > 0 && std::abs(height) > (data.size() - offset) / stride;
}

QImage decodeBmp(const QByteArray& data, const QString& path, qint64 maxPixels)
{
    if (!KnownBmpHeaderSize(data))
        throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("it is not a readable BMP file")));
    if (BmpRowsCutShort(data))
        throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("the file is cut short")));
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "bmp");
    const QSize size = reader.size();
    if (!size.isValid())
        throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("it is not a readable BMP file")));
    if (qint64(size.width()) * size.height() > maxPixels)
        throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("the picture is too large")));
    QImage picture = reader.read();
    if (picture.isNull())
        throw LumacetError(PictureIO::cannotOpen(path, reader.errorString()));
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage decode(PictureFormat format, const QByteArray& data, const QString& path, const PictureIO::Limits& limits,
             bool* damaged)
{
    switch (format) {
    case PictureFormat::Jpeg: {
        PictureIO::Loaded loaded = PictureIO::decodeJpeg(data, path, limits);
        if (damaged)
            *damaged = loaded.damaged;
        return loaded.picture;
    }
    case PictureFormat::Png: return PictureIO::decodePng(data, path);
    case PictureFormat::Bmp: return decodeBmp(data, path, limits.maxPixels);
    case PictureFormat::Unknown: break;
    }
    throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("it is not a picture format the editor reads")));
}

// Enough of a file's beginning for its EXIF block and the header segments
// cameras put before the frame header.
constexpr qint64 HeadBytes = 256 * 1024;
// A stored thumbnail larger than this is no thumbnail; the picture is decoded instead.
constexpr qint64 EmbeddedThumbnailPixels = 1024 * 1024;

struct JpegHead {
    QSize size;      // from the frame header; empty when it was not reached
    QByteArray exif; // the first EXIF block's TIFF data
};

// Walks the header segments of a JPEG's beginning up to its frame header.
JpegHead ReadJpegHead(const QByteArray& data)
{
    JpegHead head;
    ForEachJpegSegment(data, [&head](const JpegSegment& segment) {
        const int marker = segment.marker;
        const auto* payload = reinterpret_cast<const uchar*>(segment.payload.data());
        const qsizetype size = segment.payload.size();
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (size >= 5)
                head.size = QSize(int(payload[3]) << 8 | payload[4], int(payload[1]) << 8 | payload[2]);
            return false;
        }
        if (marker == 0xE1 && head.exif.isEmpty() && size > 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            head.exif = QByteArray(reinterpret_cast<const char*>(payload) + 6, size - 6);
        return true;
    });
    return head;
}

PictureFormat formatOf(const QString& path, const QByteArray& head)
{
    const PictureFormat byContent = FormatFromContent(head);
    const PictureFormat byName = FormatFromExtension(path);
    // A mislabelled file is read by what it holds; content we do not know is left
    // to the extension's reader, which names the fault.
    return byName == PictureFormat::Unknown || (byContent != PictureFormat::Unknown && byContent != byName) ? byContent
                                                                                                            : byName;
}

// The first bytes of a file, up to count; none when it cannot be opened (the whole
// read then names the fault).
QByteArray headOf(const QString& path, qint64 count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// A JPEG is decoded as it is read from the file, so that its bytes are never held
// whole; the other formats are read first. head: the file's first bytes, which tell its format.
QImage readGalleryFile(const QString& path, const QByteArray& head, const PictureIO::Limits& limits, bool* damaged)
{
    if (damaged)
        *damaged = false;
    if (FormatFromContent(head) == PictureFormat::Jpeg) { // whatever the extension says
        PictureIO::Loaded loaded = PictureIO::loadJpeg(path, limits);
        if (damaged)
            *damaged = loaded.damaged;
        return loaded.picture;
    }
    return DecodeGalleryPicture(PictureIO::readPictureFile(path), path, limits, damaged);
}

} // namespace

PictureFormat FormatFromExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return PictureFormat::Unknown;
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"jfif")
        return PictureFormat::Jpeg;
    if (ext == u"png")
        return PictureFormat::Png;
    if (ext == u"bmp" || ext == u"dib")
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

PictureFormat FormatFromContent(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    if (head.startsWith("BM") && head.size() >= 14)
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

QImage LoadGalleryPicture(const QString& path, bool* damaged, QSize within)
{
    PictureIO::Limits limits;
    limits.fitWithin = within;
    return ReducedToFit(readGalleryFile(path, headOf(path, 16), limits, damaged), within);
}

QImage DecodeGalleryPicture(const QByteArray& data, const QString& path, const PictureIO::Limits& limits, bool* damaged)
{
    if (damaged)
        *damaged = false;
    return decode(formatOf(path, data.left(16)), data, path, limits, damaged);
}

QImage LoadGalleryThumbnail(const QString& path, int side)
{
    const QByteArray head = headOf(path, HeadBytes);
    if (FormatFromContent(head) == PictureFormat::Jpeg) {
        const QImage embedded = EmbeddedThumbnail(head, side);
        if (!embedded.isNull())
            return embedded;
    }
    PictureIO::Limits limits;
    limits.coverSide = side;
    return MakeThumbnail(readGalleryFile(path, head, limits, nullptr), side);
}

QImage EmbeddedThumbnail(const QByteArray& head, int side)
{
    const JpegHead jpeg = ReadJpegHead(head);
    const QSize whole = jpeg.size;
    if (whole.isEmpty() || jpeg.exif.isEmpty() || side <= 0)
        return QImage();
    metadata::PrepareExiv2();
    const QByteArray stored = metadata::ExifThumbnailJpeg(jpeg.exif);
    if (stored.isEmpty())
        return QImage();
    PictureIO::Limits limits;
    limits.maxPixels = EmbeddedThumbnailPixels;
    QImage thumbnail;
    try {
        const PictureIO::Loaded loaded = PictureIO::decodeJpeg(stored, QString(), limits);
        if (loaded.damaged)
            return QImage();
        thumbnail = loaded.picture;
    } catch (const LumacetError&) {
        return QImage();
    }
    // Another aspect is a thumbnail with bands, or of the picture before a crop.
    const qint64 W = whole.width(), H = whole.height();
    if (std::abs(thumbnail.width() * H - thumbnail.height() * W) > std::max(W, H))
        return QImage();
    const QSize cell = whole.width() <= side && whole.height() <= side
        ? whole
        : whole.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (thumbnail.width() < cell.width() || thumbnail.height() < cell.height())
        return QImage();
    return thumbnail.size() == cell ? thumbnail
                                    : thumbnail.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ReducedToFit(const QImage& picture, QSize bound)
{
    if (picture.isNull() || bound.isEmpty() || (picture.width() <= bound.width() && picture.height() <= bound.height()))
        return picture;
    // Smooth scaling down averages the area each pixel covers, with alpha weighted.
    const QSize size = picture.size().scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(picture.format());
}

QImage MakeThumbnail(const QImage& picture, int side)
{
    if (picture.isNull() || side <= 0)
        return QImage();
    if (picture.width() <= side && picture.height() <= side)
        return picture;
    return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage PictureLayerImage(const QImage& picture, TColor transparentColor)
{
    if (picture.isNull())
        return QImage();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const bool keyed = transparentColor != clNone;
    const QRgb key = colorToARGB(transparentColor) & 0x00FFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            // No blending later on: a pixel is left out or drawn opaque.
            row[x] = (qAlpha(p) == 0 || (keyed && (p & 0x00FFFFFFu) == key)) ? 0u : (p | 0xFF000000u);
        }
    }
    return out;
}
