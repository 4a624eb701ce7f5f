#pragma once
// Reading a gallery picture: the format comes from the file's extension and, when
// that does not tell, from the file's first bytes.
#include "objects/ImageClasses.h"
#include "platform/PictureIO.h"

#include <QByteArray>
#include <QImage>
#include <QString>

enum class PictureFormat { Unknown, Jpeg, Png, Bmp };

// By the extension, in any case: .jpg .jpeg .jpe .jfif, .png, .bmp .dib.
PictureFormat FormatFromExtension(const QString& fileName);
// By the signature at the start of the content.
PictureFormat FormatFromContent(const QByteArray& head);

// The picture of a gallery file: Format_RGB32, or Format_ARGB32 (straight alpha)
// when it has transparency. A file that cannot be read or decoded is a
// LumacetError whose message names the file. A file whose extension promises one
// format while its content is another is read by its content.
// damaged, when given, tells whether parts of the picture could not be read (a JPEG
// cut short or with bad data loads with what could be read). A picture larger than
// within (when that is not empty) is reduced to fit it, keeping its aspect: a JPEG
// as libjpeg decodes it reduced, the rest by ReducedToFit.
QImage LoadGalleryPicture(const QString& path, bool* damaged = nullptr, QSize within = {});
// The same from the bytes of a file already read; path names it in messages. A
// JPEG is decoded within limits.
QImage DecodeGalleryPicture(const QByteArray& data, const QString& path, const PictureIO::Limits& limits = {},
                            bool* damaged = nullptr);

// The thumbnail of a gallery file: a JPEG shows the thumbnail its camera stored
// when that will do (EmbeddedThumbnail), else it is decoded only as large as the
// thumbnail needs.
QImage LoadGalleryThumbnail(const QString& path, int side);

// The thumbnail stored in a JPEG's EXIF block, fitted as MakeThumbnail fits the
// picture, when it shows the whole picture (its aspect within a pixel) at least
// that large; head is the file's beginning up to its frame header. Null when
// there is none that will do.
QImage EmbeddedThumbnail(const QByteArray& head, int side);

// picture when it fits within bound (or bound is empty); else reduced to the
// largest size that fits, keeping its aspect, each pixel the average of the area
// it covers (transparency weighted). Keeps the format.
QImage ReducedToFit(const QImage& picture, QSize bound);

// A thumbnail that fits side x side, keeping the aspect; small pictures are not
// enlarged. Reduced with a linear filter.
QImage MakeThumbnail(const QImage& picture, int side);

// The image a picture object's layer shows: the picture with every pixel of exactly
// the transparent colour, and every fully transparent pixel, left out (alpha 0);
// every other pixel opaque. Format_ARGB32.
QImage PictureLayerImage(const QImage& picture, TColor transparentColor);
