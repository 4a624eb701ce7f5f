// What the clipboard offers, read as a picture: encoded pictures checked before
// they are decoded, reduced to the edited picture's size, the rest refused.
#include "TestPictures.h"
#include "clipboard/ClipboardPictures.h"
#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <QBuffer>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

#include <zlib.h>

namespace {

// Encodes the picture in memory with Qt's writer for the named format, so each case offers the
// bytes another program would put on the clipboard.
QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A PNG whose header states width x height, with no pixel data worth the name:
// what a hostile or broken program could offer.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Lays out one PNG chunk as the format stores it: a four-byte big-endian length of the data
    // alone, the four-letter type, the data, then a CRC-32 computed over type and data together. A
    // reader that checks CRCs therefore accepts each chunk, and only the stated size is left to
    // refuse.
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray c(4, '\0');
        qToBigEndian(quint32(data.size()), c.data());
        QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
        return c + body + crc;
    };
    // IHDR holds 13 bytes: width and height big-endian in the first eight, then bit depth and
    // colour type; the last three stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8; // bits
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8))
        + chunk("IEND", QByteArray());
}

} // namespace

TEST(ClipboardPictures, WhatIsOfferedIsReadAndReducedToTheEditedPicture)
{
    const QImage picture = testpics::gradient(300, 200);
    // Left half fully transparent, right half opaque green; at 40 x 20 it lies well inside 640 x
    // 480, so it comes back unreduced and must keep its alpha as ARGB32.
    QImage translucent(40, 20, QImage::Format_ARGB32);
    translucent.fill(0x00000000);
    for (int x = 20; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            translucent.setPixel(x, y, 0xFF00FF00);
    // Each case fills a QMimeData through offer and reads it back within the bound. Reductions
    // keep the aspect: 300 x 200 within 150 x 150 is limited by width and gives 150 x 100, and
    // within 100 x 100 gives 100 x 66 with the height rounded down.
    const struct {
        const char* name;
        std::function<void(QMimeData&)> offer;
        QSize within, size;
        QImage::Format format;
    } cases[] = {
        {"PNG bytes", [&](QMimeData& d) { d.setData("image/png", encoded(picture, "PNG")); }, {640, 480}, {300, 200},
         QImage::Format_RGB32},
        {"PNG bytes reduced", [&](QMimeData& d) { d.setData("image/png", encoded(picture, "PNG")); }, {150, 150},
         {150, 100}, QImage::Format_RGB32},
        {"JPEG bytes reduced as they decode", [&](QMimeData& d) { d.setData("image/jpeg", PictureIO::encodeJpeg(picture)); },
         {150, 100}, {150, 100}, QImage::Format_RGB32},
        {"BMP bytes", [&](QMimeData& d) { d.setData("image/bmp", encoded(picture, "BMP")); }, {640, 480}, {300, 200},
         QImage::Format_RGB32},
        {"a picture only", [&](QMimeData& d) { d.setImageData(picture); }, {100, 100}, {100, 66}, QImage::Format_RGB32},
        {"transparency kept", [&](QMimeData& d) { d.setData("image/png", encoded(translucent, "PNG")); }, {640, 480},
         {40, 20}, QImage::Format_ARGB32},
        {"PNG preferred to the picture", [&](QMimeData& d) {
             // Image data and PNG bytes are both offered; the read must give the 300 x 200 PNG,
             // not this 10 x 10 red picture.
             d.setImageData(testpics::filled(10, 10, 0xFFFF0000));
             d.setData("image/png", encoded(picture, "PNG"));
         }, {640, 480}, {300, 200}, QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.offer(data);
        EXPECT_TRUE(OffersPicture(&data));
        const QImage read = PictureOffered(data, c.within);
        ASSERT_EQ(read.size(), c.size);
        EXPECT_EQ(read.format(), c.format);
        // Pixels are compared only for unreduced reads, since a reduction cannot match the
        // original pixel for pixel.
        if (read.size() == picture.size()) {
            EXPECT_TRUE(testpics::samePixels(read, picture));
        }
    }
}

TEST(ClipboardPictures, NothingToPasteOrNothingReadableIsSaid)
{
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(OffersPicture(&text));
    EXPECT_FALSE(OffersPicture(nullptr));
    // Text alone gives a null image without throwing, while bytes that claim a picture and fail to
    // decode throw.
    EXPECT_TRUE(PictureOffered(text, QSize(100, 100)).isNull());

    QMimeData broken;
    broken.setData("image/png", QByteArray("\x89PNG\r\n\x1A\nnothing more", 20));
    EXPECT_THROW(PictureOffered(broken, QSize(100, 100)), LumacetError);

    // A picture of 20000 x 20000 pixels is refused by its header, before any pixel
    // is allocated, so the window never waits on it.
    QMimeData huge;
    huge.setData("image/png", pngClaiming(20000, 20000));
    try {
        // Must throw a LumacetError whose message names the clipboard; reaching the next line
        // means the picture was read.
        PictureOffered(huge, QSize(640, 480));
        ADD_FAILURE() << "a 400-megapixel picture was read";
    } catch (const LumacetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("clipboard"))) << qPrintable(e.message());
    }
}
