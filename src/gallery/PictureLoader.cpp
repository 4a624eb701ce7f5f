#include "gallery/PictureLoader.h"

#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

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

QImage decodeBmp(const QByteArray& data, const QString& path, qint64 maxPixels)
{
    if (!KnownBmpHeaderSize(data))
        throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("it is not a readable BMP file")));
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

QImage decode(PictureFormat format, const QByteArray& data, const QString& path, const PictureIO::Limits& limits)
{
    switch (format) {
    case PictureFormat::Jpeg: return PictureIO::decodeJpeg(data, path, limits).picture;
    case PictureFormat::Png: return PictureIO::decodePng(data, path);
    case PictureFormat::Bmp: return decodeBmp(data, path, limits.maxPixels);
    case PictureFormat::Unknown: break;
    }
    throw LumacetError(PictureIO::cannotOpen(path, QStringLiteral("it is not a picture format the editor reads")));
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

QImage LoadGalleryPicture(const QString& path) { return DecodeGalleryPicture(PictureIO::readPictureFile(path), path); }

QImage DecodeGalleryPicture(const QByteArray& data, const QString& path, const PictureIO::Limits& limits)
{
    const PictureFormat byContent = FormatFromContent(data.left(16));
    PictureFormat format = FormatFromExtension(path);
    // A mislabelled file is read by what it holds; content we do not know is left
    // to the extension's reader, which names the fault.
    if (format == PictureFormat::Unknown || (byContent != PictureFormat::Unknown && byContent != format))
        format = byContent;
    return decode(format, data, path, limits);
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
