#include "platform/PictureIO.h"
#include "platform/PictureMemory.h"

#include "platform/JpegFileSource.h"
#include "platform/JpegTail.h"
#include "platform/LumacetError.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports a fatal error through error_exit, which must not return. Ours
// longjmps back to the setjmp of the plain function that made the libjpeg call.
// Those functions touch only the plain state below and buffers that their
// callers own, so the jump skips nothing but libjpeg's own C frames; the C++
// objects (the picture, the file data, the guards that destroy libjpeg's state)
// all live in the callers, outside the jump.

namespace {

// The byte order of QImage::Format_RGB32 rows in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE RowsOut = JCS_EXT_BGRA; // libjpeg leaves the X of BGRX undefined; we need 0xFF
constexpr J_COLOR_SPACE RowsIn = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE RowsOut = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE RowsIn = JCS_EXT_XRGB;
#endif

static_assert(PictureIO::MetadataMarkers[0] == JPEG_APP0 && PictureIO::MetadataMarkers[1] == JPEG_APP0 + 1
              && PictureIO::MetadataMarkers[2] == JPEG_APP0 + 2 && PictureIO::MetadataMarkers[3] == JPEG_APP0 + 13
              && PictureIO::MetadataMarkers[4] == JPEG_COM);

// Rows handed to libjpeg per call: enough for its largest block of output rows,
// so it never has to decode into a spare buffer and copy.
constexpr int RowBatch = 16;

// Why we stopped libjpeg ourselves, beside its own error codes.
enum class Refusal { None, TooManyScans, TooManyWarnings, Stopped };

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings;
    int maxWarnings;
    int code;
    Refusal refusal;
    char message[JMSG_LENGTH_MAX];
};

ErrorManager& errorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void onError(j_common_ptr cinfo)
{
    ErrorManager& err = errorsOf(cinfo);
    err.code = err.pub.msg_code;
    (*err.pub.format_message)(cinfo, err.message);
    std::longjmp(err.jump, 1);
}

// Level -1 is a warning: bad or missing data that libjpeg patched over. Higher
// levels are traces. Nothing is printed.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    ErrorManager& err = errorsOf(cinfo);
    if (++err.warnings > err.maxWarnings) {
        err.refusal = Refusal::TooManyWarnings;
        std::longjmp(err.jump, 1);
    }
}

void discardMessage(j_common_ptr) {}

jpeg_error_mgr* initErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.pub.output_message = discardMessage;
    err.warnings = 0;
    err.maxWarnings = std::numeric_limits<int>::max();
    err.code = 0;
    err.refusal = Refusal::None;
    err.message[0] = '\0';
    return &err.pub;
}

// ---- Decoding ---------------------------------------------------------------

// Reports how far libjpeg is, from the passes it counts, and stops it when asked.
void followProgress(j_common_ptr cinfo, const jpeg_progress_mgr& p, const PictureIO::Progress& follow)
{
    if (follow.stop && follow.stop->load(std::memory_order_relaxed)) {
        ErrorManager& err = errorsOf(cinfo);
        err.refusal = Refusal::Stopped;
        std::longjmp(err.jump, 1);
    }
    if (follow.permille && p.total_passes > 0 && p.pass_limit > 0) {
        const double done = (double(p.completed_passes) + double(p.pass_counter) / double(p.pass_limit))
                            / double(p.total_passes);
        follow.permille->store(std::clamp(int(done * 1000.0), 0, 1000), std::memory_order_relaxed);
    }
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    int maxScans;
    int maxWarnings;
    PictureIO::Progress follow;
};

// libjpeg calls this before it reads on, at least once for every scan (and for
// every batch of rows), so a file of endless scans is stopped as they arrive.
void onProgress(j_common_ptr cinfo)
{
    const auto* s = reinterpret_cast<const DecodeState*>(cinfo);
    if (s->cinfo.input_scan_number > s->maxScans) {
        ErrorManager& err = errorsOf(cinfo);
        err.refusal = Refusal::TooManyScans;
        std::longjmp(err.jump, 1);
    }
    followProgress(cinfo, s->progress, s->follow);
}

// libjpeg reads a JpegTail through this.
struct TailSource {
    static constexpr long Bytes = 64 * 1024;
    jpeg_source_mgr pub; // first, so libjpeg's pointer to it is one to the whole
    JpegTail* tail;
    unsigned char buffer[Bytes];
};

boolean fillFromTail(j_decompress_ptr cinfo)
{
    auto* s = reinterpret_cast<TailSource*>(cinfo->src);
    const int64_t got = s->tail->Read(s->buffer, TailSource::Bytes);
    if (got <= 0) {
        // A made-up end after a warning, as libjpeg's own sources do.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        s->pub.bytes_in_buffer = 2;
    } else {
        s->pub.bytes_in_buffer = size_t(got);
    }
    s->pub.next_input_byte = s->buffer;
    return TRUE;
}

void skipTail(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fillFromTail(cinfo);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= size_t(count);
    }
}

void noSourceWork(j_decompress_ptr) {}

// Where libjpeg reads from: the file through source, a JpegTail through tail, or
// else data in memory.
struct Input {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    JpegFileSource* source = nullptr;
    TailSource* tail = nullptr;
};

bool readHeader(DecodeState* s, const Input& in)
{
    s->cinfo.err = initErrors(s->err);
    s->err.maxWarnings = s->maxWarnings;
    s->progress.progress_monitor = onProgress;
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.progress = &s->progress;
    if (in.source) {
        in.source->attachTo(&s->cinfo);
    } else if (in.tail) {
        in.tail->pub = jpeg_source_mgr{};
        in.tail->pub.init_source = noSourceWork;
        in.tail->pub.fill_input_buffer = fillFromTail;
        in.tail->pub.skip_input_data = skipTail;
        in.tail->pub.resync_to_restart = jpeg_resync_to_restart;
        in.tail->pub.term_source = noSourceWork;
        s->cinfo.src = &in.tail->pub;
    } else {
        jpeg_mem_src(&s->cinfo, in.data, in.size);
    }
    for (int marker : PictureIO::MetadataMarkers)
        jpeg_save_markers(&s->cinfo, marker, PictureIO::MetadataSegmentLimit);
    jpeg_read_header(&s->cinfo, TRUE);
    return true;
}

// Ink as 0..255 where 255 is no ink; Adobe files store it that way already.
inline int paper(int sample, bool inverted) { return inverted ? sample : 255 - sample; }
inline int times(int a, int b) { return (a * b + 127) / 255; }

void inkToRgb(const unsigned char* ink, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, ink += 4) {
        const int k = paper(ink[3], inverted);
        out[x] = qRgb(times(paper(ink[0], inverted), k), times(paper(ink[1], inverted), k),
                      times(paper(ink[2], inverted), k));
    }
}

// Decodes into rows of RGB32 starting at first. inkRow is a scratch row of
// width * 4 bytes when the file holds CMYK or YCCK, otherwise null.
bool readRows(DecodeState* s, unsigned char* first, std::ptrdiff_t stride, unsigned char* inkRow)
{
    if (setjmp(s->err.jump))
        return false;
    j_decompress_ptr c = &s->cinfo;
    jpeg_start_decompress(c);
    while (c->output_scanline < c->output_height) {
        unsigned char* row = first + stride * std::ptrdiff_t(c->output_scanline);
        JSAMPROW rows[RowBatch];
        JDIMENSION wanted = 1;
        if (inkRow) {
            rows[0] = inkRow;
        } else {
            wanted = std::min<JDIMENSION>(RowBatch, c->output_height - c->output_scanline);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = row + stride * std::ptrdiff_t(i);
        }
        const JDIMENSION got = jpeg_read_scanlines(c, rows, wanted);
        if (got == 0)
            ERREXIT(c, JERR_INPUT_EOF); // only a suspending source returns nothing; ours never should
        if (inkRow)
            inkToRgb(inkRow, reinterpret_cast<QRgb*>(row), c->output_width, c->saw_Adobe_marker);
    }
    jpeg_finish_decompress(c);
    return true;
}

class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { jpeg_destroy_decompress(&m_state.cinfo); } // safe on a zeroed struct too
    DecodeState* state() { return &m_state; }

private:
    DecodeState m_state{};
};

QString openFailed(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open the picture \"%1\": %2.").arg(path, reason);
}

QString libjpegReason(const ErrorManager& err, int maxScans, const JpegFileSource* source = nullptr)
{
    if (source && source->readError() != 0)
        return QStringLiteral("the file could not be read (%1)").arg(QString::fromLocal8Bit(std::strerror(source->readError())));
    if (err.code == JERR_INPUT_EMPTY)
        return QStringLiteral("the file is empty");
    if (err.refusal == Refusal::TooManyScans)
        return QStringLiteral("it is made of more than %1 scans, more than any real picture needs").arg(maxScans);
    if (err.refusal == Refusal::TooManyWarnings)
        return QStringLiteral("the file is damaged: more than %1 errors in its data").arg(err.maxWarnings);
    if (err.code == JERR_NO_SOI)
        return QStringLiteral("it is not a JPEG file");
    if (err.code == JERR_OUT_OF_MEMORY)
        return QStringLiteral("there is not enough memory");
    return QString::fromLocal8Bit(err.message);
}

// Opens the picture file for reading, after the checks every reading makes.
void openPictureFile(QFile& file)
{
    const QString path = file.fileName();
    const QFileInfo info(path);
    if (!info.exists())
        throw LumacetError(openFailed(path, QStringLiteral("the file does not exist")));
    if (info.isDir())
        throw LumacetError(openFailed(path, QStringLiteral("it is a folder")));
    if (!info.isFile()) // a device or a pipe could block or never end
        throw LumacetError(openFailed(path, QStringLiteral("it is not a regular file")));
    if (!file.open(QIODevice::ReadOnly))
        throw LumacetError(openFailed(path, file.errorString()));
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    openPictureFile(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LumacetError(openFailed(path, file.errorString()));
    if (data.isEmpty())
        throw LumacetError(openFailed(path, QStringLiteral("the file is empty")));
    return data;
}

// ---- Encoding ---------------------------------------------------------------

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    PictureIO::Progress follow;
    jpeg_destination_mgr dest;
    unsigned char* buffer; // malloc'd, grown by doubling, freed by the Encoder
    size_t capacity;
    size_t used;
};

EncodeState& sinkOf(j_compress_ptr cinfo) { return *static_cast<EncodeState*>(cinfo->client_data); }

void onEncodeProgress(j_common_ptr cinfo)
{
    const EncodeState& s = sinkOf(reinterpret_cast<j_compress_ptr>(cinfo));
    followProgress(cinfo, s.progress, s.follow);
}

void startOutput(j_compress_ptr cinfo)
{
    EncodeState& s = sinkOf(cinfo);
    s.dest.next_output_byte = s.buffer;
    s.dest.free_in_buffer = s.capacity;
}

boolean growOutput(j_compress_ptr cinfo)
{
    EncodeState& s = sinkOf(cinfo);
    // libjpeg calls this only when the whole buffer is full.
    auto* grown = static_cast<unsigned char*>(std::realloc(s.buffer, s.capacity * 2));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0); // the old buffer is still ours to free
    s.buffer = grown;
    s.dest.next_output_byte = grown + s.capacity;
    s.dest.free_in_buffer = s.capacity;
    s.capacity *= 2;
    return TRUE;
}

void endOutput(j_compress_ptr cinfo)
{
    EncodeState& s = sinkOf(cinfo);
    s.used = s.capacity - s.dest.free_in_buffer;
}

bool writeRows(EncodeState* s, const unsigned char* first, std::ptrdiff_t stride, int width, int height)
{
    s->cinfo.err = initErrors(s->err);
    if (setjmp(s->err.jump))
        return false;
    j_compress_ptr c = &s->cinfo;
    jpeg_create_compress(c);
    c->client_data = s;
    s->progress.progress_monitor = onEncodeProgress;
    c->progress = &s->progress;
    s->dest.init_destination = startOutput;
    s->dest.empty_output_buffer = growOutput;
    s->dest.term_destination = endOutput;
    c->dest = &s->dest;

    c->image_width = JDIMENSION(width);
    c->image_height = JDIMENSION(height);
    c->input_components = 4;
    c->in_color_space = RowsIn;
    jpeg_set_defaults(c); // YCbCr, 3 components, baseline, standard Huffman tables
    jpeg_set_quality(c, 90, TRUE);
    jpeg_start_compress(c, TRUE);
    while (c->next_scanline < c->image_height) {
        // libjpeg only reads the rows; its API just is not const.
        auto* row = const_cast<unsigned char*>(first) + stride * std::ptrdiff_t(c->next_scanline);
        JSAMPROW rows[RowBatch];
        const JDIMENSION count = std::min<JDIMENSION>(RowBatch, c->image_height - c->next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = row + stride * std::ptrdiff_t(i);
        jpeg_write_scanlines(c, rows, count);
    }
    jpeg_finish_compress(c);
    return true;
}

class Encoder {
public:
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder()
    {
        jpeg_destroy_compress(&m_state.cinfo);
        std::free(m_state.buffer);
    }
    EncodeState* state() { return &m_state; }

private:
    EncodeState m_state{};
};

// where names the file for the message; empty when only encoding. room: bytes
// reserved after the data, so that metadata can go in without a new buffer.
QByteArray encode(const QImage& picture, const QString& where, qsizetype room = 0,
                  const PictureIO::Progress& progress = {})
{
    const auto failed = [&](const QString& reason) {
        return LumacetError(where.isEmpty()
                                ? QStringLiteral("Cannot encode the picture as JPEG: %1.").arg(reason)
                                : QStringLiteral("Cannot save the picture \"%1\": %2.").arg(where, reason));
    };
    if (picture.isNull())
        throw failed(QStringLiteral("there is no picture"));

    // RGB32 and ARGB32 rows are read in place; the alpha byte is skipped.
    const bool direct = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage converted = direct ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    const QImage& rows = direct ? picture : converted;
    if (rows.isNull())
        throw failed(QStringLiteral("there is not enough memory"));

    Encoder encoder;
    EncodeState* s = encoder.state();
    s->follow = progress;
    // About a bit per pixel at quality 90 for a photograph; it grows if need be.
    s->capacity = std::max<size_t>(size_t(65536), size_t(rows.width()) * size_t(rows.height()) / 6);
    s->buffer = static_cast<unsigned char*>(std::malloc(s->capacity));
    if (!s->buffer)
        throw failed(QStringLiteral("there is not enough memory"));
    if (!writeRows(s, rows.constBits(), rows.bytesPerLine(), rows.width(), rows.height())) {
        if (s->err.refusal == Refusal::Stopped)
            throw PictureIO::Stopped();
        throw failed(libjpegReason(s->err, 0));
    }
    QByteArray out;
    out.reserve(qsizetype(s->used) + room);
    out.append(reinterpret_cast<const char*>(s->buffer), qsizetype(s->used));
    return out;
}

} // namespace

namespace PictureIO {

qint64 decodeBytes(const Shape& shape)
{
    qint64 total = shape.width * shape.height * 4;
    if (!shape.multiScan || shape.components.empty())
        return total;
    int maxH = 1, maxV = 1;
    for (const Shape::Sampling& c : shape.components) {
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
    }
    // A component's blocks, rounded up to whole MCUs, 64 two-byte coefficients each.
    const auto blocks = [](qint64 size, int factor, int maxFactor) {
        const qint64 inBlocks = (size * factor + maxFactor * DCTSIZE - 1) / (maxFactor * DCTSIZE);
        return (inBlocks + factor - 1) / factor * factor;
    };
    for (const Shape::Sampling& c : shape.components)
        total += blocks(shape.width, c.h, maxH) * blocks(shape.height, c.v, maxV) * qint64(sizeof(JBLOCK));
    return total;
}

} // namespace PictureIO

namespace {

// The segments libjpeg kept while it read the header; those it read only in part
// (never with our limit, but a later change could cut them) are left out.
std::vector<PictureIO::HeaderSegment> savedSegments(const jpeg_decompress_struct& cinfo)
{
    std::vector<PictureIO::HeaderSegment> out;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->data_length == m->original_length)
            out.push_back({m->marker, QByteArray(reinterpret_cast<const char*>(m->data), qsizetype(m->data_length))});
    return out;
}

// The size and memory checks every load makes right after the header, before any
// picture is allocated; sets the colours the rows come out in. True for CMYK/YCCK.
bool checkHeader(DecodeState* s, const QString& path, const PictureIO::Limits& limits)
{
    using namespace PictureIO;
    const JDIMENSION width = s->cinfo.image_width, height = s->cinfo.image_height;
    if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION
        || qint64(width) * qint64(height) > limits.maxPixels)
        throw LumacetError(openFailed(path, QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 "
                                                           "megapixels and %4 pixels a side can be opened)")
                                                .arg(width)
                                                .arg(height)
                                                .arg(double(limits.maxPixels) / 1e6)
                                                .arg(JPEG_MAX_DIMENSION)));

    Shape shape{width, height, bool(jpeg_has_multiple_scans(&s->cinfo)), {}};
    for (int c = 0; c < s->cinfo.num_components; ++c)
        shape.components.push_back({s->cinfo.comp_info[c].h_samp_factor, s->cinfo.comp_info[c].v_samp_factor});
    const qint64 needed = decodeBytes(shape);
    if (needed > limits.maxBytes)
        throw LumacetError(openFailed(
            path, QStringLiteral("reading it would need too much memory (%1 MB for this %2 x %3 picture in %4; at "
                                 "most %5 MB)")
                      .arg((needed + 999'999) / 1'000'000)
                      .arg(width)
                      .arg(height)
                      .arg(shape.multiScan ? QStringLiteral("several scans") : QStringLiteral("one scan"))
                      .arg(limits.maxBytes / 1'000'000)));

    const bool ink = s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK;
    s->cinfo.out_color_space = ink ? JCS_CMYK : RowsOut; // grey and YCbCr come out as colour directly
    return ink;
}

QImage newPicture(JDIMENSION width, JDIMENSION height, const QString& path)
{
    try {
        return NewPicture(int(width), int(height), QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        throw LumacetError(openFailed(path, QStringLiteral("there is not enough memory")));
    }
}

// The one decoding of both paths: only where the bytes come from differs.
PictureIO::Loaded decodeFrom(const Input& in, const QString& path, const PictureIO::Limits& limits)
{
    using namespace PictureIO;
    Decoder decoder;
    DecodeState* s = decoder.state();
    s->maxScans = limits.maxScans;
    s->maxWarnings = limits.maxWarnings;
    s->follow = limits.progress;
    if (!readHeader(s, in)) {
        if (s->err.refusal == Refusal::Stopped)
            throw Stopped();
        throw LumacetError(openFailed(path, libjpegReason(s->err, limits.maxScans, in.source)));
    }
    // Taken now: libjpeg adds segments it meets between scans to the same list,
    // and the metadata is what stands before the picture data.
    std::vector<HeaderSegment> segments = savedSegments(s->cinfo);
    const bool ink = checkHeader(s, path, limits);

    if (limits.coverSide > 0) {
        const JDIMENSION longer = std::max(s->cinfo.image_width, s->cinfo.image_height);
        unsigned denom = 8;
        while (denom > 1 && (longer + denom - 1) / denom < JDIMENSION(limits.coverSide))
            denom /= 2;
        s->cinfo.scale_num = 1;
        s->cinfo.scale_denom = denom;
    } else if (!limits.fitWithin.isEmpty()) {
        const auto fits = [&](unsigned denom) {
            const JDIMENSION width = s->cinfo.image_width, height = s->cinfo.image_height;
            return (width + denom - 1) / denom <= JDIMENSION(limits.fitWithin.width())
                && (height + denom - 1) / denom <= JDIMENSION(limits.fitWithin.height());
        };
        unsigned denom = 1;
        while (denom < 8 && !fits(denom))
            denom *= 2;
        s->cinfo.scale_num = 1;
        s->cinfo.scale_denom = denom;
    }
    jpeg_calc_output_dimensions(&s->cinfo);
    const JDIMENSION outWidth = s->cinfo.output_width, outHeight = s->cinfo.output_height;

    QImage picture = newPicture(outWidth, outHeight, path);
    std::vector<unsigned char> inkRow(ink ? size_t(outWidth) * 4 : 0);
    if (!readRows(s, picture.bits(), picture.bytesPerLine(), ink ? inkRow.data() : nullptr)) {
        if (s->err.refusal == Refusal::Stopped)
            throw Stopped();
        throw LumacetError(openFailed(path, libjpegReason(s->err, limits.maxScans, in.source)));
    }
    return Loaded{std::move(picture), s->err.warnings > 0, s->cinfo.input_scan_number, s->err.warnings,
                  std::move(segments)};
}

// Starts the decode of a part of the (scaled) output: columns from *x, *width wide
// (widened by libjpeg to whole blocks, which it writes back), rows from y on.
bool startPart(DecodeState* s, JDIMENSION* x, JDIMENSION* width, JDIMENSION y)
{
    if (setjmp(s->err.jump))
        return false;
    j_decompress_ptr c = &s->cinfo;
    jpeg_start_decompress(c);
    if (*x != 0 || *width != c->output_width)
        jpeg_crop_scanline(c, x, width);
    if (y > 0)
        jpeg_skip_scanlines(c, y);
    return true;
}

// Reads count rows of the part started by startPart; the decode is left unfinished.
bool readPartRows(DecodeState* s, unsigned char* first, std::ptrdiff_t stride, JDIMENSION count, unsigned char* inkRow)
{
    if (setjmp(s->err.jump))
        return false;
    j_decompress_ptr c = &s->cinfo;
    for (JDIMENSION done = 0; done < count;) {
        unsigned char* row = first + stride * std::ptrdiff_t(done);
        JSAMPROW rows[RowBatch];
        JDIMENSION wanted = 1;
        if (inkRow) {
            rows[0] = inkRow;
        } else {
            wanted = std::min<JDIMENSION>(RowBatch, count - done);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = row + stride * std::ptrdiff_t(i);
        }
        const JDIMENSION got = jpeg_read_scanlines(c, rows, wanted);
        if (got == 0)
            ERREXIT(c, JERR_INPUT_EOF);
        if (inkRow)
            inkToRgb(inkRow, reinterpret_cast<QRgb*>(row), c->output_width, c->saw_Adobe_marker);
        done += got;
    }
    return true;
}

// Reads the rows up to to of the decode started by startRows into the rows of
// stride bytes from first, row from going to row at; rows before from go to spare
// (RowBatch rows). False on an error or a refusal. done counts the rows of both
// decodes for their progress.
bool readRowsInto(DecodeState* s, unsigned char* first, std::ptrdiff_t stride, int at, JDIMENSION from, JDIMENSION to,
                  unsigned char* spare, std::atomic<qint64>& done, qint64 total, const PictureIO::Progress& progress)
{
    if (setjmp(s->err.jump))
        return false;
    j_decompress_ptr c = &s->cinfo;
    while (c->output_scanline < to) {
        const JDIMENSION y = c->output_scanline;
        const JDIMENSION wanted = std::min<JDIMENSION>(RowBatch, to - y);
        JSAMPROW rows[RowBatch];
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = y + i < from ? spare + stride * std::ptrdiff_t(i)
                                   : first + stride * std::ptrdiff_t(at + int(y + i - from));
        const JDIMENSION got = jpeg_read_scanlines(c, rows, wanted);
        if (got == 0)
            ERREXIT(c, JERR_INPUT_EOF);
        const qint64 rowsDone = done += got;
        if (progress.permille)
            progress.permille->store(int(std::min<qint64>(1000, rowsDone * 1000 / total)), std::memory_order_relaxed);
    }
    return true;
}

bool startRows(DecodeState* s)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_start_decompress(&s->cinfo);
    return true;
}

bool finishRows(DecodeState* s)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

// The whole picture by two decodes at once: the rows above the split's row of units
// and one row of units more (whose colours need the row after) from the file, the
// rest from the JpegTail that begins at that row, less its first row of units (whose
// colours lack the row before). Null when that cannot give the pixels of one decode
// exactly, or when anything warns: one decode then says what is wrong, as always.
std::optional<PictureIO::Loaded> decodeInTwo(const QString& path, const PictureIO::Limits& limits)
{
    using namespace PictureIO;
    QFile file(path);
    openPictureFile(file);
    if (StampOf(file.handle()) != limits.split->stamp)
        return std::nullopt;
    const jpegcodes::Source bytes = jpegcodes::FileSource(file.handle(), limits.split->stamp.size);
    const std::unique_ptr<JpegTail> tail = JpegTail::Make(bytes, limits.split->start);
    if (!tail)
        return std::nullopt;

    JpegFileSource source(file.handle());
    Decoder top;
    DecodeState* s = top.state();
    s->maxScans = 1;
    s->maxWarnings = 0;
    s->follow = Progress{limits.progress.stop, nullptr};
    if (!readHeader(s, Input{nullptr, 0, &source, nullptr}))
        return std::nullopt;
    std::vector<HeaderSegment> segments = savedSegments(s->cinfo);
    if (checkHeader(s, path, limits) || jpeg_has_multiple_scans(&s->cinfo) || int(s->cinfo.image_width) != tail->width()
        || int(s->cinfo.image_height) != tail->height() + tail->rowsAbove())
        return std::nullopt;
    const JDIMENSION height = s->cinfo.image_height;
    QImage picture = newPicture(s->cinfo.image_width, height, path);
    unsigned char* pixels = picture.bits(); // taken once: both threads write into it
    const std::ptrdiff_t stride = picture.bytesPerLine();
    const auto rowsAbove = JDIMENSION(tail->rowsAbove());
    // The tail's first row of units is decoded and dropped: its height in rows.
    const JDIMENSION dropped = rowsAbove / JDIMENSION(limits.split->start.row);

    std::atomic<qint64> done{0};
    bool bottomGood = false;
    Refusal bottomRefusal = Refusal::None;
    std::thread bottom([&] {
        try {
            auto tailSource = std::make_unique<TailSource>();
            tailSource->tail = tail.get();
            std::vector<unsigned char> spare(size_t(stride) * RowBatch);
            Decoder decoder;
            DecodeState* b = decoder.state();
            b->maxScans = 1;
            b->maxWarnings = 0;
            b->follow = Progress{limits.progress.stop, nullptr};
            bottomGood = readHeader(b, Input{nullptr, 0, nullptr, tailSource.get()})
                      && b->cinfo.image_width == s->cinfo.image_width && int(b->cinfo.image_height) == tail->height()
                      && b->cinfo.num_components == s->cinfo.num_components
                      && b->cinfo.jpeg_color_space == s->cinfo.jpeg_color_space && !jpeg_has_multiple_scans(&b->cinfo);
            if (bottomGood) {
                b->cinfo.out_color_space = s->cinfo.out_color_space;
                bottomGood = startRows(b)
                          && readRowsInto(b, pixels, stride, int(rowsAbove + dropped), dropped, b->cinfo.output_height,
                                          spare.data(), done, height, limits.progress)
                          && finishRows(b) && b->err.warnings == 0;
            }
            bottomRefusal = b->err.refusal;
        } catch (...) {
            bottomGood = false; // no memory: one decode then
        }
    });
    struct Joiner {
        std::thread& thread;
        ~Joiner()
        {
            if (thread.joinable())
                thread.join();
        }
    } joiner{bottom};
    const bool topGood = startRows(s)
                      && readRowsInto(s, pixels, stride, 0, 0, rowsAbove + dropped, nullptr, done, height,
                                      limits.progress)
                      && s->err.warnings == 0;
    bottom.join();
    if (s->err.refusal == Refusal::Stopped || bottomRefusal == Refusal::Stopped)
        throw Stopped();
    if (!topGood || !bottomGood)
        return std::nullopt;
    return Loaded{std::move(picture), false, s->cinfo.input_scan_number, 0, std::move(segments), true};
}

PictureIO::Preview previewFrom(const Input& in, const QString& path,
                               const std::function<PictureIO::PreviewPlan(const PictureIO::PreviewHeader&)>& plan)
{
    using namespace PictureIO;
    Decoder decoder;
    DecodeState* s = decoder.state();
    const Limits limits;
    s->maxScans = limits.maxScans;
    s->maxWarnings = limits.maxWarnings;
    if (!readHeader(s, in))
        return {};
    const jpeg_decompress_struct& c = s->cinfo;
    const bool greyOrYcc = !c.progressive_mode && !c.arith_code && c.data_precision == 8
                        && ((c.jpeg_color_space == JCS_YCbCr && c.num_components == 3)
                            || (c.jpeg_color_space == JCS_GRAYSCALE && c.num_components == 1));
    PreviewHeader header{c.image_width, c.image_height, bool(jpeg_has_multiple_scans(&s->cinfo)), greyOrYcc,
                         savedSegments(s->cinfo)};
    const bool ink = checkHeader(s, path, limits);
    if (header.multiScan)
        return {};
    const PreviewPlan wanted = plan(header);
    if (wanted.denominator != 1 && wanted.denominator != 2 && wanted.denominator != 4 && wanted.denominator != 8)
        return {};
    const QRect whole(0, 0, int(header.width), int(header.height));
    // A part grows by a block of the largest sampling on every side: libjpeg smooths
    // the colour planes at a part's edges without the pixels beyond, so only the
    // pixels inside that margin are those of the whole decode.
    const int margin = 16 * wanted.denominator;
    const QRect part = wanted.part.isEmpty() ? whole : (wanted.part.adjusted(-margin, -margin, margin, margin) & whole);
    if (part.isEmpty())
        return {};
    s->cinfo.scale_num = 1;
    s->cinfo.scale_denom = unsigned(wanted.denominator);
    jpeg_calc_output_dimensions(&s->cinfo);

    // The part in output pixels, rounded outwards.
    const int d = wanted.denominator;
    JDIMENSION x = JDIMENSION(part.left() / d);
    const JDIMENSION y = JDIMENSION(part.top() / d);
    const JDIMENSION right = std::min<JDIMENSION>(s->cinfo.output_width, JDIMENSION((part.right() + d) / d));
    const JDIMENSION bottom = std::min<JDIMENSION>(s->cinfo.output_height, JDIMENSION((part.bottom() + d) / d));
    JDIMENSION width = right - x;
    if (!startPart(s, &x, &width, y))
        return {};
    const JDIMENSION height = bottom - y;
    QImage picture = newPicture(s->cinfo.output_width, height, path);
    std::vector<unsigned char> inkRow(ink ? size_t(s->cinfo.output_width) * 4 : 0);
    if (!readPartRows(s, picture.bits(), picture.bytesPerLine(), height, ink ? inkRow.data() : nullptr))
        return {};
    const QRect shown = QRect(int(x) * d, int(y) * d, int(s->cinfo.output_width) * d, int(height) * d) & whole;
    return Preview{std::move(picture), shown, d};
}

} // namespace

namespace PictureIO {

FileStamp StampOf(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return {};
    return FileStamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

Loaded loadJpeg(const QString& path, const Limits& limits)
{
    if (limits.split && limits.coverSide == 0 && limits.fitWithin.isEmpty())
        if (std::optional<Loaded> loaded = decodeInTwo(path, limits))
            return std::move(*loaded);
    QFile file(path);
    openPictureFile(file);
    JpegFileSource source(file.handle());
    return decodeFrom(Input{nullptr, 0, &source}, path, limits);
}

Loaded decodeJpeg(const QByteArray& data, const QString& path, const Limits& limits)
{
    return decodeFrom(Input{reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<unsigned long>(data.size()), nullptr},
                      path, limits);
}

Preview loadPreview(const QString& path, const std::function<PreviewPlan(const PreviewHeader&)>& plan)
{
    try {
        QFile file(path);
        openPictureFile(file);
        JpegFileSource source(file.handle());
        return previewFrom(Input{nullptr, 0, &source}, path, plan);
    } catch (const std::exception&) {
        return {}; // the whole load reports what is wrong with the file
    }
}

int PreviewDenominator(double scale)
{
    for (int d : {8, 4, 2})
        if (1.0 / d >= scale)
            return d;
    return 1;
}

QByteArray encodeJpeg(const QImage& picture) { return encode(picture, QString()); }

QByteArray encodeJpegFor(const QString& path, const QImage& picture, qsizetype room, const Progress& progress)
{
    return encode(picture, path, room, progress);
}

void saveJpeg(const QString& path, const QImage& picture) { writeFileReplacing(path, encode(picture, path)); }

} // namespace PictureIO

QByteArray PictureIO::readPictureFile(const QString& path) { return readWholeFile(path); }

QString PictureIO::cannotOpen(const QString& path, const QString& reason) { return openFailed(path, reason); }

QString PictureIO::damagedMessage(const QString& fileName)
{
    return QStringLiteral("The picture \"%1\" is damaged: parts of it could not be read and may "
                          "show as grey or repeated blocks. Saving will write the picture as it is shown.")
        .arg(fileName);
}
