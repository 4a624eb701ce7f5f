#pragma once
// Camera-like metadata written into a benchmark's JPEG file with Exiv2, so that
// loads and saves meet segments of the kinds and sizes photographs carry.
#include "platform/PhotoMetadata.h"

#include <exiv2/exiv2.hpp>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// EXIF (make, orientation, date, a thumbnail of photo), an XMP label, an IPTC
// keyword, a colour profile of profileBytes and a comment; more adds what a
// benchmark needs besides before everything is written.
inline void AddCameraMetadata(const QString& path, const QImage& photo, uint16_t orientation, int profileBytes,
                              const std::function<void(Exiv2::Image&)>& more = {})
{
    const std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path.toStdString()).release());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = std::string("Lumacet Bench Camera");
    exif["Exif.Image.Orientation"] = orientation;
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:17 10:20:30");
    const QByteArray thumbnail = ExifThumbnailOf(photo);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()),
                                            long(thumbnail.size()));
    image->xmpData()["Xmp.xmp.Label"] = "Harbour";
    image->iptcData()["Iptc.Application2.Keywords"] = "pier";
    QByteArray profile(profileBytes, '\0');
    for (int i = 0; i < profile.size(); ++i)
        profile[i] = char(i * 131);
    profile.replace(16, 4, "RGB "); // only a profile of the saved colours is kept
    Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(profile.constData()), long(profile.size()));
    image->setIccProfile(buf, false);
    image->setComment("Taken from the pier");
    if (more)
        more(*image);
    image->writeMetadata();
}
