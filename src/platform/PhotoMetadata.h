#pragma once
#include "platform/PictureIO.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>
#include <vector>

// What a photograph carries besides its pixels and must keep through an edit:
// EXIF (camera, date, location, orientation, thumbnail), XMP, IPTC, the colour
// profile, comments and the print resolution of its JFIF header. Read from the bytes of the opened file; written into the
// bytes of every JPEG the document saves, updated for the picture saved.
//
// Metadata that cannot be read is left out and never stops a picture from
// loading or saving. Every segment written fits its JPEG segment: a block that
// cannot be made to fit is left out rather than written invalid.
class PhotoMetadata {
public:
    // Collects the metadata segments that come before the picture data.
    static PhotoMetadata read(const QByteArray& jpeg);
    // The same from the segments a load collected (PictureIO::Loaded).
    static PhotoMetadata fromSegments(const std::vector<PictureIO::HeaderSegment>& segments);

    // The EXIF orientation, 1 to 8; 0 when the file has none that is valid
    // (the picture then stands as stored).
    int orientation() const { return m_orientation; }

    // The print resolution of the JFIF header: units 0 (none, only the pixels'
    // aspect), 1 (per inch) or 2 (per centimetre). Absent when the file has none
    // or only the encoder's default of 1:1 without units.
    struct Density {
        int units = 0, x = 1, y = 1;
        bool operator==(const Density&) const = default;
    };
    const std::optional<Density>& density() const { return m_density; }

    bool isEmpty() const;

    // At least the bytes that writeInto adds, for the encoder to reserve.
    qsizetype room() const;

    // The encoded JPEG with the metadata put in after its own header segments.
    // EXIF: Orientation 1, pixel dimensions of picture, and a thumbnail made from
    // picture where the original had one (none when it does not fit). XMP: the
    // orientation and size fields it has, updated likewise, going on in extended
    // XMP when it no longer fits one segment. The JFIF header: the density read.
    // The colour profile (when it is an RGB one), IPTC (without Photoshop's
    // preview) and comments: every segment byte for byte as read.
    QByteArray writeInto(QByteArray jpeg, const QImage& picture) const;

    // From now on every save leaves out every picture of the opened one that the
    // metadata carries beyond the EXIF thumbnail (which is made from the saved
    // picture): embedded previews and XMP thumbnails. Once part of the picture is
    // hidden, no copy of what was there may go into the file.
    void leaveOutPreviews() { m_withoutPreviews = true; }

    bool operator==(const PhotoMetadata&) const = default;

private:
    QByteArray m_exif;                 // TIFF data after the "Exif" name
    QByteArray m_xmp;                  // the XMP packet
    QList<QByteArray> m_xmpExtensions; // extended XMP segments, whole
    QList<QByteArray> m_profile;       // ICC_PROFILE segments of an RGB profile, whole, in file order
    QList<QByteArray> m_iptc;          // Photoshop (IPTC) segments, whole, without the preview
    QList<QByteArray> m_comments;      // COM segments
    std::optional<Density> m_density;  // of the JFIF header
    int m_orientation = 0;
    bool m_withoutPreviews = false;
};

// A JPEG thumbnail of picture that fits in 160 x 120 pixels, for the EXIF block.
QByteArray ExifThumbnailOf(const QImage& picture);
