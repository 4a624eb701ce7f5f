#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Reading and writing the edited JPEG file, over libjpeg. Every failure is a
// LumacetError whose message names the file; bad data never crashes or exits.
namespace PictureIO {

// Far above any camera; a larger picture is refused before its memory is taken.
constexpr qint64 MaxPixels = 200'000'000;

struct Loaded {
    QImage picture;       // Format_RGB32, opaque
    bool damaged = false; // libjpeg had to patch over bad or missing data
};

// Grey, CMYK and progressive JPEGs all come back as colour pictures.
Loaded loadJpeg(const QString& path);

// 24-bit colour, quality 90, baseline, libjpeg's standard tables. Pictures in
// RGB32 or ARGB32 are encoded straight from their rows; other formats are
// converted first.
QByteArray encodeJpeg(const QImage& picture);

// Encodes, then replaces the file so that a failure leaves the old one whole.
void saveJpeg(const QString& path, const QImage& picture);

// The whole content of a picture file; a missing, empty or unreadable file, a
// folder or a device is a LumacetError naming the file.
QByteArray readPictureFile(const QString& path);
// "Cannot open the picture "path": reason."
QString cannotOpen(const QString& path, const QString& reason);

// PNG over libpng, from a file's content (path names it in messages). A picture
// with transparency comes back as Format_ARGB32 (straight alpha), any other as
// Format_RGB32. Damaged data and pictures above MaxPixels are LumacetErrors.
QImage decodePng(const QByteArray& data, const QString& path);

} // namespace PictureIO
