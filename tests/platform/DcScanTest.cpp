// The DC walk gives every block the sample libjpeg's eighth-scale decode gives it,
// whether one thread walks the codes or two meet in the middle, and reads nothing
// it cannot read whole: other codings and damaged data give no planes.
#include "JpegLayouts.h"
#include "TestPictures.h"
#include "platform/DcScan.h"
#include "platform/JpegCodes.h"
#include "platform/EighthLook.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>

namespace {

using dcscan::Walk;

// Hands the array's bytes to the scan by pointer and size, so file must stay alive through the
// scan; with no stop flag given, the scan has nothing telling it to stop.
std::optional<dcscan::Planes> Scan(const QByteArray& file, Walk walk, const std::atomic<bool>* stop = nullptr)
{
    return dcscan::Scan(jpegcodes::MemorySource(reinterpret_cast<const unsigned char*>(file.constData()), file.size()),
                        walk, stop);
}

// Each block's sample from libjpeg's own coefficients: its DC term times its
// quantiser, over 8 and rounded, around 128.
// libjpeg reading file, its header read.
struct Libjpeg {
    // Zero-initialised, so libjpeg finds empty fields before jpeg_create_decompress fills them.
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    explicit Libjpeg(const QByteArray& file)
    {
        // The error manager has to be attached before jpeg_create_decompress. libjpeg's standard
        // one ends the process on a fatal error, so these helpers are given only files the layouts
        // wrote whole.
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(file.constData()), (unsigned long)file.size());
        // TRUE makes a file of tables alone an error, so afterwards the component info and
        // quantisation tables used below are filled in.
        jpeg_read_header(&d, TRUE);
    }
    // Destroying the decompressor also frees the coefficient arrays it owns, so samples are copied
    // into plain vectors before the reader goes.
    ~Libjpeg() { jpeg_destroy_decompress(&d); }
};

std::vector<std::vector<uint8_t>> LibjpegSamples(const QByteArray& file, std::vector<int>& blocksWide)
{
    Libjpeg reader(file);
    jpeg_decompress_struct& d = reader.d;
    // Reads every component's quantised coefficients into arrays held by d, decoding no pixels;
    // there is one array per component.
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&d);
    std::vector<std::vector<uint8_t>> planes;
    for (int c = 0; c < d.num_components; ++c) {
        const jpeg_component_info& info = d.comp_info[c];
        // Entry 0 of the component's quantisation table is the one that scales its DC term.
        const int quant = d.quant_tbl_ptrs[info.quant_tbl_no]->quantval[0];
        // Appended once per component, so blocksWide lines up by index with the returned planes.
        blocksWide.push_back(int(info.width_in_blocks));
        std::vector<uint8_t> samples;
        for (JDIMENSION y = 0; y < info.height_in_blocks; ++y) {
            // Fetches block row y for reading only (FALSE); row[0][x][0] is block x's DC
            // coefficient.
            JBLOCKARRAY row = d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), coefficients[c], y, 1, FALSE);
            // Adding 4 before shifting by 3 rounds DC times quantiser over 8 to the nearest level,
            // and 128 undoes the level shift. With DC -10 and quantiser 16: -160 + 4 = -156, -156
            // >> 3 = -20, sample 108. Anything outside 0 to 255 is clamped.
            for (JDIMENSION x = 0; x < info.width_in_blocks; ++x)
                samples.push_back(uint8_t(std::clamp(((row[0][x][0] * quant + 4) >> 3) + 128, 0, 255)));
        }
        planes.push_back(std::move(samples));
    }
    return planes;
}

QImage LibjpegEighth(const QByteArray& file)
{
    Libjpeg reader(file);
    jpeg_decompress_struct& d = reader.d;
    // A scale of 1/8 gives one output pixel for each 8 by 8 block of the full picture.
    d.scale_num = 1;
    d.scale_denom = 8;
    // BGRA byte order is how QImage's RGB32 pixels lie in memory on a little-endian machine, so
    // scanlines can be decoded straight into the image.
    d.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&d);
    QImage out(int(d.output_width), int(d.output_height), QImage::Format_RGB32);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.scanLine(int(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    return out;
}

TEST(DcScan, EveryBlockIsLibjpegsEighthWithOneWalkOrTwo)
{
    for (const jpeglayouts::Layout& layout : jpeglayouts::All()) {
        SCOPED_TRACE(layout.name);
        const QByteArray file = jpeglayouts::Write(layout);
        std::vector<int> blocksWide;
        const std::vector<std::vector<uint8_t>> expected = LibjpegSamples(file, blocksWide);
        for (const Walk walk : {Walk::OneThread, Walk::TwoThreads}) {
            SCOPED_TRACE(walk == Walk::OneThread ? "one walk" : "two walks");
            const std::optional<dcscan::Planes> planes = Scan(file, walk);
            ASSERT_TRUE(planes);
            EXPECT_EQ(planes->width, layout.width);
            EXPECT_EQ(planes->height, layout.height);
            // Two walks that never met would still be right, but slow: they must meet.
            EXPECT_EQ(planes->walksMet, walk == Walk::TwoThreads);
            ASSERT_EQ(planes->planes.size(), expected.size());
            for (size_t c = 0; c < expected.size(); ++c) {
                const dcscan::Plane& plane = planes->planes[c];
                // libjpeg's samples lie row after row with no padding, so their count over the
                // width gives the number of block rows.
                const int wide = blocksWide[c], high = int(expected[c].size()) / wide;
                // The scan's plane may hold more blocks than libjpeg counts, so only the first
                // wide by high are compared, each side read with its own stride.
                ASSERT_GE(plane.blocksWide, wide);
                ASSERT_GE(plane.blocksHigh, high);
                int wrong = 0;
                for (int y = 0; y < high; ++y)
                    for (int x = 0; x < wide; ++x)
                        wrong += plane.samples[size_t(y * plane.blocksWide + x)] != expected[c][size_t(y * wide + x)];
                EXPECT_EQ(wrong, 0) << "component " << c;
            }
            // Every layout has a row near the middle to share the rows at.
            EXPECT_TRUE(planes->middleRow.has_value());
        }
    }
}

TEST(DcScan, TheEighthIsColouredAsLibjpegColoursIts)
{
    for (const jpeglayouts::Layout& layout : jpeglayouts::All()) {
        SCOPED_TRACE(layout.name);
        const QByteArray file = jpeglayouts::Write(layout);
        // Assumes the two-thread scan of every layout gives planes.
        const QImage eighth = EighthFromPlanes(*Scan(file, Walk::TwoThreads));
        const QImage expected = LibjpegEighth(file);
        // libjpeg sharpens subsampled colour with the blocks' first AC terms at this
        // scale; the walk spreads each block's mean. Without subsampling both agree.
        const bool subsampled = layout.components == 3 && (layout.h > 1 || layout.v > 1);
        if (!subsampled) {
            EXPECT_TRUE(testpics::samePixels(eighth, expected));
            continue;
        }
        ASSERT_EQ(eighth.size(), expected.size());
        double difference = 0;
        for (int y = 0; y < eighth.height(); ++y)
            for (int x = 0; x < eighth.width(); ++x) {
                const QRgb a = eighth.pixel(x, y), b = expected.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The summed differences over three channels become a mean per channel per pixel; for an
        // 80 by 60 eighth the sum is divided by 14,400.
        difference /= 3.0 * eighth.width() * eighth.height();
        EXPECT_LT(difference, 8.0) << "levels on average";
    }
}

TEST(DcScan, ReadsNothingItCannotReadWhole)
{
    const jpeglayouts::Layout photo{"4:2:0", 640, 480, 3, 2, 2};
    const QByteArray good = jpeglayouts::Write(photo);
    // The file is cut off after 60% of its bytes.
    QByteArray cut = good.left(good.size() * 6 / 10);
    QByteArray endedEarly = good;
    // Searches forward from 70% for a spot where neither this byte nor the one before it is 0xFF,
    // so the two bytes written there read as a new end marker instead of finishing a marker or
    // stuffed byte already present.
    for (qsizetype at = good.size() * 7 / 10;; ++at)
        if (uint8_t(endedEarly[at - 1]) != 0xFF && uint8_t(endedEarly[at]) != 0xFF) {
            endedEarly[at] = char(0xFF);
            endedEarly[at + 1] = char(0xD9);
            break;
        }
    // A DHT whose codes overflow their lengths: the first table's count of 2-bit codes.
    QByteArray badTable = good;
    // dht is the marker's first byte. After the two length bytes and the class-and-id byte, dht +
    // 5 starts the sixteen counts of codes per length.
    const qsizetype dht = badTable.indexOf("\xFF\xC4");
    ASSERT_GT(dht, 0);
    // Nine is more codes than that length can hold, so no code set fits the counts.
    badTable[dht + 5 + 2] = char(9);
    // A restart interval one byte short: its last codes would read into the marker.
    QByteArray intervalShort = jpeglayouts::Write({"restarts in grey", 640, 480, 1, 1, 1, 40});
    // 0xFFD1 is the second restart marker, the first being 0xFFD0. Removing the byte before it
    // leaves the interval that ends there one byte short.
    const qsizetype secondMarker = intervalShort.indexOf("\xFF\xD1");
    ASSERT_GT(secondMarker, 0);
    intervalShort.remove(secondMarker - 1, 1);
    const struct {
        const char* name;
        QByteArray file;
    } refused[] = {
        {"progressive", jpeglayouts::Write(photo, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); })},
        {"arithmetic coding", jpeglayouts::Write(photo, [](jpeg_compress_struct& c) { c.arith_code = TRUE; })},
        {"CMYK", testpics::writeWithLibjpeg(
                     64, 64, 4, JCS_CMYK, [](jpeg_compress_struct&) {},
                     [](int) {
                         // The row is static, so the pointer returned stays valid once the lambda
                         // has returned; every line of the picture uses the same zero row.
                         static unsigned char row[64 * 4] = {};
                         return row;
                     })},
        {"cut short", cut},
        {"an end marker in the data", endedEarly},
        {"an interval cut short", intervalShort},
        {"a table libjpeg refuses", badTable},
        {"not a JPEG", QByteArray(5000, 'x')},
        {"nothing", QByteArray()},
    };
    // Each refused file must give no planes, with either walk.
    for (const auto& file : refused)
        for (const Walk walk : {Walk::OneThread, Walk::TwoThreads})
            EXPECT_FALSE(Scan(file.file, walk)) << file.name << (walk == Walk::OneThread ? ", one walk" : ", two walks");

    // A stop flag already set makes the scan give nothing. The same file scanned without a flag
    // still succeeds, so the refusal comes from the flag alone.
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(Scan(good, Walk::TwoThreads, &stopped));
    EXPECT_TRUE(Scan(good, Walk::TwoThreads));
}

} // namespace
