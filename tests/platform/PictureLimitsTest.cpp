// Files shaped to cost time or memory out of all proportion to their size are
// refused early with a clear reason; real pictures up to the limits still load.
#include "platform/PictureIO.h"

#include "platform/LumacetError.h"
#include "LibjpegWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using PictureIO::decodeJpeg;

struct Encoding {
    int components = 1;                // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
    std::vector<jpeg_scan_info> scans; // empty: libjpeg's own script
    int width = 16, height = 16;
    int sampling = 1;                  // horizontal and vertical factor of the first component
    int restartInterval = 0;           // in MCUs
};

// Encodes a flat picture with libjpeg itself, one row at a time, so that even
// the largest picture takes only a row of memory here.
QByteArray encodeFlat(const Encoding& e)
{
    std::vector<unsigned char> row(size_t(e.width) * size_t(e.components), 100);
    return testpics::writeWithLibjpeg(
        e.width, e.height, e.components, e.components == 1 ? JCS_GRAYSCALE : e.components == 3 ? JCS_RGB : JCS_CMYK,
        [&](jpeg_compress_struct& c) {
            for (int i = 0; i < c.num_components; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = i == 0 ? e.sampling : 1;
            c.restart_interval = unsigned(e.restartInterval);
            if (e.progressive)
                jpeg_simple_progression(&c);
            if (!e.scans.empty()) {
                c.scan_info = e.scans.data();
                c.num_scans = int(e.scans.size());
            }
        },
        [&](int) { return row.data(); });
}

// A valid progressive script for one component with exactly the given number
// of scans (64 to 704): every coefficient in a band of its own, refined bit by
// bit as often as it takes.
std::vector<jpeg_scan_info> greyScript(int scans)
{
    std::vector<int> refinements(64, 0);
    for (int extra = scans - 64, band = 0; extra > 0; band = (band + 1) % 64)
        if (refinements[size_t(band)] < 10) {
            ++refinements[size_t(band)];
            --extra;
        }
    std::vector<jpeg_scan_info> script;
    for (int band = 0; band < 64; ++band) {
        const int r = refinements[size_t(band)];
        script.push_back({1, {0, 0, 0, 0}, band, band, 0, r});
        for (int a = r; a > 0; --a)
            script.push_back({1, {0, 0, 0, 0}, band, band, a, a - 1});
    }
    return script;
}

// SOF0 and SOF2 hold the height and then the width, big-endian, 5 bytes after the marker.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 255);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 255);
    return jpeg;
}

// Offset of the first byte of entropy-coded data after the first SOS header.
qsizetype scanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return sos < 0 ? -1 : sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
}

// The warnings libjpeg itself counts while decoding the whole file.
long libjpegWarnings(const QByteArray& jpeg)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    err.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<unsigned char> row(size_t(d.output_width) * size_t(d.output_components));
    JSAMPROW rows[] = {row.data()};
    while (d.output_scanline < d.output_height)
        jpeg_read_scanlines(&d, rows, 1);
    jpeg_finish_decompress(&d);
    const long warnings = err.num_warnings;
    jpeg_destroy_decompress(&d);
    return warnings;
}

// Empty when the bytes load; otherwise the error's message.
std::string refusal(const QByteArray& jpeg, PictureIO::Loaded* loaded = nullptr)
{
    try {
        PictureIO::Loaded l = decodeJpeg(jpeg, QStringLiteral("shaped.jpg"));
        if (loaded)
            *loaded = std::move(l);
        return {};
    } catch (const LumacetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("shaped.jpg"))) << e.message().toStdString();
        return e.message().toStdString();
    }
}

} // namespace

TEST(PictureLimits, DecodeBytesCountTheWholePictureBuffersOfMultiScanFiles)
{
    using PictureIO::Shape;
    constexpr qint64 Block = 64 * 2;
    struct Case {
        const char* what;
        Shape shape;
        qint64 bytes;
    };
    const Case cases[] = {
        {"one scan: the picture alone", {17, 9, false, {{2, 2}, {1, 1}, {1, 1}}}, 17 * 9 * 4},
        // Luma 3 x 2 blocks rounded up to whole MCUs of 2 x 2: 4 x 2; chroma 2 x 1.
        {"progressive 4:2:0 with partial blocks", {17, 9, true, {{2, 2}, {1, 1}, {1, 1}}},
         17 * 9 * 4 + (4 * 2 + 2 * 1 * 2) * Block},
        {"progressive 4:4:4 at the pixel limit", {14142, 14142, true, {{1, 1}, {1, 1}, {1, 1}}},
         qint64(14142) * 14142 * 4 + 3 * qint64(1768) * 1768 * Block},
        {"grey in separate scans", {8, 8, true, {{1, 1}}}, 8 * 8 * 4 + Block},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureIO::decodeBytes(c.shape), c.bytes) << c.what;

    const Shape baseline{14142, 14142, false, {{2, 2}, {1, 1}, {1, 1}}};
    Shape progressive = baseline;
    progressive.multiScan = true;
    EXPECT_LE(PictureIO::decodeBytes(baseline), PictureIO::MaxDecodeBytes) << "a 200-megapixel baseline file fits";
    EXPECT_GT(PictureIO::decodeBytes(progressive), PictureIO::MaxDecodeBytes);
}

TEST(PictureLimits, MultiScanFilesNearThePixelLimitAreRefusedBeforeTheirBuffersAreTaken)
{
    // Small real files whose headers then claim 14142 x 14142 pixels: all they
    // cost is what the decoder would allocate for them.
    std::vector<jpeg_scan_info> separate;
    for (int i = 0; i < 3; ++i)
        separate.push_back({1, {i, 0, 0, 0}, 0, 63, 0, 0});
    struct Case {
        const char* what;
        Encoding encoding;
        int side;
        bool refused;
    };
    const Case cases[] = {
        {"progressive 4:4:4 colour", {3, true, {}}, 14142, true},
        {"progressive CMYK", {4, true, {}}, 14142, true},
        {"colour in separate scans", {3, false, separate}, 14142, true},
        {"progressive grey", {1, true, {}}, 14142, true},
        {"progressive grey of 64 megapixels", {1, true, {}}, 8000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray claimed = withClaimedSize(encodeFlat(c.encoding), c.side, c.side);
        ASSERT_FALSE(claimed.isEmpty());
        PictureIO::Loaded loaded;
        const std::string why = refusal(claimed, &loaded);
        if (c.refused) {
            EXPECT_NE(why.find("too much memory"), std::string::npos) << why;
        } else {
            // Read, and found short of data.
            EXPECT_EQ(why, "");
            EXPECT_TRUE(loaded.damaged);
            EXPECT_EQ(loaded.picture.size(), QSize(c.side, c.side));
        }
    }
}

TEST(PictureLimits, RealBaselinePictureAtThePixelLimitLoads)
{
    const QByteArray jpeg = encodeFlat({3, false, {}, 14142, 14142, 2});
    PictureIO::Loaded loaded;
    ASSERT_EQ(refusal(jpeg, &loaded), "");
    EXPECT_FALSE(loaded.damaged);
    EXPECT_EQ(loaded.picture.size(), QSize(14142, 14142));
    EXPECT_EQ(qRed(loaded.picture.pixel(14141, 14141)), 100);
}

TEST(PictureLimits, FilesOfMoreThan500ScansAreRefusedAsTheScansArrive)
{
    const QByteArray few = encodeFlat({1, true, greyScript(64)});
    // The same scan over and over: the decoder warns of each but would read all 30,000.
    const qsizetype last = few.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray lastScan = few.mid(last, few.size() - 2 - last);
    QByteArray endless = few.left(few.size() - 2);
    for (int i = 0; i < 30'000; ++i)
        endless += lastScan;
    endless += QByteArray("\xFF\xD9", 2);

    struct Case {
        const char* what;
        QByteArray jpeg;
        int scans; // 0: refused
    };
    const Case cases[] = {
        {"64 scans", few, 64},
        {"500 scans", encodeFlat({1, true, greyScript(500)}), 500},
        {"501 scans", encodeFlat({1, true, greyScript(501)}), 0},
        {"704 scans", encodeFlat({1, true, greyScript(704)}), 0},
        {"30,000 copies of one scan", endless, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureIO::Loaded loaded;
        const std::string why = refusal(c.jpeg, &loaded);
        if (c.scans == 0) {
            EXPECT_NE(why.find("more than 500 scans"), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
            EXPECT_EQ(loaded.scans, c.scans);
            EXPECT_FALSE(loaded.damaged);
            EXPECT_EQ(qGreen(loaded.picture.pixel(7, 7)), 100);
        }
    }
}

TEST(PictureLimits, DataThatIsNothingButErrorsIsRefusedAsDamaged)
{
    // With a restart marker after every block, data that is garbage from some
    // point on costs the decoder a warning at every restart: it looks for the
    // marker, does not find it, patches the block over and goes on.
    const QByteArray clean = encodeFlat({1, false, {}, 1024, 2048, 1, 1});
    const qsizetype data = scanData(clean);
    ASSERT_GT(data, 0);
    // Overwrites the data up to the given offset with ones: near-ones that keep
    // the restart markers spoil a few blocks, all-ones that erase them make the
    // decoder lose count of the markers, and every later restart fails.
    const auto spoiled = [&](qsizetype end, bool keepMarkers) {
        QByteArray jpeg = clean;
        for (qsizetype i = data; i < qMin(end, clean.size() - 2); ++i) {
            if (keepMarkers && (uchar(clean[i]) == 0xFF || uchar(clean[i - 1]) == 0xFF))
                continue;
            jpeg[i] = char(keepMarkers || (i - data) % 2 ? 0xFE : 0xFF);
            if (!keepMarkers && (i - data) % 2)
                jpeg[i] = 0; // stuffing after 0xFF
        }
        return jpeg;
    };
    struct Case {
        const char* what;
        QByteArray jpeg;
        bool refused;
    };
    const Case cases[] = {
        {"a few spoiled blocks", spoiled(data + 400, true), false},
        {"markers lost from the start", spoiled(data + 400, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long warnings = libjpegWarnings(c.jpeg);
        ASSERT_EQ(warnings > PictureIO::MaxWarnings, c.refused) << warnings << " warnings";
        ASSERT_GT(warnings, 0);
        PictureIO::Loaded loaded;
        const std::string why = refusal(c.jpeg, &loaded);
        if (c.refused) {
            EXPECT_NE(why.find("damaged"), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
            EXPECT_TRUE(loaded.damaged);
            EXPECT_EQ(loaded.warnings, warnings);
            EXPECT_EQ(loaded.picture.size(), QSize(1024, 2048));
        }
    }
}
