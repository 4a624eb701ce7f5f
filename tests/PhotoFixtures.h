#pragma once
// Photographs with metadata for the tests, written with Exiv2 the way a camera
// or a photo program would, and an independent look at the segments of a JPEG.
#include "platform/PictureIO.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace photofix {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// Writes picture as a JPEG, then lets edit add metadata through Exiv2.
inline void writePhoto(const QString& path, const QImage& picture, const std::function<void(Exiv2::Image&)>& edit)
{
    PictureIO::saveJpeg(path, picture);
    if (!edit)
        return;
    const std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path.toStdString()).release());
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
}

inline std::unique_ptr<Exiv2::Image> readPhoto(const QString& path)
{
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path.toStdString()).release());
    image->readMetadata();
    return image;
}

// The text of an EXIF, XMP or IPTC entry; empty when the file lacks it.
template <class Data, class Key>
std::string valueOf(const Data& data, const char* key)
{
    const auto it = data.findKey(Key(key));
    return it == data.end() ? std::string() : it->toString();
}
inline std::string exifValue(Exiv2::Image& image, const char* key)
{
    return valueOf<Exiv2::ExifData, Exiv2::ExifKey>(image.exifData(), key);
}
inline std::string xmpValue(Exiv2::Image& image, const char* key)
{
    return valueOf<Exiv2::XmpData, Exiv2::XmpKey>(image.xmpData(), key);
}

// An RGB colour profile of the given size: header with its size, colour space
// and signature, then bytes that vary, so that a changed or reordered chunk shows.
inline QByteArray fakeProfile(int size)
{
    QByteArray p(size, '\0');
    for (int i = 0; i < size; ++i)
        p[i] = char((i * 131 + i / 251) & 0xFF);
    p[0] = char(size >> 24);
    p[1] = char(size >> 16);
    p[2] = char(size >> 8);
    p[3] = char(size);
    p.replace(16, 4, "RGB ");
    p.replace(36, 4, "acsp");
    return p;
}

inline void setProfile(Exiv2::Image& image, const QByteArray& profile)
{
    Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(profile.constData()), long(profile.size()));
    image.setIccProfile(buf, false);
}

inline void setThumbnail(Exiv2::Image& image, const QImage& thumbnail)
{
    const QByteArray jpeg = PictureIO::encodeJpeg(thumbnail);
    Exiv2::ExifThumb(image.exifData())
        .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
}

inline QImage thumbnailOf(Exiv2::Image& image)
{
    const Exiv2::DataBuf buf = Exiv2::ExifThumbC(image.exifData()).copy();
    return buf.size_ > 0 ? QImage::fromData(buf.pData_, int(buf.size_), "JPEG") : QImage();
}

struct Segment {
    int marker;
    QByteArray payload;
    bool operator==(const Segment&) const = default;
};

// The segments before the picture data, walked by their lengths. Fails the
// test when a length runs past the data or the walk never reaches the scan.
inline std::vector<Segment> segmentsOf(const QByteArray& jpeg)
{
    std::vector<Segment> out;
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(jpeg[i])); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        ADD_FAILURE() << "no start of image";
        return out;
    }
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byte(at) != 0xFF) {
            ADD_FAILURE() << "no marker at " << at;
            return out;
        }
        const int marker = byte(at + 1);
        if (marker == 0xDA) // start of scan: the picture data follows
            return out;
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size()) {
            ADD_FAILURE() << "segment " << std::hex << marker << " runs past the data";
            return out;
        }
        out.push_back({marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
    }
    ADD_FAILURE() << "no start of scan";
    return out;
}

inline std::vector<Segment> segmentsWith(const QByteArray& jpeg, int marker)
{
    std::vector<Segment> out;
    for (const Segment& s : segmentsOf(jpeg))
        if (s.marker == marker)
            out.push_back(s);
    return out;
}

// Puts a raw segment right after the start of image.
inline QByteArray withSegment(QByteArray jpeg, int marker, const QByteArray& payload)
{
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker));
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    segment.append(payload);
    return jpeg.insert(2, segment);
}

} // namespace photofix
