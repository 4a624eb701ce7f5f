// The JPEG loader, from bytes. A picture that loads has the size its header
// states, stays within the limits and is opaque RGB32; anything else is a
// LumacetError naming the file.
#include "FuzzCheck.h"

#include "platform/LumacetError.h"
#include "platform/PictureIO.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include <jpeglib.h>

namespace {

// Limits scaled down from the editor's so that every input runs in
// milliseconds; the checks that apply them are the same code.
PictureIO::Limits fuzzLimits()
{
    PictureIO::Limits limits;
    limits.maxPixels = 4'000'000;
    limits.maxBytes = limits.maxPixels * PictureIO::MaxDecodeBytes / PictureIO::MaxPixels;
    limits.maxWarnings = 1000;
    return limits;
}

struct Header {
    bool read = false;
    PictureIO::Shape shape;
};

struct Jump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr c) { std::longjmp(reinterpret_cast<Jump*>(c->err)->jump, 1); }

// The header as libjpeg reads it, apart from the loader under test.
bool readHeader(jpeg_decompress_struct* d, Jump* err, const uint8_t* data, size_t size)
{
    d->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = leave;
    err->pub.emit_message = [](j_common_ptr, int) {};
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(d);
    jpeg_mem_src(d, data, static_cast<unsigned long>(size));
    jpeg_read_header(d, TRUE);
    return true;
}

Header header(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct d{};
    Jump err{};
    Header h;
    h.read = readHeader(&d, &err, data, size);
    if (h.read) {
        h.shape.width = d.image_width;
        h.shape.height = d.image_height;
        h.shape.multiScan = jpeg_has_multiple_scans(&d);
        for (int c = 0; c < d.num_components; ++c)
            h.shape.components.push_back({d.comp_info[c].h_samp_factor, d.comp_info[c].v_samp_factor});
    }
    jpeg_destroy_decompress(&d);
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const PictureIO::Limits limits = fuzzLimits();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PictureIO::Loaded loaded;
    try {
        loaded = PictureIO::decodeJpeg(bytes, QStringLiteral("fuzzed.jpg"), limits);
    } catch (const LumacetError& e) {
        FUZZ_CHECK(e.message().contains(QStringLiteral("fuzzed.jpg")), "a refusal names the file");
        return 0;
    }
    const Header h = header(data, size);
    FUZZ_CHECK(h.read, "a picture that loads has a header libjpeg reads");
    const QImage& p = loaded.picture;
    FUZZ_CHECK(p.width() == h.shape.width && p.height() == h.shape.height, "the picture has its header's size");
    FUZZ_CHECK(qint64(p.width()) * p.height() <= limits.maxPixels, "the picture is within the pixel limit");
    FUZZ_CHECK(PictureIO::decodeBytes(h.shape) <= limits.maxBytes, "the decode stayed within the memory bound");
    FUZZ_CHECK(loaded.scans <= limits.maxScans, "no more scans were read than allowed");
    FUZZ_CHECK(loaded.warnings <= limits.maxWarnings, "no more damage was patched over than allowed");
    FUZZ_CHECK(loaded.damaged == (loaded.warnings > 0), "patched data is reported as damaged");
    FUZZ_CHECK(p.format() == QImage::Format_RGB32, "the picture is RGB32");
    for (int y = 0; y < p.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            FUZZ_CHECK(qAlpha(row[x]) == 0xFF, "every pixel is opaque");
    }
    return 0;
}
