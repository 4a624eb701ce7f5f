// Peak memory of loading a 24-megapixel (6000 x 4000) JPEG file, baseline and
// progressive, in units of the picture (4 bytes a pixel, 96 MB here). The
// counters:
//   peak_x_picture       the rise of the resident set's peak over the load
//   predicted_x_picture  what the loader's memory bound counts for the file
// A baseline load should stay near 1 (the picture plus the file's bytes and
// row buffers); a progressive one adds the coefficient buffers, 2 bytes per
// sample: 1.75 for 4:2:0 colour, 2.5 for 4:4:4.
#include "ResidentMemory.h"
#include "platform/PictureIO.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <malloc.h>

namespace {

constexpr int Width = 6000, Height = 4000;
constexpr double PictureBytes = double(Width) * Height * 4;

// Smooth gradients with fine noise, so that the file has the size of a photograph's.
std::vector<unsigned char> photoRow(int y, int samples)
{
    std::vector<unsigned char> row(size_t(Width) * size_t(samples));
    uint32_t noise = 2024u + uint32_t(y);
    for (int x = 0; x < Width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = int(noise >> 28) - 8;
        for (int s = 0; s < samples; ++s)
            row[size_t(x * samples + s)] = uchar(std::clamp((x * (s + 1) / 40 + y / 20) % 220 + n + 10, 0, 255));
    }
    return row;
}

QByteArray encode(bool progressive, int lumaSampling)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = Width;
    c.image_height = Height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = lumaSampling;
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        std::vector<unsigned char> row = photoRow(int(c.next_scanline), 3);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

void LoadPeakMemory(benchmark::State& state, bool progressive, int lumaSampling)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encode(progressive, lumaSampling)) < 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    PictureIO::Shape shape{Width, Height, progressive, {{lumaSampling, lumaSampling}, {1, 1}, {1, 1}}};
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = statusBytes("VmRSS");
        if (!resetPeak()) {
            state.SkipWithError("the peak of the resident set cannot be reset here");
            return;
        }
        state.ResumeTiming();
        {
            const PictureIO::Loaded loaded = PictureIO::loadJpeg(path);
            benchmark::DoNotOptimize(loaded.picture.constBits());
        }
        peak = std::max(peak, statusBytes("VmHWM") - before);
    }
    state.counters["peak_x_picture"] = peak / PictureBytes;
    state.counters["predicted_x_picture"] = double(PictureIO::decodeBytes(shape)) / PictureBytes;
}

} // namespace

BENCHMARK_CAPTURE(LoadPeakMemory, baseline_420, false, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(LoadPeakMemory, progressive_420, true, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(LoadPeakMemory, progressive_444, true, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
