// Metadata segments are collected with libjpeg's own marker reader and copied
// whole where they need no change (colour profile, IPTC, comments), so they stay
// byte for byte what the camera or the last program wrote. EXIF and XMP, which
// describe the pixels, are parsed and rewritten with Exiv2 (MetadataBlocks.h).
#include "platform/PhotoMetadata.h"

#include "platform/MetadataBlocks.h"
#include "platform/PictureIO.h"

#include <exiv2/exiv2.hpp>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <jpeglib.h>

using namespace metadata;

namespace {

constexpr char ProfileName[] = "ICC_PROFILE"; // with its NUL

// Whether data starts with the name, its terminating NUL included.
template <size_t N>
bool startsWithName(const QByteArray& data, const char (&name)[N])
{
    return data.size() >= qsizetype(N) && std::memcmp(data.constData(), name, N) == 0;
}

// ---- Reading the segments with libjpeg ---------------------------------------

struct MarkerErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onMarkerError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<MarkerErrors*>(cinfo->err)->jump, 1);
}
void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

struct MarkerReader {
    jpeg_decompress_struct cinfo;
    MarkerErrors err;
};

// Reads the header, keeping the segments that carry metadata. Only whole
// segments are linked into cinfo.marker_list, so what it holds is usable even
// when the header turns out to be damaged further on.
void readMarkers(MarkerReader* r, const unsigned char* data, unsigned long size)
{
    r->cinfo.err = jpeg_std_error(&r->err.pub);
    r->err.pub.error_exit = onMarkerError;
    r->err.pub.emit_message = ignoreMessage;
    r->err.pub.output_message = ignoreOutput;
    if (setjmp(r->err.jump))
        return;
    jpeg_create_decompress(&r->cinfo);
    jpeg_mem_src(&r->cinfo, data, size);
    for (int marker : PictureIO::MetadataMarkers)
        jpeg_save_markers(&r->cinfo, marker, PictureIO::MetadataSegmentLimit);
    jpeg_read_header(&r->cinfo, TRUE);
}

class MarkerReaderGuard {
public:
    MarkerReaderGuard() = default;
    MarkerReaderGuard(const MarkerReaderGuard&) = delete;
    MarkerReaderGuard& operator=(const MarkerReaderGuard&) = delete;
    ~MarkerReaderGuard() { jpeg_destroy_decompress(&m_reader.cinfo); } // safe on a zeroed struct
    MarkerReader* get() { return &m_reader; }

private:
    MarkerReader m_reader{};
};

// A colour profile describes the pixels in its own colour space. The saved
// picture is RGB whatever was read, so only an RGB profile still describes it;
// a grey or CMYK one would make colour-managed programs refuse the file.
bool isRgbProfile(const QList<QByteArray>& chunks)
{
    constexpr qsizetype Data = qsizetype(sizeof ProfileName) + 2; // name, chunk number, chunk count
    bool rgb = false;
    for (const QByteArray& c : chunks)
        if (c.size() > Data && c[Data - 2] == 1) { // the first chunk holds the profile's header
            if (c.size() < Data + 20 || c.mid(Data + 16, 4) != "RGB ")
                return false;
            rgb = true;
        }
    return rgb;
}

std::optional<PhotoMetadata::Density> densityOf(const QByteArray& jfif)
{
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(jfif[i])); };
    if (jfif.size() < 12)
        return std::nullopt;
    const PhotoMetadata::Density d{byte(7), byte(8) << 8 | byte(9), byte(10) << 8 | byte(11)};
    if (d.units > 2 || d.x == 0 || d.y == 0 || d == PhotoMetadata::Density{})
        return std::nullopt;
    return d;
}

// Offsets in a JPEG from our encoder, whose JFIF segment follows the start of image.
constexpr qsizetype JfifUnitsAt = 2 + 4 + 7; // marker, length, "JFIF", NUL, version
constexpr char JfifName[] = "JFIF";          // with its NUL

void writeDensity(QByteArray& jpeg, const PhotoMetadata::Density& d)
{
    if (jpeg.size() < JfifUnitsAt + 5 || jpeg.mid(2, 2) != "\xFF\xE0" || jpeg.mid(6, 5) != QByteArray(JfifName, 5))
        return;
    char* at = jpeg.data() + JfifUnitsAt;
    at[0] = char(d.units);
    at[1] = char(d.x >> 8);
    at[2] = char(d.x & 0xFF);
    at[3] = char(d.y >> 8);
    at[4] = char(d.y & 0xFF);
}

// The XMP packet for the saved picture: as read when it has no orientation or
// size fields, rewritten when it has; nothing when it cannot be read.
std::optional<XmpSegments> updatedXmp(const QByteArray& packet, const QList<QByteArray>& extensions,
                                      const QImage& picture, bool withoutPreviews)
{
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0)
            return std::nullopt;
        bool changed = false;
        if (withoutPreviews) {
            xmp = XmpWithoutPreviews(std::move(xmp), extensions);
            changed = true;
        }
        const auto set = [&](const char* key, long value) {
            const auto it = xmp.findKey(Exiv2::XmpKey(key));
            if (it != xmp.end()) {
                it->setValue(std::to_string(value));
                changed = true;
            }
        };
        set("Xmp.tiff.Orientation", 1);
        set("Xmp.tiff.ImageWidth", picture.width());
        set("Xmp.tiff.ImageLength", picture.height());
        set("Xmp.exif.PixelXDimension", picture.width());
        set("Xmp.exif.PixelYDimension", picture.height());
        if (!changed)
            return XmpSegments{packet, extensions};
        return FittedXmp(xmp, withoutPreviews ? QList<QByteArray>() : extensions);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- Writing -------------------------------------------------------------------

void appendSegment(QByteArray& out, int marker, const QByteArray& name, const QByteArray& data)
{
    const qsizetype length = name.size() + data.size() + 2;
    if (length > MaxPayload + 2) // never write a segment that a reader would misread
        return;
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(name);
    out.append(data);
}

// Where the metadata goes in a JPEG from our encoder: after the start of image
// and the JFIF segment; 0 when the data does not start like a JPEG.
qsizetype insertionPoint(const QByteArray& jpeg)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return 0;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) == JPEG_APP0) {
        const qsizetype next = at + 2 + ((qsizetype(byte(at + 2)) << 8) | byte(at + 3));
        if (next > jpeg.size())
            break;
        at = next;
    }
    return at;
}

} // namespace

void metadata::PrepareExiv2()
{
    static const bool ready = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); // a damaged block is ours to handle, not to print
        Exiv2::XmpParser::initialize();
        // Named by the main packet when XMP goes on in extended XMP.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
        return true;
    }();
    (void)ready;
}

PhotoMetadata PhotoMetadata::read(const QByteArray& jpeg)
{
    MarkerReaderGuard guard;
    MarkerReader* r = guard.get();
    readMarkers(r, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    std::vector<PictureIO::HeaderSegment> segments;
    for (jpeg_saved_marker_ptr m = r->cinfo.marker_list; m; m = m->next)
        if (m->data_length == m->original_length) // never copy part of a segment
            segments.push_back({m->marker, QByteArray(reinterpret_cast<const char*>(m->data), qsizetype(m->data_length))});
    return fromSegments(segments);
}

PhotoMetadata PhotoMetadata::fromSegments(const std::vector<PictureIO::HeaderSegment>& segments)
{
    PhotoMetadata meta;
    for (const PictureIO::HeaderSegment& m : segments) {
        const QByteArray& data = m.data;
        if (m.marker == JPEG_APP0) {
            if (startsWithName(data, JfifName) && !meta.m_density)
                meta.m_density = densityOf(data);
        } else if (m.marker == JPEG_APP0 + 1) {
            if (startsWithName(data, ExifName) && data.size() > qsizetype(sizeof ExifName) && meta.m_exif.isEmpty())
                meta.m_exif = data.mid(qsizetype(sizeof ExifName));
            else if (startsWithName(data, XmpName) && meta.m_xmp.isEmpty())
                meta.m_xmp = data.mid(qsizetype(sizeof XmpName));
            else if (startsWithName(data, XmpExtensionName))
                meta.m_xmpExtensions.append(data);
        } else if (m.marker == JPEG_APP0 + 2) {
            if (startsWithName(data, ProfileName)) // other APP2 uses (multi-picture) describe the old file
                meta.m_profile.append(data);
        } else if (m.marker == JPEG_APP0 + 13) {
            if (startsWithName(data, PhotoshopName))
                meta.m_iptc.append(data);
        } else if (m.marker == JPEG_COM) {
            meta.m_comments.append(data);
        }
    }
    if (!isRgbProfile(meta.m_profile))
        meta.m_profile.clear();
    if (!meta.m_iptc.isEmpty())
        meta.m_iptc = WithoutPhotoshopPreviews(meta.m_iptc);
    if (!meta.m_exif.isEmpty()) {
        PrepareExiv2();
        meta.m_orientation = ExifOrientation(meta.m_exif);
    }
    return meta;
}

bool PhotoMetadata::isEmpty() const
{
    return m_exif.isEmpty() && m_xmp.isEmpty() && m_xmpExtensions.isEmpty() && m_profile.isEmpty()
        && m_iptc.isEmpty() && m_comments.isEmpty() && !m_density;
}

qsizetype PhotoMetadata::room() const
{
    if (isEmpty())
        return 0;
    // Reserved memory that stays unused costs nothing; a second buffer would.
    qsizetype bytes = m_exif.isEmpty() ? 0 : 4 + MaxPayload; // a new thumbnail may be larger than the old
    if (!m_xmp.isEmpty()) {
        // Rewritten in its own layout, perhaps going on in extended XMP with the old one.
        qsizetype xmp = m_xmp.size();
        for (const QByteArray& s : m_xmpExtensions)
            xmp += s.size();
        bytes += 4 + 4096 + 2 * xmp + (xmp / 65000 + 2) * (4 + 128); // padding, layout, segment headers
    }
    for (const QList<QByteArray>* list : {&m_xmpExtensions, &m_profile, &m_iptc, &m_comments})
        for (const QByteArray& s : *list)
            bytes += 4 + s.size();
    return bytes;
}

QByteArray PhotoMetadata::writeInto(QByteArray jpeg, const QImage& picture) const
{
    const qsizetype at = insertionPoint(jpeg);
    if (isEmpty() || at == 0)
        return jpeg;
    PrepareExiv2();
    if (m_density)
        writeDensity(jpeg, *m_density);

    QByteArray segments;
    if (!m_exif.isEmpty())
        if (const std::optional<QByteArray> exif = UpdatedExif(m_exif, picture, m_withoutPreviews))
            appendSegment(segments, JPEG_APP0 + 1, QByteArray(ExifName, sizeof ExifName), *exif);
    // Extended XMP read with a packet that cannot be read is kept as it was, unless
    // no picture of the old one may go with the new.
    QList<QByteArray> xmpExtensions = m_withoutPreviews ? QList<QByteArray>() : m_xmpExtensions;
    if (!m_xmp.isEmpty())
        if (const std::optional<XmpSegments> xmp = updatedXmp(m_xmp, m_xmpExtensions, picture, m_withoutPreviews)) {
            appendSegment(segments, JPEG_APP0 + 1, QByteArray(XmpName, sizeof XmpName), xmp->packet);
            xmpExtensions = xmp->extensions;
        }
    for (const QByteArray& s : xmpExtensions)
        appendSegment(segments, JPEG_APP0 + 1, QByteArray(), s);
    for (const QByteArray& s : m_profile)
        appendSegment(segments, JPEG_APP0 + 2, QByteArray(), s);
    for (const QByteArray& s : m_iptc)
        appendSegment(segments, JPEG_APP0 + 13, QByteArray(), s);
    for (const QByteArray& s : m_comments)
        appendSegment(segments, JPEG_COM, QByteArray(), s);

    // In place: a 24-megapixel JPEG is megabytes, and fresh memory costs more than the move.
    jpeg.insert(at, segments);
    return jpeg;
}

QByteArray ExifThumbnailOf(const QImage& picture)
{
    const QSize box(160, 120);
    QSize size = picture.size();
    if (size.width() > box.width() || size.height() > box.height())
        size = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A fast pick down to four times the size first: smoothing all of a large
    // picture would cost more than its encoding.
    const QSize pick = size * 4;
    const QImage picked = picture.width() > pick.width() && picture.height() > pick.height()
        ? picture.scaled(pick, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        : picture;
    return PictureIO::encodeJpeg(picked.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
