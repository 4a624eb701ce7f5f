// PictureIO against libjpeg called directly, on a 24-megapixel (6000 x 4000)
// photograph-like picture. Target: loading and encoding each cost at most 1.15 x
// the direct libjpeg call.
//
// Both loads start from the same JPEG file in a temporary folder (so the file
// read counts on both sides) and each allocates a fresh 32-bit picture; both
// encodes read the same RGB32 rows and produce the JPEG in memory, same settings.
//
// BM_PictureIOLoad and BM_PictureIOEncode also time the direct call in every
// iteration, in alternating order, and report the median of the per-iteration
// ratios (on CPU time) as the counter x_libjpeg, so load on the machine affects
// both alike.
//
// BM_SaveWithMetadata saves the photograph with the metadata of a camera file
// (EXIF with GPS and a thumbnail, XMP, IPTC, a 500 KB colour profile, a comment)
// against the same save without any; target: at most 1.05 x (counter x_bare).
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchFile.h"
#include "CameraMetadata.h"
#include "platform/PhotoMetadata.h"
#include "platform/PictureIO.h"
#include "platform/PictureMemory.h"
#include "platform/SafeFile.h"

#include <exiv2/exiv2.hpp>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int Width = 6000, Height = 4000;

// Smooth gradients with edges and fine noise, so that the JPEG has the size and
// the mix of blocks of a real photograph.
const QImage& Photo()
{
    static const QImage picture = [] {
        QImage p(Width, Height, QImage::Format_RGB32);
        uint32_t noise = 2024;
        for (int y = 0; y < Height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = int(noise >> 28) - 8;
                const int stripe = ((x / 300 + y / 200) % 3) * 30;
                row[x] = qRgb(std::clamp(x * 200 / Width + stripe + n, 0, 255),
                              std::clamp(y * 220 / Height + n, 0, 255),
                              std::clamp(((x + y) / 50) % 160 + 40 - stripe / 2 + n, 0, 255));
            }
        }
        return p;
    }();
    return picture;
}

const BenchFile& File()
{
    static const std::unique_ptr<BenchFile> file = [] {
        auto f = std::make_unique<BenchFile>(QStringLiteral("photo.jpg"));
        PictureIO::saveJpeg(f->path, Photo());
        f->noteSize();
        return f;
    }();
    return *file;
}

// ---- libjpeg called directly, with its default error handling -------------------

void libjpegDecode(const char* path)
{
    QImage picture; // made each time, as the loader makes its own
    BareLibjpegDecode(path, picture);
}

size_t libjpegEncode(const QImage& picture)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(picture.width());
    c.image_height = JDIMENSION(picture.height());
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPROW> rows(size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[size_t(y)] = const_cast<unsigned char*>(picture.constScanLine(y));
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, rows.data() + c.next_scanline, c.image_height - c.next_scanline);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    benchmark::DoNotOptimize(owned.get());
    return size;
}

// ---- Timing --------------------------------------------------------------------------

struct Took {
    double wall, cpu;
};

template <class F>
Took timed(F&& f)
{
    const double cpu = threadSeconds();
    const auto wall = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), threadSeconds() - cpu};
}

// Times ours against theirs in every iteration; ours is the reported (wall)
// time. The ratio is taken on this thread's CPU time, page faults included,
// which other work on a busy machine disturbs far less than wall time.
template <class Ours, class Theirs>
void compare(benchmark::State& state, Ours ours, Theirs theirs)
{
    std::vector<double> ratios;
    bool oursFirst = false;
    for (auto _ : state) {
        Took mine{}, direct{};
        if (oursFirst) {
            mine = timed(ours);
            direct = timed(theirs);
        } else {
            direct = timed(theirs);
            mine = timed(ours);
        }
        oursFirst = !oursFirst;
        ratios.push_back(mine.cpu / direct.cpu);
        state.SetIterationTime(mine.wall);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_libjpeg"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void BM_LibjpegDecode(benchmark::State& state)
{
    const BenchFile& file = File();
    for (auto _ : state)
        libjpegDecode(file.nativePath.constData());
    state.counters["jpeg_MB"] = double(file.bytes) / 1e6;
}
BENCHMARK(BM_LibjpegDecode)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PictureIOLoad(benchmark::State& state)
{
    const BenchFile& file = File();
    compare(
        state, [&] { benchmark::DoNotOptimize(PictureIO::loadJpeg(file.path).picture.constBits()); },
        [&] { libjpegDecode(file.nativePath.constData()); });
}
BENCHMARK(BM_PictureIOLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LibjpegEncode(benchmark::State& state)
{
    const QImage& photo = Photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(libjpegEncode(photo));
}
BENCHMARK(BM_LibjpegEncode)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PictureIOEncode(benchmark::State& state)
{
    const QImage& photo = Photo();
    compare(
        state, [&] { benchmark::DoNotOptimize(PictureIO::encodeJpeg(photo).size()); },
        [&] { benchmark::DoNotOptimize(libjpegEncode(photo)); });
}
BENCHMARK(BM_PictureIOEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The metadata of a camera file, written with Exiv2 into a small JPEG and read back.
PhotoMetadata CameraMetadata(const QString& folder)
{
    const QString path = folder + QStringLiteral("/camera.jpg");
    PictureIO::saveJpeg(path, Photo().scaled(600, 400));
    AddCameraMetadata(path, Photo(), 6, 500 * 1024, [](Exiv2::Image& image) {
        Exiv2::ExifData& exif = image.exifData();
        exif["Exif.Image.Model"] = std::string("LB-24");
        exif["Exif.GPSInfo.GPSLatitude"] = std::string("54/1 19/1 1234/100");
        exif["Exif.GPSInfo.GPSLongitude"] = std::string("10/1 8/1 0/1");
        exif["Exif.Photo.PixelXDimension"] = uint32_t(Width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(Height);
        image.xmpData()["Xmp.tiff.Orientation"] = "6";
        image.xmpData()["Xmp.exif.PixelXDimension"] = std::to_string(Width);
    });
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return PhotoMetadata::read(file.readAll());
}

void BM_SaveWithMetadata(benchmark::State& state)
{
    const QImage& photo = Photo();
    QTemporaryDir dir;
    const PhotoMetadata metadata = CameraMetadata(dir.path());
    const QString withPath = dir.filePath("with.jpg"), barePath = dir.filePath("bare.jpg");
    compare(
        state,
        [&] { writeFileReplacing(withPath, metadata.writeInto(PictureIO::encodeJpegFor(withPath, photo, metadata.room()), photo)); },
        [&] { writeFileReplacing(barePath, PictureIO::encodeJpegFor(barePath, photo)); });
    state.counters["x_bare"] = state.counters["x_libjpeg"];
    state.counters.erase("x_libjpeg");
    state.counters["with_MB"] = double(QFile(withPath).size()) / 1e6;
}
BENCHMARK(BM_SaveWithMetadata)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
