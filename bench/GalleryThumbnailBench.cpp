// A gallery thumbnail of a 108-megapixel (12000 x 9000) JPEG, as the thumbnail
// workers make it (LoadGalleryThumbnail: the file read, decoded reduced by libjpeg
// as far as it still covers the 100-pixel cell, then fitted to the cell), against
// bare libjpeg decoding the whole file into a new picture. Target: at most 0.2 x.
// Medians of per-iteration ratios of this thread's CPU time, the two timed in
// turn so that both meet the same machine.
#include "BareLibjpeg.h"
#include "BenchClock.h"
#include "BenchFile.h"
#include "BenchPictures.h"
#include "gallery/PictureLoader.h"
#include "platform/PictureIO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 12000, Height = 9000, Cell = 100;

const BenchFile& File()
{
    static const std::unique_ptr<BenchFile> file = [] {
        auto f = std::make_unique<BenchFile>(QStringLiteral("huge.jpg"));
        PictureIO::saveJpeg(f->path, NoisyGradient(Width, Height));
        f->noteSize();
        return f;
    }();
    return *file;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_GalleryThumbnailAgainstFullDecode(benchmark::State& state)
{
    const BenchFile& file = File();
    std::vector<double> thumb, full, ratio;
    bool thumbFirst = true;
    for (auto _ : state) {
        double t = 0, f = 0;
        const auto thumbnail = [&] {
            const double start = threadSeconds();
            const QImage cell = LoadGalleryThumbnail(file.path, Cell);
            benchmark::DoNotOptimize(cell.constBits());
            t = threadSeconds() - start;
        };
        const auto decode = [&] {
            const double start = threadSeconds();
            QImage picture;
            BareLibjpegDecode(file.nativePath.constData(), picture);
            f = threadSeconds() - start;
        };
        if (thumbFirst)
            thumbnail(), decode();
        else
            decode(), thumbnail();
        thumbFirst = !thumbFirst;
        thumb.push_back(t), full.push_back(f), ratio.push_back(t / f);
        state.SetIterationTime(t);
    }
    state.counters["ms_thumbnail"] = 1e3 * medianOf(thumb);
    state.counters["ms_full_decode"] = 1e3 * medianOf(full);
    state.counters["ratio_thumbnail_to_full_decode"] = medianOf(ratio);
    state.SetLabel("target: ratio_thumbnail_to_full_decode <= 0.2");
}
BENCHMARK(BM_GalleryThumbnailAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
