// Writes the seed corpora (small valid files of every kind each reader accepts)
// and the reproducers of past findings, deterministically, under the folder
// given: corpus/<target>/ and regressions/<target>/.
#include "../tests/JpegLayouts.h"
#include "../tests/MultiPictureFixture.h"
#include "platform/PictureIO.h"
#include "platform/Registry.h"
#include "recovery/RecoveryRecord.h"
#include "text/SavedTextStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <png.h>

namespace {

// Every write() below builds its path under this folder. main sets it once, before any writer
// runs.
QString root;

// Creates the folder and any missing parents under root, then writes the whole array. If the open
// fails or fewer bytes are written, it prints the path and ends the program with status 1, so a
// partial corpus never ends with status 0.
void write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString dir = root + u'/' + folder;
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    // The short-write check compares against bytes.size(), so an empty array passes as written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Settings for encode(). The defaults give a 16 x 16 RGB baseline JPEG at quality 75, with the
// first component sampled 2 x 2 and the others 1 x 1, no restarts and libjpeg's own scan script.
// The designated initializers in jpegInputs must follow this field order.
struct Encoding {
    int width = 16, height = 16;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
    int sampling = 2;   // of the first component
    unsigned restartInterval = 0;
    // Left empty, the default or simple-progression script stays. Otherwise libjpeg reads this
    // vector's storage during compression, so the Encoding must outlive the encode() call, as the
    // temporaries passed below do.
    std::vector<jpeg_scan_info> scans;
    // Every sample becomes 100, so each block codes to nearly nothing; the restart-marker
    // reproducer uses this.
    bool flat = false;
};

// A small picture with some detail, so that every coefficient band has data.
QByteArray encode(const Encoding& e)
{
    // Zero-initialised structures with libjpeg's standard error manager, whose fatal-error handler
    // exits the process instead of returning here.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output with malloc; out and size only hold the finished file
    // after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(e.width);
    c.image_height = JDIMENSION(e.height);
    c.input_components = e.components;
    c.in_color_space = e.components == 1 ? JCS_GRAYSCALE : e.components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults chooses the JPEG colour space and component count from in_color_space and
    // input_components, so those two must be set first. The sampling, restart and scan settings
    // below override the defaults and must come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    // With sampling 2 on colour, the first component covers 2 x 2 blocks per MCU and the other two
    // cover 1, which is 4:2:0. Grey and CMYK callers pass 1.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = i == 0 ? e.sampling : 1;
    c.restart_interval = e.restartInterval;
    // jpeg_simple_progression installs its own scan script; a non-empty e.scans then replaces it.
    if (e.progressive)
        jpeg_simple_progression(&c);
    if (!e.scans.empty()) {
        c.scan_info = e.scans.data();
        c.num_scans = int(e.scans.size());
    }
    // TRUE writes a complete set of quantisation and Huffman tables.
    jpeg_start_compress(&c, TRUE);
    // One interleaved row of width x components samples, reused for every scanline.
    std::vector<unsigned char> row(size_t(e.width) * size_t(e.components));
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = e.flat ? 100 : static_cast<unsigned char>((i * 37 + c.next_scanline * 11 + i * c.next_scanline) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // QByteArray's pointer-and-size constructor copies the bytes. The malloc'd buffer is then
    // freed when owned goes out of scope, after the return value exists.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

// SOF0 or SOF2 made to claim another size.
QByteArray claiming(QByteArray jpeg, int width, int height)
{
    // Prefers the baseline start-of-frame marker and falls back to the progressive one.
    qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    // After the two marker bytes, the two length bytes and the precision byte come height and then
    // width, each big-endian. For example, 2000 is written as bytes 7 and 208. Only the header
    // changes; the coded data still describes the real picture.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 255);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 255);
    return jpeg;
}

// Every coefficient of one grey component in a band of its own, refined bit
// by bit: 704 scans, all valid.
std::vector<jpeg_scan_info> mostScans()
{
    // The 64 bands each get one first scan plus ten refinement scans, so 64 x 11 = 704.
    std::vector<jpeg_scan_info> script;
    for (int band = 0; band < 64; ++band) {
        // Fields in order: one component, index 0, spectral start and end both at this band, Ah 0
        // and Al 10, so the first pass sends each coefficient shifted down by ten bits.
        script.push_back({1, {0, 0, 0, 0}, band, band, 0, 10});
        // Each refinement sends one more bit: Ah a and Al a - 1, from 10/9 down to 1/0.
        for (int a = 10; a > 0; --a)
            script.push_back({1, {0, 0, 0, 0}, band, band, a, a - 1});
    }
    return script;
}

// Valid seeds go under corpus/jpeg, and reproducers that once broke a property go under
// regressions/jpeg.
void jpegInputs()
{
    const QString seeds = QStringLiteral("corpus/jpeg");
    // The channels stay within 0..255: x reaches 23 (230), y reaches 15 (225), and x + y reaches
    // 38 (228).
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 15, (x + y) * 6));
    write(seeds, QStringLiteral("ours.jpg"), PictureIO::encodeJpeg(picture)); // as the editor saves
    // All defaults: 16 x 16 colour at 4:2:0.
    write(seeds, QStringLiteral("colour-420.jpg"), encode({}));
    write(seeds, QStringLiteral("colour-444-progressive.jpg"), encode({.progressive = true, .sampling = 1}));
    write(seeds, QStringLiteral("grey.jpg"), encode({.components = 1, .sampling = 1}));
    write(seeds, QStringLiteral("grey-progressive.jpg"), encode({.components = 1, .progressive = true, .sampling = 1}));
    write(seeds, QStringLiteral("cmyk.jpg"), encode({.components = 4, .sampling = 1}));
    // 19 x 13 is not a multiple of the 8-pixel block or the 16-pixel MCU, and a restart marker
    // follows every MCU.
    write(seeds, QStringLiteral("odd-size-restarts.jpg"), encode({.width = 19, .height = 13, .restartInterval = 1}));
    std::vector<jpeg_scan_info> separate;
    // Each of the three components gets its own full-spectrum scan with no successive
    // approximation, so the scans are not interleaved.
    for (int i = 0; i < 3; ++i)
        separate.push_back({1, {i, 0, 0, 0}, 0, 63, 0, 0});
    write(seeds, QStringLiteral("separate-scans.jpg"), encode({.sampling = 1, .scans = separate}));

    const QString found = QStringLiteral("regressions/jpeg");
    write(found, QStringLiteral("704-scans.jpg"), encode({.components = 1, .sampling = 1, .scans = mostScans()}));
    // 2000 x 2000 is the fuzzer's pixel limit; stored progressively its buffers pass the memory bound.
    write(found, QStringLiteral("progressive-444-buffers.jpg"),
          claiming(encode({.progressive = true, .sampling = 1}), 2000, 2000));
    write(found, QStringLiteral("progressive-cmyk-buffers.jpg"),
          claiming(encode({.components = 4, .progressive = true, .sampling = 1}), 2000, 2000));
    // Every restart marker of a picture of 1280 blocks gone: a warning at each restart.
    QByteArray lost = encode({.width = 256, .height = 320, .components = 1, .sampling = 1, .restartInterval = 1, .flat = true});
    // A picture of 256 x 320 grey samples has 32 x 40 = 1280 blocks. At sampling 1 each block is
    // one MCU, so with interval 1 a restart marker sits between every pair.
    const qsizetype sos = lost.indexOf(QByteArray("\xFF\xDA", 2));
    // Skips the two marker bytes and then the segment, whose big-endian length counts its own two
    // bytes, to land on the first entropy-coded byte.
    const qsizetype data = sos + 2 + (uchar(lost[sos + 2]) << 8 | uchar(lost[sos + 3]));
    // Overwrites each byte pair with FF 00, a stuffed zero, which erases every restart marker. The
    // bound stops before the last two bytes, which keeps the end-of-image marker.
    for (qsizetype i = data; i + 1 < lost.size() - 2; i += 2) {
        lost[i] = char(0xFF);
        lost[i + 1] = 0;
    }
    write(found, QStringLiteral("restart-markers-lost.jpg"), lost);
}

// Builds a store from (key path, name, integer, text) tuples. Keys and names are indexed
// lower-cased, while the given spelling is kept beside them. A non-null text makes a string value;
// otherwise only the integer's low 32 bits are kept, so 0x8000000F becomes -2147483633 and -1
// stays -1.
QByteArray settings(const std::vector<std::tuple<const char*, const char*, qint64, const char*>>& values)
{
    Registry::Store store;
    for (const auto& [keyPath, name, integer, text] : values) {
        // Several tuples with the same path, in any case, land in one key.
        Registry::Key& key = store[QString::fromLatin1(keyPath).toLower()];
        key.path = QString::fromLatin1(keyPath);
        Registry::Value value;
        if (text) {
            value.type = Registry::Value::Type::String;
            value.string = QString::fromUtf8(text);
        } else {
            value.integer = qint32(quint32(integer));
        }
        key.values.insert(QString::fromLatin1(name).toLower(), {QString::fromLatin1(name), value});
    }
    return Registry::serialize(store);
}

void settingsInputs()
{
    const char* const window = "Software\\Tamsel\\Lumacet\\Notes\\AppWindow";
    // A window placement plus one value under a second key path.
    write(QStringLiteral("corpus/settings"), QStringLiteral("placement.reg"),
          settings({{window, "Top", 80, nullptr}, {window, "Left", 200, nullptr}, {window, "Width", 1064, nullptr},
                    {window, "Height", 733, nullptr}, {window, "State", 0, nullptr},
                    {window, "ImageObjectPanelWidth", 125, nullptr},
                    {"Software\\Tamsel\\Quorvex\\ImageEditor", "Collapsed", 0, nullptr}}));
    write(QStringLiteral("corpus/settings"), QStringLiteral("defaults.reg"),
          settings({{"Software\\Tamsel\\Lumacet\\Notes\\Text", "FontName", 0, "Times New Roman"},
                    {"Software\\Tamsel\\Lumacet\\Notes\\Text", "Quoted \"name\"", 0, "line\\one\r\nline two"},
                    {"Software\\Tamsel\\Lumacet\\Notes\\Arrows", "FillColor", 0x8000000F, nullptr},
                    {"Software\\Tamsel\\Lumacet\\Notes\\Arrows", "Width", -1, nullptr}}));
    // Left + Width here is 268 + 2147483647, which does not fit in a signed 32-bit integer; the
    // next file does the same with Top + Height.
    write(QStringLiteral("regressions/settings"), QStringLiteral("width-overflow.reg"),
          settings({{window, "Left", 268, nullptr}, {window, "Width", 0x7fffffff, nullptr}}));
    write(QStringLiteral("regressions/settings"), QStringLiteral("height-overflow.reg"),
          settings({{window, "Top", 268, nullptr}, {window, "Height", 0x7fffffff, nullptr}}));
    write(QStringLiteral("regressions/settings"), QStringLiteral("panel-width.reg"),
          settings({{window, "ImageObjectPanelWidth", 0x7fffffff, nullptr}}));
}


// A literal's bytes, NULs inside it included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, so N - 1 drops only that one and keeps any NULs
    // inside. For example, raw("Exif\0\0") gives 6 bytes, where the const char* conversion would
    // stop at the first NUL.
    return QByteArray(text, qsizetype(N - 1));
}

// Seeds cover the editor's own output, a byte-order mark with LF endings and no final newline,
// bytes that are not UTF-8, and mixed endings with a NUL.
void savedTextInputs()
{
    const QString seeds = QStringLiteral("corpus/savedtext");
    write(seeds, QStringLiteral("ours.txt"),
          FormatSavedText({QStringLiteral("Check the date"), QStringLiteral("Größe ändern"), QString(),
                           QStringLiteral("\u2192 see note"), QStringLiteral("line\r\nbreak")}));
    // The literal is split so that the hex escape ends before "f", which is itself a hex digit.
    write(seeds, QStringLiteral("bom-lf.txt"), "\xEF\xBB\xBF" "first\nsecond\n\nlast without end");
    write(seeds, QStringLiteral("windows-1252.txt"), "Caf\xE9\r\n\x80 price\r\n\x93quoted\x94\r\n");
    // Only raw carries the NUL and the text after it; a plain literal here would be cut short at
    // the NUL.
    write(seeds, QStringLiteral("mixed-endings-nul.txt"), raw("a\rb\r\nc\n\rd\0hidden\r\n"));
    // A second byte-order mark is the first item's, and was lost when written back.
    write(QStringLiteral("regressions/savedtext"), QStringLiteral("two-byte-order-marks.txt"),
          "\xEF\xBB\xBF\xEF\xBB\xBF" "first\nsecond\n");
}

void versionFileInputs()
{
    // The seeds vary section and key case, spacing, signs, duplicates, repeated sections,
    // comments, a byte-order mark and values that are not plain integers.
    const QString seeds = QStringLiteral("corpus/versionfile");
    write(seeds, QStringLiteral("release.ini"),
          "[Lumacet]\r\nMajorVersion=1\r\nMinorVersion=6\r\nMaintenance=2\r\nBuild=0\r\n");
    // The section appears twice, once in another case with spaces inside the brackets, and Build
    // is given twice within it.
    write(seeds, QStringLiteral("beta-sections.ini"),
          "\xEF\xBB\xBF; comment\n[Other]\nBuild=9\n[ lumacet ]\n majorversion = +2 \nMINORVERSION=-0\n"
          "Maintenance=25\nBuild=5\nBuild=6\n[Lumacet]\nMajorVersion=7\n");
    // Decimal, hex, empty and more-than-32-bit values, plus a line with no key.
    write(seeds, QStringLiteral("not-numbers.ini"),
          "#x\n[LUMACET]\nMajorVersion=1.6\nMinorVersion=0x10\nMaintenance=\nBuild=99999999999\n=3\n");
    // The letter of the largest maintenance number overflowed 32 bits.
    write(QStringLiteral("regressions/versionfile"), QStringLiteral("largest-maintenance-beta.ini"),
          "[Lumacet]\nMajorVersion=1\nMinorVersion=6\nMaintenance=2147483647\nBuild=5\n");
    write(QStringLiteral("regressions/versionfile"), QStringLiteral("largest-maintenance-release.ini"),
          "[Lumacet]\nMajorVersion=1\nMinorVersion=6\nMaintenance=2147483647\nBuild=0\n");
}

// A PNG written with libpng's full interface, which the simplified one cannot
// do for every layout: rows of width x height samples of the given type.
QByteArray png(int width, int height, int colorType, int bitDepth, bool interlaced)
{
    // Null error handlers mean libpng's default ones, which longjmp back to the setjmp below on
    // any error.
    QByteArray out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // Any libpng failure after this point returns here, and the program exits with status 1.
    if (setjmp(png_jmpbuf(p))) {
        std::fprintf(stderr, "cannot write a PNG\n");
        std::exit(1);
    }
    // A captureless lambda converts to the plain function pointer libpng needs. It appends each
    // chunk to out through the io pointer; no flush function is given.
    png_set_write_fn(
        p, &out, [](png_structp s, png_bytep d, size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(s))->append(reinterpret_cast<const char*>(d), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(p, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Four palette entries, with transparency given for the first two.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(p, info, palette, 4);
        png_byte alpha[2] = {0, 128};
        png_set_tRNS(p, info, alpha, 2, nullptr);
    }
    png_write_info(p, info);
    // Taken from the IHDR just set: 3 for RGB, 2 for grey with alpha, 1 for grey or palette.
    const int channels = png_get_channels(p, info);
    // Bits per row rounded up to whole bytes. Nine 2-bit grey samples make 18 bits, so 3 bytes;
    // seven 16-bit RGB pixels make 336 bits, so 42 bytes.
    const size_t rowBytes = (size_t(width) * size_t(channels) * size_t(bitDepth) + 7) / 8;
    std::vector<png_byte> image(rowBytes * size_t(height));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = png_byte(i * 29 + i / rowBytes * 7);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        for (png_byte& b : image)
            b &= 0x33; // indexes 0 to 3 at 2 bits a pixel or below, 0 to 51 masked to the palette at 8
    // Row pointers into the one buffer. png_write_image runs the interlace passes itself, so the
    // same rows serve the Adam7 files.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = image.data() + size_t(y) * rowBytes;
    png_write_image(p, rows.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

QByteArray bmp(const QImage& picture)
{
    // Qt's BMP writer into memory; the format of the QImage passed in decides the BMP layout.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return out;
}

void galleryInputs()
{
    // Widths of 9, 11 and 13 at 2 bits end partway through a byte, and the other depths and colour
    // types each appear at least once.
    const QString seeds = QStringLiteral("corpus/gallery");
    write(seeds, QStringLiteral("grey.png"), png(9, 7, PNG_COLOR_TYPE_GRAY, 8, false));
    write(seeds, QStringLiteral("grey-2bit.png"), png(9, 7, PNG_COLOR_TYPE_GRAY, 2, false));
    write(seeds, QStringLiteral("palette.png"), png(10, 6, PNG_COLOR_TYPE_PALETTE, 2, false));
    write(seeds, QStringLiteral("rgba.png"), png(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
    write(seeds, QStringLiteral("rgb-16bit.png"), png(7, 5, PNG_COLOR_TYPE_RGB, 16, false));
    write(seeds, QStringLiteral("grey-alpha-interlaced.png"), png(11, 9, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
    write(seeds, QStringLiteral("rgb-interlaced.png"), png(13, 10, PNG_COLOR_TYPE_RGB, 8, true));
    // Channels stay in range: x reaches 10 (200) and y reaches 6 (180).
    QImage colour(11, 7, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 20, y * 30, 90));
    write(seeds, QStringLiteral("rgb24.bmp"), bmp(colour.convertToFormat(QImage::Format_RGB888)));
    QImage indexed = colour.convertToFormat(QImage::Format_Indexed8);
    write(seeds, QStringLiteral("indexed8.bmp"), bmp(indexed));
    write(seeds, QStringLiteral("mono.bmp"), bmp(colour.convertToFormat(QImage::Format_Mono)));
    write(seeds, QStringLiteral("small.jpg"), PictureIO::encodeJpeg(colour));
}

QByteArray segment(int marker, const QByteArray& payload)
{
    // The big-endian length counts its own two bytes and the payload but not the marker; a 10-byte
    // payload gives 00 0C.
    const qsizetype length = payload.size() + 2;
    const char head[] = {char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)};
    return QByteArray(head, 4) + payload;
}

// A JPEG with the given segments put right after its start of image.
QByteArray withSegments(const QByteArray& segments)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(qRgb(40, 120, 200));
    const QByteArray jpeg = PictureIO::encodeJpeg(picture);
    // The two bytes kept first are the start-of-image marker, so the given segments come before
    // everything the encoder wrote.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray exifBlock(uint16_t orientation, bool thumbnail, Exiv2::ByteOrder order = Exiv2::littleEndian)
{
    // The pixel dimensions match the 16 x 12 picture that withSegments makes.
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = orientation;
    exif["Exif.Image.Make"] = std::string("Lumacet");
    exif["Exif.Photo.PixelXDimension"] = uint32_t(16);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(12);
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:01 10:00:00");
    // An 8 x 6 JPEG stored as the EXIF thumbnail.
    if (thumbnail) {
        QImage small(8, 6, QImage::Format_RGB32);
        small.fill(qRgb(200, 50, 50));
        const QByteArray jpeg = PictureIO::encodeJpeg(small);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                                 long(jpeg.size()));
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    // The 6-byte EXIF header, with raw keeping its two NULs, then the TIFF structure in the byte
    // order chosen.
    return raw("Exif\0\0") + QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray xmpBlock()
{
    // Exiv2 requires the XMP parser to be initialised before XMP data is encoded.
    Exiv2::XmpParser::initialize();
    Exiv2::XmpData xmp;
    xmp["Xmp.tiff.Orientation"] = std::string("8");
    xmp["Xmp.exif.PixelXDimension"] = std::string("16");
    xmp["Xmp.dc.title"] = std::string("lang=\"x-default\" Harbour");
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat);
    // The namespace identifier ends in a NUL that raw keeps, and the packet follows it.
    return raw("http://ns.adobe.com/xap/1.0/\0") + QByteArray::fromStdString(packet);
}

void metadataInputs()
{
    const QString seeds = QStringLiteral("corpus/metadata");
    write(seeds, QStringLiteral("exif-turned.jpg"), withSegments(segment(0xE1, exifBlock(6, false))));
    write(seeds, QStringLiteral("exif-thumbnail-big-endian.jpg"), withSegments(segment(0xE1, exifBlock(3, true, Exiv2::bigEndian))));
    // The gallery shows a stored thumbnail instead of decoding the picture.
    write(QStringLiteral("corpus/gallery"), QStringLiteral("exif-thumbnail.jpg"),
          withSegments(segment(0xE1, exifBlock(1, true))));
    // 300 bytes of filler; each byte is i x 7 kept to 8 bits.
    QByteArray profile(300, '\0');
    for (int i = 0; i < profile.size(); ++i)
        profile[i] = char(i * 7);
    // Writes the colour-space field and the "acsp" signature of an ICC header at their offsets.
    profile.replace(16, 4, "RGB ");
    profile.replace(36, 4, "acsp");
    // The bytes hold NULs, so raw keeps the whole literal.
    const QByteArray iptc = raw("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x0A\x1C\x02\x05\0\x05" "Title");
    write(seeds, QStringLiteral("all-kinds.jpg"),
          withSegments(segment(0xE1, exifBlock(8, false)) + segment(0xE1, xmpBlock())
                       + segment(0xE2, raw("ICC_PROFILE\0\x01\x01") + profile) + segment(0xED, iptc)
                       + segment(0xFE, "made by the fuzz seeds")));
    write(seeds, QStringLiteral("xmp-only.jpg"), withSegments(segment(0xE1, xmpBlock())));
    // A 300 dpi JFIF header, a Photoshop preview run on over two segments, a part of extended XMP.
    const QByteArray resources = raw("8BIM\x04\x04\0\0\0\0\0\x0A\x1C\x02\x05\0\x05" "Title"
                                     "8BIM\x04\x0C\0\0\0\0\0\x20") + QByteArray(32, '\x01');
    const QByteArray extension = raw("http://ns.adobe.com/xmp/extension/\0" "0123456789ABCDEF0123456789ABCDEF"
                                     "\0\0\0\x10\0\0\0\0") + QByteArray(16, 'x');
    write(seeds, QStringLiteral("density-preview-extension.jpg"),
          withSegments(segment(0xE0, raw("JFIF\0\x01\x02\x01\x01\x2C\x01\x2C\0\0"))
                       + segment(0xED, raw("Photoshop 3.0\0") + resources.left(30))
                       + segment(0xED, raw("Photoshop 3.0\0") + resources.mid(30)) + segment(0xE1, extension)));
}

} // namespace

void recoveryInputs()
{
    // One record is written twice. The first file holds only the source, time and sliders; the
    // second adds steps and items to the same record.
    const QString seeds = QStringLiteral("corpus/recovery");
    recovery::Record r;
    r.source = {QStringLiteral("/home/user/photo.jpg"), 5120, 1765600000000, QByteArray(32, '\x11')};
    r.made = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC);
    r.sliders = {10, -20, 30};
    write(seeds, QStringLiteral("empty.json"), recovery::ToJson(r));
    r.steps = {PictureStep::TurnLeft, PictureStep::Crop, PictureStep::TurnRight};
    QImage stamp(6, 4, QImage::Format_ARGB32);
    stamp.fill(0x80C02040);
    // Each new item is owned by a shared_ptr in the record from here on.
    const auto add = [&](TImageObject* o, QRectF at) { r.items.push_back({std::shared_ptr<const TImageObject>(o), at}); };
    add(new TImageArrow(1, clYellow, clBlack, 5, 0, 40, 30), {1, 2, 40, 30});
    add(new TImageText(QStringLiteral("Label"), QStringLiteral("Arial"), 14, clYellow, clNone, clBlack, 1, 0, 0),
        {0, 0, 60, 20});
    add(new TImageBox(clYellow, clBlack, 5, 20, 20), {5, 5, 20, 20});
    add(new TImageCircle(clYellow, clBlack, 0, 20, 20), {5, 5, 20, 20});
    add(new TImageLine(0, clYellow, clBlack, 5, 30, 0), {0, 10, 30, 0});
    add(new TImageGrid(6, clWhite, 2, 1, 2, clWhite), {0, 0, 64, 48});
    add(new TImageBitmap(&stamp, clWhite, 6, 4), {10, 10, 6, 4});
    add(new TImageBitmap(&stamp, clNone, 12, 8), {20, 10, 12, 8});
    add(new TImageHiddenRegion(hsPixelate, 16, 16, 20, 20), {8, 8, 20, 20});
    add(new TImageHiddenRegion(hsBlur, 16, 24, 20, 20), {30, 8, 20, 20});
    // Holds one item of every kind listed above, with both bitmap variants and both hidden-region
    // styles.
    write(seeds, QStringLiteral("every-kind.json"), recovery::ToJson(r));
}

// Camera files with a preview listed beside the photo, in either byte order.
void cameraPreviewInputs()
{
    const QString seeds = QStringLiteral("corpus/camerapreview");
    QImage photo(48, 32, QImage::Format_RGB32), preview(90, 60, QImage::Format_RGB32);
    photo.fill(qRgb(40, 120, 200));
    preview.fill(qRgb(200, 40, 120));
    const QByteArray photoJpeg = PictureIO::encodeJpeg(photo);
    const multipicturefix::Preview listed{PictureIO::encodeJpeg(preview)};
    // The two files differ only in the last argument of WithPreviews.
    write(seeds, QStringLiteral("little-endian.jpg"), multipicturefix::WithPreviews(photoJpeg, {listed}));
    write(seeds, QStringLiteral("big-endian.jpg"), multipicturefix::WithPreviews(photoJpeg, {listed}, true));
}

// Photo-like JPEGs in every layout the DC walk reads, large enough for two walks.
void dcCodesInputs()
{
    const QString seeds = QStringLiteral("corpus/dccodes");
    for (jpeglayouts::Layout layout : jpeglayouts::All()) {
        // Integer division; every listed layout is quartered in both directions.
        layout.width = layout.width / 4;
        layout.height = layout.height / 4;
        // Spaces and then colons become hyphens, so a name like "a b:c" is written as a-b-c.jpg.
        QString name = QString::fromStdString(layout.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        write(seeds, name.replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".jpg"), jpeglayouts::Write(layout));
    }
}

int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is required; otherwise usage is printed and the status is
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    // The writers run in a fixed order with fixed content, so repeated runs give the same files.
    // Any failed write ends the program inside write() with status 1.
    root = QString::fromLocal8Bit(argv[1]);
    jpegInputs();
    settingsInputs();
    savedTextInputs();
    versionFileInputs();
    galleryInputs();
    metadataInputs();
    recoveryInputs();
    cameraPreviewInputs();
    dcCodesInputs();
    return 0;
}
