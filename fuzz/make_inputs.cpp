// Writes the seed corpora (small valid files of every kind each reader accepts)
// and the reproducers of past findings, deterministically, under the folder
// given: corpus/<target>/ and regressions/<target>/.
#include "platform/PictureIO.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

QString root;

void write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString dir = root + u'/' + folder;
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

struct Encoding {
    int width = 16, height = 16;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
    int sampling = 2;   // of the first component
    unsigned restartInterval = 0;
    std::vector<jpeg_scan_info> scans;
    bool flat = false;
};

// A small picture with some detail, so that every coefficient band has data.
QByteArray encode(const Encoding& e)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(e.width);
    c.image_height = JDIMENSION(e.height);
    c.input_components = e.components;
    c.in_color_space = e.components == 1 ? JCS_GRAYSCALE : e.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = i == 0 ? e.sampling : 1;
    c.restart_interval = e.restartInterval;
    if (e.progressive)
        jpeg_simple_progression(&c);
    if (!e.scans.empty()) {
        c.scan_info = e.scans.data();
        c.num_scans = int(e.scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(e.width) * size_t(e.components));
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = e.flat ? 100 : static_cast<unsigned char>((i * 37 + c.next_scanline * 11 + i * c.next_scanline) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

// SOF0 or SOF2 made to claim another size.
QByteArray claiming(QByteArray jpeg, int width, int height)
{
    qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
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
    std::vector<jpeg_scan_info> script;
    for (int band = 0; band < 64; ++band) {
        script.push_back({1, {0, 0, 0, 0}, band, band, 0, 10});
        for (int a = 10; a > 0; --a)
            script.push_back({1, {0, 0, 0, 0}, band, band, a, a - 1});
    }
    return script;
}

void jpegInputs()
{
    const QString seeds = QStringLiteral("corpus/jpeg");
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 15, (x + y) * 6));
    write(seeds, QStringLiteral("ours.jpg"), PictureIO::encodeJpeg(picture)); // as the editor saves
    write(seeds, QStringLiteral("colour-420.jpg"), encode({}));
    write(seeds, QStringLiteral("colour-444-progressive.jpg"), encode({.progressive = true, .sampling = 1}));
    write(seeds, QStringLiteral("grey.jpg"), encode({.components = 1, .sampling = 1}));
    write(seeds, QStringLiteral("grey-progressive.jpg"), encode({.components = 1, .progressive = true, .sampling = 1}));
    write(seeds, QStringLiteral("cmyk.jpg"), encode({.components = 4, .sampling = 1}));
    write(seeds, QStringLiteral("odd-size-restarts.jpg"), encode({.width = 19, .height = 13, .restartInterval = 1}));
    std::vector<jpeg_scan_info> separate;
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
    const qsizetype sos = lost.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype data = sos + 2 + (uchar(lost[sos + 2]) << 8 | uchar(lost[sos + 3]));
    for (qsizetype i = data; i + 1 < lost.size() - 2; i += 2) {
        lost[i] = char(0xFF);
        lost[i + 1] = 0;
    }
    write(found, QStringLiteral("restart-markers-lost.jpg"), lost);
}

QByteArray settings(const std::vector<std::tuple<const char*, const char*, qint64, const char*>>& values)
{
    Registry::Store store;
    for (const auto& [keyPath, name, integer, text] : values) {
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
    write(QStringLiteral("regressions/settings"), QStringLiteral("width-overflow.reg"),
          settings({{window, "Left", 268, nullptr}, {window, "Width", 0x7fffffff, nullptr}}));
    write(QStringLiteral("regressions/settings"), QStringLiteral("height-overflow.reg"),
          settings({{window, "Top", 268, nullptr}, {window, "Height", 0x7fffffff, nullptr}}));
    write(QStringLiteral("regressions/settings"), QStringLiteral("panel-width.reg"),
          settings({{window, "ImageObjectPanelWidth", 0x7fffffff, nullptr}}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    jpegInputs();
    settingsInputs();
    return 0;
}
