// Metadata segments are collected with libjpeg's own marker reader and copied
// whole where they need no change (colour profile, IPTC, comments), so they stay
// byte for byte what the camera or the last program wrote. EXIF and XMP, which
// describe the pixels, are parsed and rewritten with Exiv2.
#include "platform/PhotoMetadata.h"

#include "platform/PictureIO.h"

#include <exiv2/exiv2.hpp>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <jpeglib.h>

namespace {

// Largest payload of one JPEG segment: its 16-bit length counts itself too.
constexpr qsizetype MaxPayload = 65533;

constexpr char ExifName[] = "Exif\0";                                    // and a pad NUL
constexpr char XmpName[] = "http://ns.adobe.com/xap/1.0/";               // with its NUL
constexpr char XmpExtensionName[] = "http://ns.adobe.com/xmp/extension/"; // with its NUL
constexpr char ProfileName[] = "ICC_PROFILE";                            // with its NUL
constexpr char PhotoshopName[] = "Photoshop 3.0";                        // with its NUL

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

// ---- Exiv2 ---------------------------------------------------------------------

void prepareExiv2()
{
    static const bool ready = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); // a damaged block is ours to handle, not to print
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)ready;
}

const Exiv2::byte* bytesOf(const QByteArray& data) { return reinterpret_cast<const Exiv2::byte*>(data.constData()); }

int orientationIn(const QByteArray& tiff)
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

bool fits(qsizetype nameSize, qsizetype dataSize) { return nameSize + dataSize <= MaxPayload; }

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

// The EXIF block for the saved picture, or nothing when it cannot be read or
// made to fit (an EXIF left with the old orientation would turn the picture again).
std::optional<QByteArray> updatedExif(const QByteArray& tiff, const QImage& picture)
{
    try {
        Exiv2::ExifData exif;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, bytesOf(tiff), uint32_t(tiff.size()));
        if (exif.empty())
            return std::nullopt;
        const bool hadThumbnail = Exiv2::ExifThumbC(exif).copy().size_ > 0;
        dropThumbnail(exif);

        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(picture.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(picture.height());
        setIfPresent(exif, "Exif.Image.ImageWidth", uint32_t(picture.width()));
        setIfPresent(exif, "Exif.Image.ImageLength", uint32_t(picture.height()));

        // Exiv2 quietly leaves out large entries when a block grows past a segment,
        // so the thumbnail goes in only where it fits beside everything else.
        const qsizetype nameSize = qsizetype(sizeof ExifName);
        Exiv2::Blob without;
        Exiv2::ExifParser::encode(without, order, exif);
        if (without.empty() || !fits(nameSize, qsizetype(without.size())))
            return std::nullopt;
        if (hadThumbnail) {
            const QByteArray thumbnail = ExifThumbnailOf(picture);
            constexpr qsizetype ThumbnailEntries = 128; // its directory and tags
            if (fits(nameSize, qsizetype(without.size()) + thumbnail.size() + ThumbnailEntries)) {
                Exiv2::ExifThumb(exif).setJpegThumbnail(bytesOf(thumbnail), long(thumbnail.size()));
                Exiv2::Blob with;
                Exiv2::ExifParser::encode(with, order, exif);
                if (fits(nameSize, qsizetype(with.size()))
                    && qsizetype(with.size()) >= qsizetype(without.size()) + thumbnail.size())
                    return QByteArray(reinterpret_cast<const char*>(with.data()), qsizetype(with.size()));
            }
        }
        return QByteArray(reinterpret_cast<const char*>(without.data()), qsizetype(without.size()));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The XMP packet for the saved picture: as read when it has no orientation or
// size fields, rewritten when it has; nothing when it cannot be read or fit.
std::optional<QByteArray> updatedXmp(const QByteArray& packet, const QImage& picture)
{
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0)
            return std::nullopt;
        bool changed = false;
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
            return packet;
        std::string out;
        if (Exiv2::XmpParser::encode(out, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
            return std::nullopt;
        if (!fits(qsizetype(sizeof XmpName), qsizetype(out.size())))
            return std::nullopt;
        return QByteArray::fromStdString(out);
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
        if (m.marker == JPEG_APP0 + 1) {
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
    if (!meta.m_exif.isEmpty()) {
        prepareExiv2();
        meta.m_orientation = orientationIn(meta.m_exif);
    }
    return meta;
}

bool PhotoMetadata::isEmpty() const
{
    return m_exif.isEmpty() && m_xmp.isEmpty() && m_xmpExtensions.isEmpty() && m_profile.isEmpty()
        && m_iptc.isEmpty() && m_comments.isEmpty();
}

qsizetype PhotoMetadata::room() const
{
    if (isEmpty())
        return 0;
    // Reserved memory that stays unused costs nothing; a second buffer would.
    qsizetype bytes = m_exif.isEmpty() ? 0 : 4 + MaxPayload; // a new thumbnail may be larger than the old
    if (!m_xmp.isEmpty())
        bytes += 4 + 1024 + 2 * m_xmp.size(); // rewritten in its own layout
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
    prepareExiv2();

    QByteArray segments;
    if (!m_exif.isEmpty())
        if (const std::optional<QByteArray> exif = updatedExif(m_exif, picture))
            appendSegment(segments, JPEG_APP0 + 1, QByteArray(ExifName, sizeof ExifName), *exif);
    if (!m_xmp.isEmpty())
        if (const std::optional<QByteArray> xmp = updatedXmp(m_xmp, picture))
            appendSegment(segments, JPEG_APP0 + 1, QByteArray(XmpName, sizeof XmpName), *xmp);
    for (const QByteArray& s : m_xmpExtensions)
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
