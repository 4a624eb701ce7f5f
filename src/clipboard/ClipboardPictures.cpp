#include "clipboard/ClipboardPictures.h"

#include "gallery/PictureLoader.h"
#include "platform/PictureIO.h"

#include <QMimeData>
#include <QStringList>

namespace {

// Encoded pictures in the order they are taken: PNG keeps every pixel.
const char* const EncodedTypes[] = {"image/png", "image/jpeg", "image/bmp"};

// How the pasted picture is named when it cannot be read.
const QString PastedName = QStringLiteral("the picture on the clipboard");

} // namespace

QImage PictureAsSaved(const QImage& composed)
{
    if (composed.isNull())
        return QImage();
    return PictureIO::decodeJpeg(PictureIO::encodeJpeg(composed), PastedName).picture;
}

bool OffersPicture(const QMimeData* data)
{
    if (!data)
        return false;
    for (const char* type : EncodedTypes)
        if (data->hasFormat(QLatin1String(type)))
            return true;
    return data->hasImage();
}

QImage PictureOffered(const QMimeData& data, QSize within)
{
    for (const char* type : EncodedTypes) {
        const QString name = QLatin1String(type);
        if (!data.hasFormat(name))
            continue;
        const QByteArray bytes = data.data(name);
        if (bytes.isEmpty())
            continue;
        PictureIO::Limits limits;
        limits.fitWithin = within;
        // Read by its content: the type offered only says which bytes to ask for.
        return ReducedToFit(DecodeGalleryPicture(bytes, PastedName, limits), within);
    }
    if (!data.hasImage())
        return QImage();
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return QImage();
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return ReducedToFit(image.convertToFormat(format), within);
}
