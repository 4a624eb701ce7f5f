// The EXIF block of a saved picture. Exiv2 parses and writes the TIFF data; what
// it does quietly when a block outgrows its segment (it leaves out the largest
// entries) is checked here, so a tag the file had is never lost on the way.
#include "platform/MetadataBlocks.h"

#include "platform/PhotoMetadata.h"

#include <string>

namespace metadata {

namespace {

const Exiv2::byte* bytesOf(const QByteArray& data) { return reinterpret_cast<const Exiv2::byte*>(data.constData()); }

void dropThumbnail(Exiv2::ExifData& exif)
{
    for (auto it = exif.begin(); it != exif.end();)
        it = it->groupName() == "Thumbnail" ? exif.erase(it) : std::next(it);
}

void setIfPresent(Exiv2::ExifData& exif, const char* key, uint32_t value)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end())
        it->setValue(std::to_string(value));
}

// Entries Exiv2 may leave out of a block too large for its segment: large values
// and those with data beside them (the thumbnail, maker-note previews).
bool mayBeLeftOut(const Exiv2::Exifdatum& e) { return e.size() > 4096 || e.sizeDataArea() > 0; }

// The block encoded, when it fits one segment with every entry it was given.
std::optional<QByteArray> encodedWhole(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    if (blob.empty() || qsizetype(sizeof ExifName) + qsizetype(blob.size()) > MaxPayload)
        return std::nullopt;
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(written, blob.data(), uint32_t(blob.size()));
    for (const Exiv2::Exifdatum& e : exif)
        if (mayBeLeftOut(e) && written.findKey(Exiv2::ExifKey(e.key())) == written.end())
            return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// Every entry that carries a picture: those with data beside them (the offsets of
// embedded previews) and any value with a JPEG in it (maker notes Exiv2 does not
// know keep their previews inside).
void dropPictures(Exiv2::ExifData& exif)
{
    static const std::string jpegStart("\xFF\xD8\xFF", 3);
    for (auto it = exif.begin(); it != exif.end();) {
        bool picture = it->sizeDataArea() > 0;
        if (!picture && size_t(it->size()) >= jpegStart.size()) {
            std::string bytes(it->size(), '\0');
            it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
            picture = bytes.find(jpegStart) != std::string::npos;
        }
        it = picture ? exif.erase(it) : std::next(it);
    }
}

} // namespace

int ExifOrientation(const QByteArray& tiff)
{
    if (tiff.isEmpty())
        return 0;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, bytesOf(tiff), uint32_t(tiff.size()));
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == exif.end() || it->count() < 1)
            return 0;
        switch (it->typeId()) {
        case Exiv2::unsignedShort:
        case Exiv2::unsignedLong:
        case Exiv2::signedShort:
        case Exiv2::signedLong:
            break;
        default: // text or fractions are no orientation
            return 0;
        }
        const long value = it->toLong(0);
        return value >= 1 && value <= 8 ? int(value) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

QByteArray ExifThumbnailJpeg(const QByteArray& tiff)
{
    if (tiff.isEmpty())
        return {};
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, bytesOf(tiff), uint32_t(tiff.size()));
        const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(exif).copy();
        if (thumbnail.size_ <= 0)
            return {};
        return QByteArray(reinterpret_cast<const char*>(thumbnail.pData_), qsizetype(thumbnail.size_));
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<QByteArray> UpdatedExif(const QByteArray& tiff, const QImage& picture, bool withoutPreviews)
{
    try {
        Exiv2::ExifData read;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(read, bytesOf(tiff), uint32_t(tiff.size()));
        if (read.empty())
            return std::nullopt;
        const bool hadThumbnail = Exiv2::ExifThumbC(read).copy().size_ > 0;
        dropThumbnail(read); // never kept: it shows the picture as it was opened
        if (withoutPreviews)
            dropPictures(read);

        // The tags the file had, those that describe the pixels updated in place.
        Exiv2::ExifData kept = read;
        setIfPresent(kept, "Exif.Image.Orientation", 1);
        setIfPresent(kept, "Exif.Photo.PixelXDimension", uint32_t(picture.width()));
        setIfPresent(kept, "Exif.Photo.PixelYDimension", uint32_t(picture.height()));
        setIfPresent(kept, "Exif.Image.ImageWidth", uint32_t(picture.width()));
        setIfPresent(kept, "Exif.Image.ImageLength", uint32_t(picture.height()));
        // And with what every saved photo should state.
        Exiv2::ExifData full = kept;
        full["Exif.Image.Orientation"] = uint16_t(1);
        full["Exif.Photo.PixelXDimension"] = uint32_t(picture.width());
        full["Exif.Photo.PixelYDimension"] = uint32_t(picture.height());

        if (hadThumbnail) {
            Exiv2::ExifData with = full;
            const QByteArray thumbnail = ExifThumbnailOf(picture);
            // Its directory must state a resolution; 72 per inch is the usual nominal one.
            Exiv2::ExifThumb(with).setJpegThumbnail(bytesOf(thumbnail), long(thumbnail.size()), Exiv2::URational(72, 1),
                                                    Exiv2::URational(72, 1), 2);
            if (std::optional<QByteArray> block = encodedWhole(with, order))
                return block;
        }
        if (std::optional<QByteArray> block = encodedWhole(full, order))
            return block;
        return encodedWhole(kept, order);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace metadata
