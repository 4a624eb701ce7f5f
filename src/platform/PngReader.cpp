// PNG reading over libpng's simplified interface: it reports every error by its
// return value and message, so no jump crosses our frames.
#include "platform/PictureIO.h"
#include "platform/PictureMemory.h"

#include "platform/LumacetError.h"

#include <png.h>

#include <new>

namespace {

// Frees libpng's reading state on every path.
struct PngGuard {
    png_image& image;
    ~PngGuard() { png_image_free(&image); }
};

QString reasonOf(const png_image& image)
{
    const QString message = QString::fromLocal8Bit(image.message).trimmed();
    return message.isEmpty() ? QStringLiteral("it is not a readable PNG file") : message;
}

} // namespace

QImage PictureIO::decodePng(const QByteArray& data, const QString& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngGuard guard{image};
    if (!png_image_begin_read_from_memory(&image, data.constData(), size_t(data.size())))
        throw LumacetError(cannotOpen(path, reasonOf(image)));

    const qint64 width = image.width, height = image.height;
    // QImage addresses rows with int byte counts: 4 bytes a pixel must fit.
    if (width <= 0 || height <= 0 || width * height > MaxPixels || width > 65500 || height > 65500)
        throw LumacetError(cannotOpen(path, QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 "
                                                            "megapixels and 65500 pixels a side can be opened)")
                                                .arg(width)
                                                .arg(height)
                                                .arg(MaxPixels / 1'000'000)));
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Byte order of QImage::Format_ARGB32 rows in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    image.format = PNG_FORMAT_BGRA;
#else
    image.format = PNG_FORMAT_ARGB;
#endif

    QImage picture;
    try {
        picture = NewPicture(int(width), int(height), QImage::Format_ARGB32);
    } catch (const std::bad_alloc&) {
        throw LumacetError(cannotOpen(path, QStringLiteral("there is not enough memory")));
    }
    // The row stride counts components, which are bytes for 8-bit output.
    if (!png_image_finish_read(&image, nullptr, picture.bits(), picture.bytesPerLine(), nullptr))
        throw LumacetError(cannotOpen(path, reasonOf(image)));
    if (!alpha)
        picture.reinterpretAsFormat(QImage::Format_RGB32); // every alpha byte is 0xFF already
    return picture;
}
