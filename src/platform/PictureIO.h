#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QRect>
#include <QString>

#include "platform/DcScan.h"

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

// Reading and writing the edited JPEG file, over libjpeg. Every failure is a
// LumacetError whose message names the file; bad data never crashes or exits.
namespace PictureIO {

// Far above any camera; a larger picture is refused before its memory is taken.
constexpr qint64 MaxPixels = 200'000'000;
// What one load may take: the picture (4 bytes a pixel) plus the whole-picture
// coefficient buffers that progressive and multi-scan files need while they are
// read (2 bytes per sample and component). A 200-megapixel baseline picture
// (800 MB) fits; the same size stored progressively does not.
constexpr qint64 MaxDecodeBytes = qint64(1) << 30;
// libjpeg reads any number of scans, each over the whole picture; real files
// have a dozen. More than this is refused as the scans arrive.
constexpr int MaxScans = 500;
// libjpeg patches over bad data and warns once per patch; past this many the
// data is garbage and reading it on is wasted time.
constexpr int MaxWarnings = 10'000;

// How another thread follows a long decode or encode, and stops it.
struct Progress {
    const std::atomic<bool>* stop = nullptr; // once set, the work ends with Stopped
    std::atomic<int>* permille = nullptr;    // 0 to 1000 as the work goes on
};

// The work was stopped through Progress::stop; nothing it made is kept.
struct Stopped : std::exception {
    const char* what() const noexcept override { return "stopped"; }
};

// What tells a file's content changed: its size and when it was last written.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = -1;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(int fd);

// Where the whole decode may share a photo's rows between two decodes, found by
// walking its codes (see DcScan.h and JpegTail.h); for the file as stamped only.
struct RowSplit {
    dcscan::RowStart start;
    FileStamp stamp;
};

struct Limits {
    qint64 maxPixels = MaxPixels;
    qint64 maxBytes = MaxDecodeBytes;
    int maxScans = MaxScans;
    int maxWarnings = MaxWarnings;
    // 0: the picture at its size. Else the picture is decoded reduced by libjpeg (1/2,
    // 1/4 or 1/8) as far as its longer side still covers this many pixels: enough
    // for a thumbnail of that side at a fraction of the work.
    int coverSide = 0;
    // Empty: as coverSide says. Else the picture is decoded reduced by libjpeg to
    // the largest of 1/1, 1/2, 1/4 and 1/8 that fits within this size (1/8 when
    // none does), so that a picture far larger than needed never takes its whole
    // memory.
    QSize fitWithin;
    Progress progress;
    // Two decodes at once, the rows split here, when the picture is read at its size.
    // Whatever keeps them from giving exactly the pixels of one decode (a file
    // changed since, data that reads otherwise) makes it one decode after all.
    std::optional<RowSplit> split;
};

// The layout of a JPEG file as its header states it, enough to know what
// decoding it costs.
struct Shape {
    qint64 width = 0, height = 0;
    bool multiScan = false; // progressive, or components in separate scans
    struct Sampling {
        int h = 1, v = 1;
    };
    std::vector<Sampling> components;
};

// Bytes a decode takes for the picture and the decoder's whole-picture buffers;
// the small per-row buffers are left out.
qint64 decodeBytes(const Shape& shape);

// The segments that can carry metadata: JFIF (APP0, for the print resolution),
// EXIF and XMP (APP1), colour profiles (APP2), IPTC (APP13) and comments. Each is
// kept whole, up to the largest a segment can be.
constexpr int MetadataMarkers[] = {0xE0, 0xE1, 0xE2, 0xED, 0xFE};
constexpr unsigned MetadataSegmentLimit = 0xFFFF;

// One of those segments from before the picture data, whole, without its
// marker and length.
struct HeaderSegment {
    int marker = 0;
    QByteArray data;
    bool operator==(const HeaderSegment&) const = default;
};

struct Loaded {
    QImage picture;       // Format_RGB32, opaque
    bool damaged = false; // libjpeg had to patch over bad or missing data
    int scans = 0;        // read from the file
    int warnings = 0;     // patches libjpeg made
    std::vector<HeaderSegment> metadataSegments; // in file order, collected in the same pass
    bool sharedRows = false; // two decodes shared the rows (Limits::split)
};

// Grey, CMYK and progressive JPEGs all come back as colour pictures. The file
// is read once, in chunks, while it decodes; the checks and messages are those
// of readPictureFile, and a read that fails on the way is a LumacetError too.
Loaded loadJpeg(const QString& path, const Limits& limits = {});
// The same from bytes already read; name is the file named in messages.
Loaded decodeJpeg(const QByteArray& data, const QString& name, const Limits& limits = {});

// A quick look at a large picture before its whole decode: what the header says,
// so that the caller can choose what it needs to see.
struct PreviewHeader {
    qint64 width = 0, height = 0;
    bool multiScan = false;
    // One scan of 8-bit samples, Huffman-coded, in grey or YCbCr: what EighthLook reads.
    bool greyOrYcc = false;
    std::vector<HeaderSegment> metadataSegments;
};
// Reduced by libjpeg to 1/denominator (1, 2, 4 or 8); part, in pixels of the whole
// picture as stored, is what to decode of it (empty: all). denominator 0: no look.
struct PreviewPlan {
    int denominator = 0;
    QRect part;
};
struct Preview {
    QImage picture;   // Format_RGB32; null when there is none
    QRect part;       // what it shows, in pixels of the whole picture as stored
    int denominator = 1;
};
// Reads the header, asks plan what to decode and decodes only that, within the
// limits of a load. Never throws: a file the look cannot read gives no look, and
// the whole load says what is wrong with it. Files of several scans give none
// either: their look would cost nearly the whole decode, and its memory again.
Preview loadPreview(const QString& path, const std::function<PreviewPlan(const PreviewHeader&)>& plan);

// The smallest reduction libjpeg offers (denominator 1, 2, 4 or 8) that still
// gives at least one pixel for each pixel the view shows at scale.
int PreviewDenominator(double scale);

// 24-bit colour, quality 90, baseline, libjpeg's standard tables. Pictures in
// RGB32 or ARGB32 are encoded straight from their rows; other formats are
// converted first.
QByteArray encodeJpeg(const QImage& picture);

// Like encodeJpeg, but a failure names the file it was meant for, and room
// bytes are reserved beyond the data for metadata to be put in.
QByteArray encodeJpegFor(const QString& path, const QImage& picture, qsizetype room = 0, const Progress& progress = {});

// Encodes, then replaces the file so that a failure leaves the old one whole.
void saveJpeg(const QString& path, const QImage& picture);

// The whole content of a picture file; a missing, empty or unreadable file, a
// folder or a device is a LumacetError naming the file.
QByteArray readPictureFile(const QString& path);
// "Cannot open the picture "path": reason."
QString cannotOpen(const QString& path, const QString& reason);
// The warning for a picture that loaded with parts it could not read; fileName names it.
QString damagedMessage(const QString& fileName);

// PNG over libpng, from a file's content (path names it in messages). A picture
// with transparency comes back as Format_ARGB32 (straight alpha), any other as
// Format_RGB32. Damaged data and pictures above MaxPixels are LumacetErrors.
QImage decodePng(const QByteArray& data, const QString& path);

} // namespace PictureIO
