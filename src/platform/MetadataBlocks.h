#pragma once
// The blocks of photo metadata that describe the pixels and so change when a
// picture is saved: EXIF, XMP and the Photoshop resources. Each function is
// given the block as read and gives what the saved file should carry; none of
// them ever gives more than a JPEG segment holds. The Exiv2 functions expect
// PrepareExiv2 to have run.
#include <QByteArray>
#include <QImage>
#include <QList>

#include <exiv2/exiv2.hpp>

#include <optional>

namespace metadata {

// Largest payload of one JPEG segment: its 16-bit length counts itself too.
constexpr qsizetype MaxPayload = 65533;

constexpr char ExifName[] = "Exif\0";                                    // and a pad NUL
constexpr char XmpName[] = "http://ns.adobe.com/xap/1.0/";               // with its NUL
constexpr char XmpExtensionName[] = "http://ns.adobe.com/xmp/extension/"; // with its NUL
constexpr char PhotoshopName[] = "Photoshop 3.0";                        // with its NUL

// Mutes Exiv2's messages and registers the XMP names we write; once per process.
void PrepareExiv2();

// ---- EXIF (ExifBlock.cpp) ------------------------------------------------------

// The EXIF orientation in a TIFF block, 1 to 8; 0 when there is none that is valid.
int ExifOrientation(const QByteArray& tiff);

// The TIFF block for the saved picture: Orientation 1, its pixel size and a
// thumbnail of it (where the original had one). When that does not fit one
// segment, the thumbnail and then the added tags are left out, never a tag the
// file had. Nothing when the block cannot be read or kept whole (an EXIF with the
// old orientation would turn the picture again).
// withoutPreviews also leaves out every other picture the block carries (maker
// notes' previews, further directories' pictures, any value holding a JPEG).
std::optional<QByteArray> UpdatedExif(const QByteArray& tiff, const QImage& picture, bool withoutPreviews = false);

// The JPEG thumbnail a TIFF block carries; empty when it has none or cannot be read.
QByteArray ExifThumbnailJpeg(const QByteArray& tiff);

// ---- XMP (XmpBlock.cpp) ----------------------------------------------------------

struct XmpSegments {
    QByteArray packet;            // the main packet, after its name
    QList<QByteArray> extensions; // extended XMP segments, whole with their name
};

// The extended XMP whose GUID is guid, put together from its segments; empty
// when a part is missing, overlaps or disagrees about the length.
QByteArray JoinedExtendedXmp(const QList<QByteArray>& segments, const QByteArray& guid);

// xmp written to fit its segments: with the toolkit's usual padding, else with
// none, else with the largest properties moved into extended XMP (merged with
// the extended XMP the main packet named, whose old segments then go). The
// extensions given are kept as they are whenever the main packet fits alone.
std::optional<XmpSegments> FittedXmp(const Exiv2::XmpData& xmp, const QList<QByteArray>& extensions);

// xmp with the extended XMP it names folded in and its thumbnails (xmp:Thumbnails,
// pictures of the picture as it was opened) left out; extended segments that
// cannot be read go with them.
Exiv2::XmpData XmpWithoutPreviews(Exiv2::XmpData xmp, const QList<QByteArray>& extensions);

// ---- Photoshop resources (PhotoshopBlock.cpp) --------------------------------------

// The Photoshop segments (whole, with their name) without the preview pictures
// they hold (resources 1033 and 1036), which show the picture as it was opened.
// As read when they hold none or cannot be read.
QList<QByteArray> WithoutPhotoshopPreviews(const QList<QByteArray>& segments);

} // namespace metadata
